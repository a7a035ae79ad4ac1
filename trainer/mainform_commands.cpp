// The main window's menu commands and the real windows they run.
#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <unistd.h>

#include "atomicsave.h"
#include "bkdatadialog.h"
#include "defaultdictdialog.h"
#include "dicteditor.h"
#include "cp1251.h"
#include "dictfile.h"
#include "doyouknow.h"
#include "fileprompts.h"
#include "finddialog.h"
#include "folders.h"
#include "gridcolumns.h"
#include "help.h"
#include "kestoreditor.h"
#include "mainform.h"
#include "mainform_internal.h"
#include "plugins.h"
#include "prefdialog.h"
#include "printjob.h"
#include "printselect.h"
#include "preferences.h"
#include "qtext.h"
#include "sharedprinter.h"
#include "soundexport.h"
#include "soundmanager.h"
#include "sounds.h"
#include "stringgrid.h"
#include "tasklistdialog.h"
#include "trainerabout.h"
#include "trainingdialog.h"
#include "taskselectdialog.h"
#include "texthelpers.h"
#include "trainerboxes.h"
#include "trainerpaths.h"
#include "trainrun.h"
#include "treefill.h"
#include "treeselect.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWriteError = "Ошибка записи файла. Возможно на устройстве-приемние нет свободного места.";
constexpr const char* kPrefsFilter = "Файлы конфигурации (*.prf)|*.prf";

// A chosen file name, or "" when the learner cancelled.
std::string AskFile(QWidget* owner, prompts::Kind kind, const char* title, const char* filter, const char* ext,
                    const std::string& initial) {
  // The dialog takes QString while the main window keeps paths as std::string, so texts go in as
  // UTF-8 and the answer comes back as UTF-8. Callers treat an empty answer as a cancel and leave
  // before anything is written.
  prompts::Request request{kind,
                           owner,
                           QString::fromUtf8(title),
                           QString::fromUtf8(filter),
                           QString::fromUtf8(ext),
                           QString::fromStdString(initial)};
  return prompts::Ask(request).toStdString();
}

// Whether a new file could be made in the folder of `path` at all.
bool CanCreateIn(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  // A bare name such as "words.tdd" has an empty parent path and would fail the directory test, so
  // it is checked against the current folder, where it would be created.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // The error_code overload turns a missing or unreadable folder into false instead of an
  // exception. Adding an entry to a directory needs both write and search permission, hence the
  // two flags.
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Puts the column globals back when the training dialog ends, also by an exception.
class TColumnsRestore {
 public:
  // Takes its snapshot on construction, so the object must exist before KeyCol or TransCol is
  // assigned.
  TColumnsRestore() : key_(KeyCol), trans_(TransCol) {}
  ~TColumnsRestore() {
    KeyCol = key_;
    TransCol = trans_;
  }
  TColumnsRestore(const TColumnsRestore&) = delete;
  TColumnsRestore& operator=(const TColumnsRestore&) = delete;

 private:
  int32_t key_;
  int32_t trans_;
};

}  // namespace

// An entry fits a real dialog to the runner's signature, and a test may replace or empty any of
// them. The handlers therefore test a runner before calling it, since calling an empty
// std::function throws.
TMainFormRunners DefaultMainFormRunners() {
  TMainFormRunners r;
  r.DoYouKnow = [](QWidget* owner, bool atStart) { ShowDoYouKnowDialog(owner, atStart); };
  r.TaskSelect = ExecuteTaskSelectDialog;
  r.DictFind = ExecuteDictFindDialog;
  r.Preferances = ExecutePreferanceDialog;
  r.PrinterSetup = [](QWidget* owner) {
    // The dialog works on the shared printer itself, so accepted settings stay in that object
    // after the dialog is gone.
    QPrintDialog dialog(&SharedPrinter(), owner);
    return dialog.exec() == QDialog::Accepted;
  };
  r.TrainDataGroup = ExecuteTrainDataGroupDialog;
  r.SetPrinterData = ExecuteSetPrinterDataDialog;
  r.DataPrint = [](QWidget* owner, TTrainDataList* list, TDataIndex* index) {
    ExecuteDataPrintDialog(owner, list, index);
  };
  r.Training = [](QWidget* owner, TTrainDataList* list) { ExecuteTrainingDialog(owner, list); };
  r.DictDataEditor = [](QWidget* owner, TDictTopicsList* dict) { ExecuteDictDataEditor(owner, dict); };
  r.DefaultDict = ExecuteDefaultDictDialog;
  r.BkData = ExecuteBkDataDialog;
  r.KestorEditor = ExecuteKestorEditor;
  r.SoundManager = [](QWidget* owner) { ExecuteSoundManagerDialog(owner); };
  r.SoundExportSetup = ExecuteSoundExportSetup;
  r.PhoneticExport = [](QWidget* owner, QTreeWidget* tree) { ExportPhoneticData(owner, tree); };
  r.AboutBox = ShowAboutBox;
  r.PlaySound = PlayWordSound;
  return r;
}

TTaskData* TMainForm::CurrentTaskRecord() const { return TaskList.Current(); }

void TMainForm::OnOpenData() {
  // The runner has already stored the choice in DefaultDictionary when it returns true, which is
  // why the load below takes its path from there. A cancel leaves the open dictionary and the
  // views untouched.
  if (!Runners.DefaultDict || !Runners.DefaultDict(this, &SelectTaskOnStartUp)) return;
  TWaitCursor wait;
  if (!LoadDictionary(DefaultDictionary)) ShowErrorBox(this, FormatText(kOpenFileError, DefaultDictionary));
  // The index is reset before the first node is shown, so the views are filled with -1 as the
  // current task. For an empty tree topLevelItem gives null, and the handler receives that.
  TaskList.CurrentTask = -1;
  NavigatorTreeViewChange(NavigatorTreeView->topLevelItem(0));
}

void TMainForm::OnSaveData() {
  const std::string path =
      AskFile(this, prompts::Kind::SaveFile, "Сохранить как...",
              "Базовые словари (*.tdd)|*.tdd|Пользовательские словари (*.utd)|*.utd", "tdd", std::string());
  if (path.empty()) return;
  // Tested before saving so that an unusable folder gets a message naming the path; kWriteError is
  // left for failures during the write itself.
  if (!CanCreateIn(path)) {
    ShowErrorBox(this, FormatText(kCreateFileError, path));
    return;
  }
  // The dictionary, then the task stream; the task stream is not written when the first failed.
  const bool saved =
      SaveDictionaryFile(path, DictTopics, [this](TStream& stream) { return TaskList.SaveToStream(stream); });
  if (!saved) ShowErrorBox(this, kWriteError);
}

void TMainForm::OnChangePreferances() {
  // A false result means there is nothing new to show. After a true one the tree gets its font
  // again, and the grid's viewport is updated separately because updating a scroll area or its
  // parent does not by itself repaint the viewport.
  if (!Runners.Preferances || !Runners.Preferances(this)) return;
  ApplyTreeFont();
  ZephDataStringsGrid->viewport()->update();
  update();
}

void TMainForm::OnSavePreferances() {
  // The first save without a name settles on a file in the program folder, and the name is kept
  // for later saves and as the dialogs' starting point. ProgramFolder() is joined directly, so it
  // has to end with a separator.
  if (PreferancesFileName.empty()) PreferancesFileName = ProgramFolder() + "Zarnok.prf";
  if (!SavePreferancesFile(PreferancesFileName, Preferances))
    ShowErrorBox(this, "Ошибка при сохранении предпочтений в файл конфигурации.");
}

void TMainForm::OnSavePreferancesAs() {
  const std::string path =
      AskFile(this, prompts::Kind::SaveFile, "Сохранить как...", kPrefsFilter, "prf", PreferancesFileName);
  if (path.empty()) return;
  // Set before the call because OnSavePreferances takes its target from this variable.
  PreferancesFileName = path;
  OnSavePreferances();
}

void TMainForm::OnLoadPreferances() {
  const std::string initial = PreferancesFileName.empty() ? ProgramFolder() : PreferancesFileName;
  const std::string path =
      AskFile(this, prompts::Kind::OpenFile, "Загрузить предпочтения", kPrefsFilter, "prf", initial);
  if (path.empty()) return;
  PreferancesFileName = path;
  if (!LoadPreferancesFile(PreferancesFileName, Preferances))
    ShowErrorBox(this, "Ошибка при чтении предпочтений из файла конфигурации.");
}

void TMainForm::OnChangePrinterProperty() {
  if (Runners.PrinterSetup) Runners.PrinterSetup(this);
}

void TMainForm::OnPrintData() {
  // Both runners are required up front, so the learner is not asked to choose data that could not
  // then be printed.
  if (!Runners.SetPrinterData || !Runners.DataPrint) return;
  if (!Runners.SetPrinterData(this, false, &DictTopics, CurrentTaskRecord(), &SelectionIndex)) return;
  // The choice can be confirmed with nothing selected, which is a different case from a cancel and
  // gets its own message.
  if (SelectionIndex.Count() == 0) {
    ShowErrorBox(this, kNothingChosen);
    return;
  }
  TTrainDataList list(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, 1);
  // The list is filled from the whole dictionary; narrowing it to the chosen part is left to
  // SelectionIndex, which goes to the print dialog with it.
  FillTrainDataList(&DictTopics, list);
  Runners.DataPrint(this, &list, &SelectionIndex);
}

void TMainForm::OnStartTrainingNativeLang(QAction* sender) {
  // One handler serves both native items; a sender other than NativeFromCurrentItem starts from
  // the beginning.
  StartTraining(1, sender, sender == NativeFromCurrentItem);
}

void TMainForm::OnStartTrainingForiginLang(QAction* sender) {
  StartTraining(0, sender, sender == ForeignFromCurrentItem);
}

// Builds the word list, sets the global columns for the direction and runs the dialog. The list is
// a local that the dialog borrows, so it must not be kept after the runner returns.
void TMainForm::StartTraining(uint8_t direction, QAction*, bool fromCurrent) {
  if (!Runners.Training) return;
  const TTaskData* task = CurrentTaskRecord();
  TTrainDataList list(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, direction);
  {
    // This block ends before the dialog opens, so the hourglass covers only the filling and
    // shuffling.
    TWaitCursor wait;
    std::string path;
    // The path stays empty when training from the start, or when the current item yields none;
    // both cases fall back to the list for the whole task.
    if (fromCurrent) path = TreeNodePath(NavigatorTreeView->currentItem());
    if (!path.empty())
      FillTrainDataListFromNode(&DictTopics, list, task, path);
    else
      FillTrainDataListForTask(&DictTopics, list, task);
    if (Preferances.TrainingFlags & RandomSortInBlock) list.ShuffleBlocks();
  }
  const TColumnsRestore restore;
  // Direction 1 gives KeyCol 0 and TransCol 1, direction 0 the reverse. If the columns were 1 and
  // 0 before a native training, they are 0 and 1 while it runs and 1 and 0 again afterwards.
  if (direction == 1) {
    TransCol = 1;
    KeyCol = 0;
  } else {
    TransCol = 0;
    KeyCol = 1;
  }
  Runners.Training(this, &list);
}

void TMainForm::OnGroupsDataMenuItem() {
  if (!Runners.TrainDataGroup) return;
  // The task file is rewritten only when the dialog reports true.
  if (Runners.TrainDataGroup(this, &DictTopics, &TaskList)) SaveTaskFile();
}

void TMainForm::OnRunDataEditor() {
  if (Runners.DictDataEditor) Runners.DictDataEditor(this, &DictTopics);
}

void TMainForm::OnWriteTreningData() {
  if (!Runners.BkData) return;
  if (!Runners.BkData(this, 0, &DictTopics, CurrentTaskRecord(), &SelectionIndex)) return;
  if (SelectionIndex.Count() == 0) {
    ShowErrorBox(this, kNothingChosen);
    return;
  }
  TTrainDataList list(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, 1);
  {
    // A zero-filled task that borrows the selection: the chosen subgroups in dictionary order.
    TTaskData selection;
    selection.Contents = &SelectionIndex;
    FillTrainDataListForTask(&DictTopics, list, &selection);
  }
  const std::string path = AskFile(this, prompts::Kind::SaveFile, "Сохранить данные как",
                                   "Данные для фонового тренинга (*.lst)|*.lst", "lst",
                                   ProgramFolder() + "Bk__Data.lst");
  if (path.empty()) return;
  // A failed write is not reported; the old file stays as it was.
  SaveFileAtomically(path, [&list](TStream& stream) { return list.SaveAsTrainingList(stream); });
}

void TMainForm::OnRunExternalDataEditor() {
  if (Runners.KestorEditor) Runners.KestorEditor(this);
}

void TMainForm::OnRunSoundManager() {
  if (Runners.SoundManager) Runners.SoundManager(this);
}

void TMainForm::OnExportPhoneticData() {
  if (!Runners.SoundExportSetup || !Runners.PhoneticExport) return;
  if (!Runners.SoundExportSetup(this)) return;
  TWaitCursor wait;
  Runners.PhoneticExport(this, NavigatorTreeView);
}

void TMainForm::OnCheckUpDictionary() {
  const std::string path = AskFile(this, prompts::Kind::SaveFile, "Сохранить отчет как...",
                                   "Тескстовые файлы (*.txt)|*.txt", "txt", std::string());
  if (path.empty()) return;
  TWaitCursor wait;
  // The loop below does not return to the event loop, so the window is painted now, and the status
  // bar is likewise repainted by hand for each word.
  repaint();
  const std::string error = cp1251::FromUtf8("ERROR: Отсутствует фонетическая информация!");
  std::string report;
  for (QTreeWidgetItemIterator it(NavigatorTreeView); *it != nullptr; ++it) {
    // The iterator visits items at every level. Only subgroups with a word list are checked, and
    // the null test must come first because the others read the node.
    const TDictNode* node = TreeItemNode(*it);
    if (node == nullptr || node->Kind != dkSubGroup || node->Words() == nullptr) continue;
    for (const TLessonData* word : *node->Words()) {
      // The template is UTF-8 and the word cp1251, so the word is converted for formatting and the
      // whole text converted back for SetStatusText.
      SetStatusText(cp1251::FromUtf8(FormatText("Проверяется запись: %s.", cp1251::ToUtf8(word->Translation))));
      statusBar()->repaint();
      // The sound is looked up under the stripped word, parentheses first and then the article,
      // but the report line carries the full Translation, a tab, the message and CRLF, all in
      // cp1251.
      if (!WordSoundExists(StripArticle(StripParens(word->Translation))))
        report += word->Translation.str() + "\t" + error + "\r\n";
    }
  }
  const bool written = SaveFileAtomically(path, [&report](TStream& stream) {
    stream.WriteBuffer(report.data(), static_cast<int64_t>(report.size()));
    return true;
  });
  if (written)
    ShowInfoBox(this, FormatText("Проверка словаря завершена. Смотрите отчет в файле: %s.", path));
  else
    ShowErrorBox(this, kWriteError);
}

void TMainForm::OnPlugInsMenusClick(QObject* sender) {
  // Gives null for a null sender or one that is not an action, and the click is then ignored.
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  TPlugInParams params;
  params.SetWindowHandle(static_cast<uint32_t>(effectiveWinId()));
  // The command number travels in the action's data, so whoever builds a plug-in item must store
  // it there.
  ExecutePlugInCommand(item->data().toInt(), params);
}

void TMainForm::OnGetContentsHelp() { Help::show(HelpFile(), 1); }

void TMainForm::OnGetHelpIndex() { Help::finder(HelpFile()); }

void TMainForm::OnGetDoYouKnowDialog() {
  // The false tells the dialog that it was opened from the menu and not at start-up.
  if (Runners.DoYouKnow) Runners.DoYouKnow(this, false);
}

void TMainForm::OnAboutMenuItem() {
  if (Runners.AboutBox) Runners.AboutBox(this);
}
