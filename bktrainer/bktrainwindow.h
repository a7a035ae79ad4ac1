// The background trainer's only window: it stays on top in the bottom right
// corner and, on each tick, shows the next record of a training list and
// plays its word to the end.
#pragma once

#include <QMainWindow>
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

// Where the window goes: flush right, above the bottom by the control panel's height.
QPoint BKWindowPlacement(QSize screen, QSize window, int controlPanelHeight);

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

 private:
  void OnCreateWindow();
  void OnDestroyWindow();
  // Reads a list file into a fresh list; false when it could not be opened.
  bool LoadList(const std::string& path, TTrainingList& into);

  std::unique_ptr<TMediaPlayer> ownPlayer_;
  TMediaPlayer* MainMediaPlayer;
  bool iconAdded_ = false;
  bool inTick_ = false;
  bool closePending_ = false;
  bool destroyed_ = false;
};
