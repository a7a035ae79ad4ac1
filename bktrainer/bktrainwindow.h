// The background trainer's only window: it stays on top in the bottom right
// corner and, on each tick, shows the next record of a training list and
// plays its word to the end.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QPoint>
#include <QSize>
#include <memory>
#include <string>

#include "bkcycle.h"
#include "traininglist.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QTextEdit;
class QTimer;
class QToolButton;
class TMediaPlayer;

// Where the window's client area goes: the frame flush with the right edge of
// the screen's available area (`available`, without panels), the frame's
// bottom edge the control panel's height above the available bottom. `client`
// is the client size, `frame` the frame's margins around it.
QPoint BKWindowPlacement(const QRect& available, QSize client, const QMargins& frame, int controlPanelHeight);

class TBKTrainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `player` and `random` replace the real ones in tests (the window does not own the player).
  explicit TBKTrainWindow(TMediaPlayer* player = nullptr, TBKCycle::TRandom random = {});
  ~TBKTrainWindow() override;

  // The handlers of the window.
  void SetTimerData();
  void OnSetSuspendMode();
  void OnOpenLesson();
  void OnRunPreferancesDialog();
  void OnHideWindow();
  void OnCloseAction();
  void OnAboutDialog();
  void OnGetHelpContext();
  // Shows a record: Source, Phonetic and Translate lines above the sample, as the settings ask.
  void ShowTrainingData(const TTrainingRecord& record);

  // The program ends with its window (main sets it; tests do not).
  bool QuitOnClose = false;

  TTrainingList List;
  TBKCycle Cycle;
  std::string FileName;

  QTimer* Timer;
  QFrame* ControlPanel;
  QCheckBox* SuspendChkBox;
  QFrame* DataPanel;
  QLabel* SourceLabel;
  QLabel* PhoneticLabel;
  QLabel* TranslateLabel;
  QTextEdit* RichEdit;
  QToolButton* OpenToolButton;
  QToolButton* PreferancesToolButton;
  QToolButton* HideToolButton;
  QToolButton* HelpToolButton;
  QAction* OpenAction;
  QAction* PreferancesAction;
  QAction* HideAction;
  QAction* ExitAction;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // No context menu on the menu and the tool bar.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  void OnCreateWindow();
  // Places the window by the screen's available area and its frame as known now.
  void PlaceWindow();
  void OnDestroyWindow();
  // Reads a list file into a fresh list; false when it could not be opened.
  bool LoadList(const std::string& path, TTrainingList& into);

  std::unique_ptr<TMediaPlayer> ownPlayer_;
  TMediaPlayer* MainMediaPlayer;
  bool iconAdded_ = false;
  bool inTick_ = false;
  bool closePending_ = false;
  bool destroyed_ = false;
  bool placedByFrame_ = false;  // placed again once the window manager gave it a frame
};
