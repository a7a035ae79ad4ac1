// The trainer's main window: the navigator tree of the open dictionary, the
// word grid of the selected node, the sample pane of the grid's current word,
// the tips and word sounds of the grid, and the menu of every command.
//
// Start-up runs in two halves: the constructor does what needs no learner
// (settings, lists, the container, the splash) and posts itself the start-up
// event; its handler loads fonts, preferences and the default dictionary,
// shows the window and starts the sound timer. The window stays hidden until
// then.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataindex.h"
#include "dictnode.h"
#include "tasks.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollBar;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TLogoDialog;
class TMediaPlayer;
class TTipsWindow;
class TTrainDataList;
class TZephPanel;
class TZephStringsGrid;

// The grid column painted in the input font: 0 normally, 1 while the
// dictionary view is inverted. The training commands leave it alone.
extern int32_t InputFontCol;

// Help context of the main window.
constexpr int kMainFormHelpContext = 2;

// The scroll codes the grid's scroll bar reports.
enum TScrollCode : uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

// The windows the main window runs. Each starts as the real runner; tests put
// fakes in. An empty runner leaves its command disabled.
struct TMainFormRunners {
  std::function<void(QWidget* owner, bool atStart)> DoYouKnow;
  std::function<int32_t(QWidget* owner, const TTaskList* list)> TaskSelect;
  std::function<bool(QWidget* owner)> DictFind;
  std::function<bool(QWidget* owner)> Preferances;
  std::function<bool(QWidget* owner)> PrinterSetup;
  std::function<bool(QWidget* owner, bool selectAll, TDictTopicsList* dict, TTaskData* task, TDataIndex* index)>
      SetPrinterData;
  std::function<void(QWidget* owner, TTrainDataList* list, TDataIndex* index)> DataPrint;
  std::function<void(QWidget* owner, TTrainDataList* list)> Training;
  std::function<bool(QWidget* owner, const TDictTopicsList* dict, TTaskList* list)> TrainDataGroup;
  std::function<void(QWidget* owner, TDictTopicsList* dict)> DictDataEditor;
  // Sets DefaultDictionary and the select-task flag and writes "Zarnok.ini" on "Да".
  std::function<bool(QWidget* owner, bool* selectTaskOnStartUp)> DefaultDict;
  std::function<bool(QWidget* owner, int32_t mode, TDictTopicsList* dict, TTaskData* task, TDataIndex* index)> BkData;
  std::function<void(QWidget* owner)> KestorEditor;
  std::function<void(QWidget* owner)> SoundManager;
  std::function<bool(QWidget* owner)> SoundExportSetup;
  // The phonetic export walk over the subgroups the tree shows.
  std::function<void(QWidget* owner, QTreeWidget* tree)> PhoneticExport;
  std::function<void(QWidget* owner)> AboutBox;
  // Plays a word's sound: 0 playing, -6 none, -7 failed, -8 busy.
  std::function<int(TMediaPlayer& player, const std::string& word, bool wait)> PlaySound;
};

// The runners of the real windows.
TMainFormRunners DefaultMainFormRunners();

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `player` replaces the real wave player in tests (not owned). `runners`
  // replace the real windows; the start-up event reads them, so a test may
  // also change Runners right after construction.
  explicit TMainForm(TMediaPlayer* player = nullptr, TMainFormRunners runners = DefaultMainFormRunners());
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  TMainFormRunners Runners;

  // ---- start-up and shutdown
  // The start-up event's handler; runs once.
  void WMStartUp();
  // Fonts, preferences and the default dictionary, each failure in its box.
  void LoadStartUpData();
  // Opens a dictionary and its task file and shows it. False when the file
  // could not be opened at all (nothing read; the caller reports it).
  bool LoadDictionary(const std::string& path);
  void OnSelectTaskMenuItem();

  // ---- views
  void NavigatorTreeViewChange(QTreeWidgetItem* node);
  // cp1251 headings; a null list does nothing.
  void FillDataGrid(const std::string& nativeHeading, const std::string& foreignHeading, const TLessonDataList* list);
  void ShowItemSample(int32_t index);
  void OnChangeCurrentCell();
  void GridScrollBarScroll(TScrollCode code, int position);
  // X, Y in the grid's client (viewport) coordinates.
  void TransListMouseDown(Qt::MouseButton button, int x, int y);
  void TransListMouseMove();
  void TransListMouseUp();
  void OnTimer();
  void OnChangeViewMode(QAction* sender);
  void OnInvertDiction();
  void OnDictFindMenuItem();
  void OnDictFindNextMenuItem();

  // ---- commands
  void OnOpenData();
  void OnSaveData();
  void OnChangePreferances();
  void OnSavePreferances();
  void OnSavePreferancesAs();
  void OnLoadPreferances();
  void OnChangePrinterProperty();
  void OnPrintData();
  void OnAppTerminate();
  void OnStartTrainingNativeLang(QAction* sender);
  void OnStartTrainingForiginLang(QAction* sender);
  void OnGroupsDataMenuItem();
  void OnRunDataEditor();
  void OnWriteTreningData();
  void OnRunExternalDataEditor();
  void OnRunSoundManager();
  void OnExportPhoneticData();
  void OnCheckUpDictionary();
  void OnPlugInsMenusClick(QObject* sender);
  void OnGetContentsHelp();
  void OnGetHelpIndex();
  void OnGetDoYouKnowDialog();
  void OnAboutMenuItem();

  // ---- the owned data
  TDictTopicsList DictTopics;
  TTaskList TaskList;
  TLessonDataList ShownItems;  // the words of the grid: row r shows item r - 1
  TDataIndex SelectionIndex;   // what the print and background commands choose

  // ---- view state
  int32_t ShownSample = -1;  // the item whose sample the pane shows; -1 none
  uint8_t ViewMode = 0;      // 0 both columns, 1 only the foreign one, 2 only the native one
  bool TipsShown = false;
  std::string PendingSoundWord;  // cp1251
  std::string LastSoundWord;
  bool SelectTaskOnStartUp = false;

  // ---- components
  QWidget* BackGroundImage;
  TZephPanel* NavigatorZephPanel;
  QTreeWidget* NavigatorTreeView;
  QWidget* DataPanel;
  TZephStringsGrid* ZephDataStringsGrid;
  QScrollBar* GridScrollBar;
  TZephPanel* SampleZephPanel;
  QTextEdit* SampleRichEdit;
  QLabel* StatusText;  // the status bar's one panel
  TMediaPlayer* MainMediaPlayer;
  QTimer* Timer;
  TTipsWindow* TipsWindow;
  QPointer<TLogoDialog> LogoDialog;  // the splash, while start-up runs

  // The menu; the items carry the captions of the menu.
  QMenu* FileMenu;
  QMenu* ViewMenu;
  QMenu* DataMenu;
  QMenu* TrainingMenu;
  QMenu* PlugInsMainMenuItem;
  QMenu* HelpMenu;
  QAction* OpenDataItem;
  QAction* SaveDataItem;
  QAction* ChangePreferancesItem;
  QAction* SavePreferancesItem;
  QAction* SavePreferancesAsItem;
  QAction* LoadPreferancesItem;
  QAction* PrinterSetupItem;
  QAction* PrintDataItem;
  QAction* CloseItem;
  QAction* BothColumnsItem;
  QAction* OnlyNativeItem;
  QAction* OnlyForeignItem;
  QAction* InvertDictionItem;
  QAction* FindItem;
  QAction* FindNextItem;
  QAction* RunDataEditorItem;
  QAction* WriteTreningDataItem;
  QAction* GroupsDataItem;
  QAction* SelectTaskItem;
  QAction* ExternalDataEditorItem;  // hidden
  QAction* SoundManagerItem;
  QAction* ExportPhoneticDataItem;
  QAction* CheckUpDictionaryItem;  // hidden
  QAction* NativeFromStartItem;
  QAction* NativeFromCurrentItem;
  QAction* ForeignFromStartItem;
  QAction* ForeignFromCurrentItem;
  QAction* ContentsHelpItem;
  QAction* HelpIndexItem;
  QAction* DoYouKnowItem;
  QAction* AboutItem;

  // Whether the start-up event has been handled.
  bool StartedUp() const { return startedUp_; }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnCreateWindow();
  void OnDestroyWindow();
  void BuildViews();
  void BuildMenu();
  // Enables each command whose window is there.
  void UpdateCommandStates();
  // An empty view: no words, no sample, the initial status, no pending sound.
  void ClearViews();
  void SetStatusText(const std::string& cp1251Text);
  void SelectFinderResult(const std::string& text);
  void StartTraining(uint8_t direction, QAction* sender, bool fromCurrent);
  // The navigator tree's font from the preferences' input font.
  void ApplyTreeFont();
  // The current task record, or null.
  TTaskData* CurrentTaskRecord() const;
  // Writes the task file beside DictionaryFileName (nothing when it is empty).
  void SaveTaskFile();
  void RemoveSplash();
  // The main window's help file.
  QString HelpFile() const;

  std::unique_ptr<TMediaPlayer> ownPlayer_;
  bool startedUp_ = false;
  bool destroyed_ = false;
  bool fillingGrid_ = false;
  // The node the grid and the pane show, and the task current when they were
  // filled; nullptr when they show no node or another fill may have come since.
  QTreeWidgetItem* shownNode_ = nullptr;
  int32_t shownNodeTask_ = -1;
  // Back-off of a word whose sound exists but failed to play.
  int soundFailures_ = 0;
  int soundSkipTicks_ = 0;
  std::string soundTriedWord_;
};
