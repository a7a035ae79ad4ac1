// The main window's menu commands, driven on the real window in the test's
// own program folder: the windows they run are replaced by recorders, boxes
// and file prompts are answered through their seams.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cp1251.h"
#include "dictfile.h"
#include "dicttestutil.h"
#include "fileprompts.h"
#include "folders.h"
#include "gridcolumns.h"
#include "inifile.h"
#include "mainform.h"
#include "mediaplayer.h"
#include "messages.h"
#include "preferences.h"
#include "qtext.h"
#include "sounds.h"
#include "stream.h"
#include "stringgrid.h"
#include "tasks.h"
#include "silentplayer.h"
#include "testutil.h"
#include "trainerpaths.h"
#include "trainrun.h"

namespace fs = std::filesystem;

namespace {

// The literals here are UTF-8, while the dictionary's strings are in code page 1251. Russian text
// has to pass through this before it is stored or compared as bytes.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// One message box as the responder saw it, kept so that a test can check it after the command has
// returned.
struct Box {
  messages::Kind kind;
  QString text;
};

// A > {G1 > {S1: один/one, два/two}, G2 > {S2: три/three}}; B > G3 > {S3: кот/cat}.
void FillDictionary(TDictTopicsList& d) {
  // AddNode returns the node it made, so each branch is built by chaining from topic to group to
  // subgroup to word list. The node names are all different, which lets FindItem pick a node by
  // its text alone.
  TDictNode* a = d.AddNode("A");
  TDictNode* g1 = a->Groups()->AddNode("G1");
  TLessonDataList* s1 = g1->SubGroups()->AddNode("S1")->Words();
  s1->AddWord(testutil::MakeWord(U("один"), "one", "wVn", "", "0"));
  s1->AddWord(testutil::MakeWord(U("два"), "two", "tu:", "", "0"));
  a->Groups()->AddNode("G2")->SubGroups()->AddNode("S2")->Words()->AddWord(
      testutil::MakeWord(U("три"), "three", "Tri:", "", "0"));
  d.AddNode("B")->Groups()->AddNode("G3")->SubGroups()->AddNode("S3")->Words()->AddWord(
      testutil::MakeWord(U("кот"), "a cat", "k{t", "", "0"));
}

// Searches all levels for the exact text and returns the first match, or null when there is none.
QTreeWidgetItem* FindItem(QTreeWidget* tree, const char* text) {
  const auto items = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : items.first();
}

// Copies the names out in block order. The list may be gone once the runner that received it
// returns, so tests keep these copies instead of the pointer.
std::vector<std::string> BlockNames(const TTrainDataList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.BlockAt(i)->Name.str());
  return names;
}

using Names = std::vector<std::string>;

}  // namespace

// A command runs on a real TMainForm, and its dialogs are functions in form->Runners that a test
// replaces. Message boxes and file prompts go to responders that record them in boxes_ and
// prompts_, so a test sets promptAnswer_, calls the command and then reads the records.
class MainFormCommandsTest : public QObject {
  Q_OBJECT
 private:
  std::vector<Box> boxes_;
  std::vector<prompts::Request> prompts_;
  // Read when a prompt comes up, so it must be set before the command is called. An empty string
  // stands for a cancelled prompt.
  QString promptAnswer_;
  TSilentPlayer player_;
  std::string dict_;

  std::unique_ptr<TMainForm> StartForm() {
    // Starting from the defaults keeps every runner filled; only the three replaced below would
    // otherwise open a window or play a sound. Tests that need others assign them to form->Runners
    // afterwards.
    TMainFormRunners r = DefaultMainFormRunners();
    r.DoYouKnow = [](QWidget*, bool) {};
    r.TaskSelect = [](QWidget*, const TTaskList*) { return -1; };
    r.PlaySound = [](TMediaPlayer&, const std::string&, bool) { return 0; };
    auto form = std::make_unique<TMainForm>(&player_, r);
    // Event type 0 means all types. Whatever the form has posted to itself while being built is
    // delivered here, without an event loop, so the test gets a form that has finished starting.
    QCoreApplication::sendPostedEvents(form.get(), 0);
    return form;
  }

  // Comparing the whole list checks the number, the order and the wording of the boxes in one go.
  QStringList BoxTexts() const {
    QStringList t;
    for (const Box& b : boxes_) t << b.text;
    return t;
  }

 private slots:
  // Runs once. The responders stay installed for all tests and write into the members, which is
  // why init() has to empty them each time.
  void initTestCase() {
    messages::setResponder([this](const messages::Request& r) {
      boxes_.push_back({r.kind, r.text});
      return 1;
    });
    prompts::setResponder([this](const prompts::Request& r) {
      prompts_.push_back(r);
      return promptAnswer_;
    });
    dict_ = ProgramFolder() + "dict.tdd";
  }

  // Runs before every test and every data row. It rebuilds the files that the main window reads,
  // so it has to be complete before StartForm() is called.
  void init() {
    boxes_.clear();
    prompts_.clear();
    promptAnswer_.clear();
    SetDefaultPreferances(Preferances);
    // With no name set, saving preferences has to choose a file itself, which one of the tests
    // relies on.
    PreferancesFileName.clear();
    KeyCol = 0;
    TransCol = 1;
    InputFontCol = 0;
    // The overload with an error code does not throw, so a file that is not there is no problem.
    std::error_code ec;
    for (const char* name : {"Zarnok.ini", "Zarnok.prf", "dict.les", "saved.tdd", "report.txt", "Bk__Data.lst",
                             "other.prf"})
      fs::remove(ProgramFolder() + name, ec);
    fs::remove_all(ProgramFolder() + "SOUND", ec);
    TDictTopicsList d;
    FillDictionary(d);
    QVERIFY(SaveDictionaryFile(dict_, d));
    TTaskList tasks;
    auto* task = new TTaskData;
    task->Name = "t";
    task->NewContents();
    // The task names G2 and G3 but not G1. A training under it therefore leaves out A->G1->S1 and
    // keeps A->G2->S2 and B->G3->S3.
    task->Contents->Add({"A", "G2", "S2", -1});
    task->Contents->Add({"B", "G3", "S3", -1});
    tasks.Add(task);
    tasks.CurrentTask = 0;
    QVERIFY(SaveTaskListFile(dict_, tasks) == TTaskFileSave::Saved);
    // This entry tells the starting form which dictionary to open, so it has to be written before
    // any form exists.
    IniFile(ProgramFolder() + "Zarnok.ini").WriteString("Dictionary", "Active", dict_);
  }

  // ---- trainings

  void trainingsBuildTheirListsAndSetTheColumns_data() {
    // Direction 1 is the native training and needs KeyCol 0 while it runs; direction 0 is the
    // foreign one and needs KeyCol 1. A training from a node runs on to the end of the dictionary:
    // starting at G2 it also takes in B->G3->S3.
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("fromCurrent");
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("withTask");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("keyCol");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("native from the start") << 1 << false << "" << false << false << 0
                                           << QStringList{"A->G1->S1", "A->G2->S2", "B->G3->S3"};
    QTest::newRow("foreign from a group") << 0 << true << "G2" << false << false << 1
                                          << QStringList{"A->G2->S2", "B->G3->S3"};
    QTest::newRow("foreign from a subgroup, inverted view") << 0 << true << "S1" << false << true << 1
                                                            << QStringList{"A->G1->S1", "A->G2->S2", "B->G3->S3"};
    QTest::newRow("native from the start of a task") << 1 << false << "" << true << false << 0
                                                     << QStringList{"A->G2->S2", "B->G3->S3"};
    // Task and starting node both apply: the task leaves G2 and G3, and starting at G3 drops the
    // first of them.
    QTest::newRow("native from a node, under a task") << 1 << true << "G3" << true << true << 0
                                                      << QStringList{"B->G3->S3"};
  }
  void trainingsBuildTheirListsAndSetTheColumns() {
    QFETCH(int, direction);
    QFETCH(bool, fromCurrent);
    QFETCH(QString, node);
    QFETCH(bool, withTask);
    QFETCH(bool, inverted);
    QFETCH(int, keyCol);
    QFETCH(QStringList, blocks);
    auto form = StartForm();
    // Set after start-up, so the row alone decides whether a task is active.
    form->TaskList.CurrentTask = withTask ? 0 : -1;
    if (!node.isEmpty()) form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, node.toUtf8()));
    if (inverted) form->OnInvertDiction();
    // Taken after a possible inversion, because the training must restore the columns the view had
    // just before it, not the defaults.
    const int viewKey = KeyCol, viewTrans = TransCol;
    Names seen;
    int insideKey = -1, insideTrans = -1, calls = 0;
    // No row expects 9, nor -1 for the columns, so a runner that was never called cannot pass by
    // chance.
    uint8_t seenDirection = 9;
    // The list and the column globals are looked at while the command is still running, since the
    // columns are put back afterwards. A failing QCOMPARE in here leaves only the lambda.
    form->Runners.Training = [&](QWidget* owner, TTrainDataList* list) {
      ++calls;
      QCOMPARE(owner, static_cast<QWidget*>(form.get()));
      seen = BlockNames(*list);
      seenDirection = list->Direction;
      insideKey = KeyCol;
      insideTrans = TransCol;
    };
    // The direction and starting point are not passed as arguments; the command takes them from
    // the action that was triggered.
    QAction* sender = direction == 1 ? (fromCurrent ? form->NativeFromCurrentItem : form->NativeFromStartItem)
                                     : (fromCurrent ? form->ForeignFromCurrentItem : form->ForeignFromStartItem);
    sender->trigger();
    QCOMPARE(calls, 1);
    QCOMPARE(int(seenDirection), direction);
    Names expected;
    for (const QString& b : blocks) expected.push_back(b.toStdString());
    QCOMPARE(seen, expected);
    // In the last row the inverted view has KeyCol 1, the native training sees 0 in here, and
    // afterwards KeyCol is 1 again.
    QCOMPARE(insideKey, keyCol);
    QCOMPARE(insideTrans, 1 - keyCol);
    QCOMPARE(KeyCol, viewKey);
    QCOMPARE(TransCol, viewTrans);
    // The input font's column follows the view's inversion only; a training leaves it alone.
    QCOMPARE(InputFontCol, inverted ? 1 : 0);
  }

  void aThrowingTrainingDialogStillRestoresTheColumns() {
    auto form = StartForm();
    // Without the inversion the view and the native training would both have KeyCol 0, and a lost
    // restore would go unnoticed.
    form->OnInvertDiction();
    int inside = -1;
    form->Runners.Training = [&inside](QWidget*, TTrainDataList*) {
      inside = KeyCol;
      throw std::runtime_error("dialog failed");
    };
    bool thrown = false;
    try {
      // Called directly instead of through trigger(), because Qt does not support exceptions that
      // pass through its signal delivery.
      form->OnStartTrainingNativeLang(form->NativeFromStartItem);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(inside, 0);
    QCOMPARE(KeyCol, 1);
    QCOMPARE(TransCol, 0);
  }

  // ---- dictionaries

  void saveAsWritesTheDictionaryThenTheTasks() {
    auto form = StartForm();
    const std::string saved = ProgramFolder() + "saved.tdd";
    promptAnswer_ = QString::fromStdString(saved);
    form->OnSaveData();
    QCOMPARE(prompts_.size(), size_t(1));
    QCOMPARE(prompts_[0].kind, prompts::Kind::SaveFile);
    QCOMPARE(prompts_[0].title, QStringLiteral("Сохранить как..."));
    QCOMPARE(prompts_[0].filter,
             QStringLiteral("Базовые словари (*.tdd)|*.tdd|Пользовательские словари (*.utd)|*.utd"));
    QVERIFY(boxes_.empty());
    TMemoryStream tasks;
    // Serialised separately to give the second half of the expected file: the dictionary's bytes
    // come first and the tasks' bytes follow directly.
    QVERIFY(form->TaskList.SaveToStream(tasks));
    // The dictionary as the window holds it (the reader pads each status), then the tasks.
    const std::string alone = ProgramFolder() + "alone.tdd";
    QVERIFY(SaveDictionaryFile(alone, form->DictTopics));
    testutil::Bytes expected = testutil::ReadFile(alone);
    fs::remove(alone);
    expected.insert(expected.end(), tasks.Bytes().begin(), tasks.Bytes().end());
    const testutil::Bytes got = testutil::ReadFile(saved);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    // Saving under another name writes a copy. The open dictionary keeps its own name, and no
    // separate task file appears beside the copy.
    QCOMPARE(DictionaryFileName, dict_);
    QVERIFY(!fs::exists(ProgramFolder() + "saved.les"));

    // Reopened, it shows the same tree.
    TDictTopicsList back;
    // The reader has to accept the task data that follows the dictionary in this file.
    QVERIFY(LoadDictionaryFile(saved, back));
    QCOMPARE(testutil::DumpDict(back, true), testutil::DumpDict(form->DictTopics, true));

    // A write that fails keeps the old file and says so.
    form->DictTopics.Node(0)->Name = std::string(200, 'x');
    // The topic's new 200-character name cannot fit within the limit of 64, so the write fails. It
    // also makes the new contents differ from the saved ones, so the byte comparison can tell an
    // untouched file from a rewritten one.
    const bool ok = testutil::UnderFileSizeLimit(64, [&] {
      form->OnSaveData();
      return true;
    });
    QVERIFY(ok);
    QVERIFY(testutil::ReadFile(saved) == expected);
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral(
                             "Ошибка записи файла. Возможно на устройстве-приемние нет свободного места.")});
  }

  void saveAsIntoAMissingFolderCannotCreateTheFile() {
    auto form = StartForm();
    promptAnswer_ = QString::fromStdString(ProgramFolder() + "no/such/folder/x.tdd");
    form->OnSaveData();
    QCOMPARE(boxes_.size(), size_t(1));
    // Only the start of the text is compared. The single box shows that the command stops there
    // and does not report a write error as well.
    QVERIFY(boxes_[0].text.startsWith(QStringLiteral("Невозможно создать файл")));
  }

  void openingThroughTheDefaultDictionaryDialog() {
    auto form = StartForm();
    TDictTopicsList other;
    other.AddNode("Other")->Groups()->AddNode("OG")->SubGroups()->AddNode("OS");
    const std::string path = ProgramFolder() + "saved.tdd";
    QVERIFY(SaveDictionaryFile(path, other));
    int calls = 0;
    bool* flagSeen = nullptr;
    form->Runners.DefaultDict = [&](QWidget*, bool* selectTask) {
      ++calls;
      flagSeen = selectTask;
      DefaultDictionary = path;
      return true;
    };
    form->OnOpenData();
    QCOMPARE(calls, 1);
    // The dialog gets the address of the form's own flag, so a change made there needs no copying
    // back.
    QVERIFY(flagSeen == &form->SelectTaskOnStartUp);
    QCOMPARE(DictionaryFileName, path);
    QCOMPARE(form->NavigatorTreeView->topLevelItem(0)->text(0), QStringLiteral("Other"));
    // The new dictionary was saved without a task list, so no task is current.
    QCOMPARE(form->TaskList.CurrentTask, -1);
    QVERIFY(boxes_.empty());

    // Cancelled: nothing changes.
    form->Runners.DefaultDict = [](QWidget*, bool*) { return false; };
    // Points the global at a different file, so a form that reloaded in spite of the false result
    // would end up with dict_ as its name.
    DefaultDictionary = dict_;
    form->OnOpenData();
    QCOMPARE(DictionaryFileName, path);
  }

  void theTaskCommandRewritesTheTaskFile() {
    auto form = StartForm();
    // The list is edited in place, and returning true tells the form to store it.
    form->Runners.TrainDataGroup = [](QWidget*, const TDictTopicsList*, TTaskList* list) {
      list->Get(0)->Name = "renamed";
      return true;
    };
    form->OnGroupsDataMenuItem();
    TTaskList stored;
    // Read back from disk into a fresh list, so the test sees the file and not the form's memory.
    QVERIFY(LoadTaskListFile(dict_, stored));
    QCOMPARE(stored.Get(0)->Name, std::string("renamed"));
  }

  // ---- preferences

  void savingPreferencesWithoutAFileWritesTheProgramFoldersOne() {
    auto form = StartForm();
    Preferances.TimeLimit = 7;
    form->OnSavePreferances();
    // init() cleared the name, so the command picks the file in the program folder and remembers
    // it for the next save.
    QCOMPARE(PreferancesFileName, ProgramFolder() + "Zarnok.prf");
    TPreferances back;
    QVERIFY(LoadPreferancesFile(PreferancesFileName, back));
    QCOMPARE(back.TimeLimit, 7);
    QVERIFY(boxes_.empty());
  }

  void preferencesSaveAsAndLoad() {
    auto form = StartForm();
    const std::string other = ProgramFolder() + "other.prf";
    Preferances.TimeLimit = 9;
    promptAnswer_ = QString::fromStdString(other);
    form->OnSavePreferancesAs();
    QCOMPARE(prompts_.back().filter, QStringLiteral("Файлы конфигурации (*.prf)|*.prf"));
    QCOMPARE(PreferancesFileName, other);
    // Overwrites the saved 9, so the value can only come back from the file.
    Preferances.TimeLimit = 1;
    form->OnLoadPreferances();
    QCOMPARE(prompts_.back().kind, prompts::Kind::OpenFile);
    QCOMPARE(prompts_.back().title, QStringLiteral("Загрузить предпочтения"));
    // The load prompt starts at the file that was last saved.
    QCOMPARE(prompts_.back().initial, QString::fromStdString(other));
    QCOMPARE(Preferances.TimeLimit, 9);
    QVERIFY(boxes_.empty());

    // A damaged file: the box, and the record as it was.
    testutil::WriteFile(other, std::string_view("bad"));
    // The prompt still answers with the same path, which now holds three bytes that are no
    // preferences. The load must fail without touching the record, so TimeLimit stays 9.
    form->OnLoadPreferances();
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Ошибка при чтении предпочтений из файла конфигурации.")});
    QCOMPARE(Preferances.TimeLimit, 9);
  }

  // ---- printing and the background trainer's material

  void nothingChosenGivesItsBox() {
    auto form = StartForm();
    int prints = 0;
    bool asked = false;
    // Without a current task the runner has to receive a null task, which `asked` records.
    form->TaskList.CurrentTask = -1;
    form->Runners.SetPrinterData = [&asked](QWidget*, bool selectAll, TDictTopicsList*, TTaskData* task,
                                            TDataIndex* index) {
      asked = !selectAll && task == nullptr;
      index->Clear();
      // True with an empty index is an accepted dialog in which nothing was ticked. That is
      // different from a cancelled one and must bring up the message.
      return true;
    };
    form->Runners.DataPrint = [&prints](QWidget*, TTrainDataList*, TDataIndex*) { ++prints; };
    int modeSeen = -1;
    form->Runners.BkData = [&modeSeen](QWidget*, int mode, TDictTopicsList*, TTaskData*, TDataIndex* index) {
      modeSeen = mode;
      index->Clear();
      return true;
    };
    form->OnPrintData();
    form->OnWriteTreningData();
    QCOMPARE(prints, 0);
    QVERIFY(asked);
    QCOMPARE(modeSeen, 0);
    // The background material is refused before the file prompt, so no file name is asked for in
    // vain.
    QVERIFY(prompts_.empty());
    const QString text = QStringLiteral("Данные для печати документа не выбраны.");
    QCOMPARE(BoxTexts(), (QStringList{text, text}));
    QCOMPARE(boxes_[0].kind, messages::Kind::Error);
  }

  void printingHandsTheWholeDictionaryAndTheSelection() {
    auto form = StartForm();
    form->Runners.SetPrinterData = [](QWidget*, bool, TDictTopicsList*, TTaskData*, TDataIndex* index) {
      // Only one subgroup is selected, yet the list below still has all three blocks. The
      // selection travels separately, in the index.
      index->Add({"B", "G3", "S3", -1});
      return true;
    };
    Names blocks;
    form->Runners.DataPrint = [&](QWidget*, TTrainDataList* list, TDataIndex* index) {
      blocks = BlockNames(*list);
      // Compares addresses: the print runner must get the form's own index, the same one the
      // selection dialog filled.
      QCOMPARE(index, &form->SelectionIndex);
      QCOMPARE(list->Direction, uint8_t(1));
    };
    form->OnPrintData();
    QCOMPARE(blocks, (Names{"A->G1->S1", "A->G2->S2", "B->G3->S3"}));
  }

  void backgroundMaterialHoldsTheChosenSubgroups() {
    auto form = StartForm();
    form->Runners.BkData = [](QWidget*, int, TDictTopicsList*, TTaskData*, TDataIndex* index) {
      index->Add({"A", "G1", "S1", -1});
      return true;
    };
    const std::string path = ProgramFolder() + "Bk__Data.lst";
    promptAnswer_ = QString::fromStdString(path);
    form->OnWriteTreningData();
    QCOMPARE(prompts_.size(), size_t(1));
    QCOMPARE(prompts_[0].title, QStringLiteral("Сохранить данные как"));
    QCOMPARE(prompts_[0].filter, QStringLiteral("Данные для фонового тренинга (*.lst)|*.lst"));
    QCOMPARE(prompts_[0].initial, QString::fromStdString(path));
    const testutil::Bytes bytes = testutil::ReadFile(path);
    // A 4-byte count and then a fixed 1024 bytes per word: 4 + 2 * 1024 = 2052 for the two words
    // of S1.
    QCOMPARE(bytes.size(), size_t(4 + 2 * 1024));
    QCOMPARE(int(bytes[0]), 2);
    // Each record starts with a length byte followed by the text. For "one", byte 4 holds 3 and
    // the letters start at byte 5; the second record starts at 4 + 1024 = 1028.
    QCOMPARE(std::string(reinterpret_cast<const char*>(&bytes[5]), bytes[4]), std::string("one"));
    QCOMPARE(std::string(reinterpret_cast<const char*>(&bytes[4 + 1024 + 1]), bytes[4 + 1024]), std::string("two"));
    // The selection stays the main window's own, for the next run.
    QCOMPARE(form->SelectionIndex.Count(), 1);
    QVERIFY(boxes_.empty());
  }

  // ---- the check-up

  void theCheckUpReportsWordsWithoutASound() {
    // Three of the four words get a sound file and "a cat" gets none, so the report should have
    // exactly one line.
    fs::create_directories(ProgramFolder() + "SOUND");
    testutil::WriteFile(ProgramFolder() + "SOUND/one.wav", std::string_view("RIFF"));
    testutil::WriteFile(ProgramFolder() + "SOUND/two.wav", std::string_view("RIFF"));
    testutil::WriteFile(ProgramFolder() + "SOUND/three.wav", std::string_view("RIFF"));
    auto form = StartForm();
    const std::string report = ProgramFolder() + "report.txt";
    promptAnswer_ = QString::fromStdString(report);
    form->OnCheckUpDictionary();
    QCOMPARE(prompts_[0].title, QStringLiteral("Сохранить отчет как..."));
    QCOMPARE(prompts_[0].filter, QStringLiteral("Тескстовые файлы (*.txt)|*.txt"));
    // A report line is the word, a tab, the message in code page 1251, and a CR LF ending.
    const std::string expected = "a cat\t" + U("ERROR: Отсутствует фонетическая информация!") + "\r\n";
    const testutil::Bytes bytes = testutil::ReadFile(report);
    QCOMPARE(std::string(bytes.begin(), bytes.end()), expected);
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Проверка словаря завершена. Смотрите отчет в файле: ") +
                                     QString::fromStdString(report) + "."});
    QCOMPARE(boxes_[0].kind, messages::Kind::Info);
    // The status line keeps the last word checked, and "a cat" comes last in dictionary order.
    QCOMPARE(form->StatusText->text(), QStringLiteral("Проверяется запись: a cat."));
  }

  void aCheckUpReportThatCannotBeWrittenSaysSo() {
    auto form = StartForm();
    promptAnswer_ = QString::fromStdString(ProgramFolder() + "no/such/folder/report.txt");
    form->OnCheckUpDictionary();
    // The whole list is compared, so the message that the check-up is finished must not appear as
    // well.
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral(
                             "Ошибка записи файла. Возможно на устройстве-приемние нет свободного места.")});
  }

  void cancelledPromptsDoNothing() {
    auto form = StartForm();
    promptAnswer_.clear();
    form->OnSaveData();
    form->OnCheckUpDictionary();
    form->OnSavePreferancesAs();
    form->OnLoadPreferances();
    // One prompt for each of the four commands; an empty answer ends each of them without a box.
    QCOMPARE(prompts_.size(), size_t(4));
    QVERIFY(boxes_.empty());
    QVERIFY(PreferancesFileName.empty());
  }

  void everyCommandHasItsWindow() {
    auto form = StartForm();
    // The actions are only checked for being enabled, not triggered, so no window opens.
    for (QAction* a : {form->OpenDataItem, form->SaveDataItem, form->ChangePreferancesItem, form->PrinterSetupItem,
                       form->PrintDataItem, form->FindItem, form->NativeFromStartItem, form->ForeignFromCurrentItem,
                       form->GroupsDataItem, form->SelectTaskItem, form->RunDataEditorItem, form->WriteTreningDataItem,
                       form->SoundManagerItem, form->ExportPhoneticDataItem, form->DoYouKnowItem,
                       form->AboutItem})
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    // The hidden items are there, with their windows, for whoever shows them.
    QVERIFY(form->Runners.KestorEditor);
    // The check-up is hidden from the menu although its handler works, which is why the tests
    // above call it directly.
    QVERIFY(!form->CheckUpDictionaryItem->isVisible());
  }
};

QTEST_MAIN(MainFormCommandsTest)
#include "mainform_commands_qtest.moc"
