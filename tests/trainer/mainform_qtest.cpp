// The main window from its start-up to its views: the start-up table in the
// test's own program folder (boxes through the messages seam, the windows it
// runs replaced by recorders), node changes, the sound timer, tips, scrolling,
// view modes and find.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "cp1251.h"
#include "dicttestutil.h"
#include "dictfile.h"
#include "dictsearch.h"
#include "folders.h"
#include "gridcolumns.h"
#include "inifile.h"
#include "logodialog.h"
#include "mainform.h"
#include "mainform_style.h"
#include "mediaplayer.h"
#include "messages.h"
#include "preferences.h"
#include "qtext.h"
#include "sharedplayer.h"
#include "stringgrid.h"
#include "tasks.h"
#include "silentplayer.h"
#include "testutil.h"
#include "tipswindow.h"
#include "trainerpaths.h"
#include "treefill.h"

namespace fs = std::filesystem;

namespace {

// Literals here are UTF-8, while the words and node names of the form are cp1251 byte strings. A
// Russian literal has to pass through this before it is stored in a dictionary or compared with a
// std::string such as TipsWindow->Line1().
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// One message box as the responder saw it. The boxes are kept in the order they were asked for,
// and the start-up tests check that order.
struct Box {
  messages::Kind kind;
  QString caption;
  QString text;
};

// One call of the PlaySound runner. The word arrives as the form prepared it for playing: a
// pending "a mother (mum)" is recorded as "mother".
struct SoundCall {
  std::string word;
  bool wait;
};

// File names are appended to the result directly, as in Folder() + "sample.tdd", so it has to end
// with a path separator.
std::string Folder() { return ProgramFolder(); }

// Люди > Семья > {Родные*скрытое: мать, отец; Пусто}, Друзья > {Друзья1: друг};
// Дом > Кухня > {Посуда: чашка}.
void FillSampleDictionary(TDictTopicsList& d) {
  // In "Родные*скрытое" the tree shows the part before the asterisk, while the grid caption keeps
  // the whole name. The tests therefore look the node up as "Родные". The percent signs in the
  // sample of "мать" are marks as well: the sample pane shows plain "My mother is here".
  TDictNode* people = d.AddNode(U("Люди"));
  TDictNode* family = people->Groups()->AddNode(U("Семья"));
  TDictNode* relatives = family->SubGroups()->AddNode(U("Родные*скрытое"));
  relatives->Words()->AddWord(testutil::MakeWord(U("мать"), "a mother", "'mVD@", "/eng/My %mother% is here", "0"));
  relatives->Words()->AddWord(testutil::MakeWord(U("отец"), "father (dad)", "'fA:D@", "", "0"));
  family->SubGroups()->AddNode(U("Пусто"));
  TDictNode* friends = people->Groups()->AddNode(U("Друзья"));
  friends->SubGroups()->AddNode(U("Друзья1"))->Words()->AddWord(testutil::MakeWord(U("друг"), "friend", "frend", "", "0"));
  TDictNode* home = d.AddNode(U("Дом"));
  home->Groups()->AddNode(U("Кухня"))->SubGroups()->AddNode(U("Посуда"))->Words()->AddWord(
      testutil::MakeWord(U("чашка"), "cup", "kVp", "", "0"));
}

bool SaveSampleDictionary(const std::string& path) {
  TDictTopicsList d;
  FillSampleDictionary(d);
  return SaveDictionaryFile(path, d);
}

// Task 0: Люди->Друзья->Друзья1; task 1: Дом->Кухня->Посуда; task 0 current.
void WriteTasks(const std::string& dictionary) {
  TTaskList tasks;
  // Takes the names as UTF-8 and converts them itself, so callers pass plain literals. Each task
  // gets one topic, group and subgroup path, which must match the names in FillSampleDictionary.
  auto add = [&](const char* name, const char* t, const char* g, const char* s) {
    auto* task = new TTaskData;
    task->Name = U(name);
    task->NewContents()->Add({U(t), U(g), U(s), -1});
    tasks.Add(task);
  };
  add("Друзья", "Люди", "Друзья", "Друзья1");
  add("Кухня", "Дом", "Кухня", "Посуда");
  // The current task is stored in the file. Start-up thus begins with task 0, and tests can tell a
  // kept 0 from a reset to -1.
  tasks.CurrentTask = 0;
  // QVERIFY in a helper leaves just the helper. A failed save marks the test as failed, but its
  // body still runs.
  QVERIFY(SaveTaskListFile(dictionary, tasks) == TTaskFileSave::Saved);
}

// Searches the whole tree for the shown text and gives the first hit, or null when there is none.
// The match has to be exact because "Друзья" is also the beginning of "Друзья1".
QTreeWidgetItem* FindItem(QTreeWidget* tree, const char* utf8Text) {
  const auto items = tree->findItems(QString::fromUtf8(utf8Text), Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : items.first();
}

// The arguments are column first, then row. Row 0 holds the column headings, so the word with
// index i is in row i + 1.
QString Cell(TMainForm& f, int col, int row) { return ToQString(f.ZephDataStringsGrid->GetCells(col, row)); }

}  // namespace

// Each test builds its own form over the files that init() has just written. The runners and the
// message responder write into the members below, so a test sets the answers before it starts the
// form and reads the records afterwards.
class MainFormTest : public QObject {
  Q_OBJECT
 private:
  std::vector<Box> boxes_;
  std::vector<SoundCall> sounds_;
  std::vector<int> soundResults_;  // answered in turn; the last one repeats
  int doYouKnowCalls_ = 0;
  int taskSelectCalls_ = 0;
  // Returned by the TaskSelect runner as the chosen index; -1 stands for a cancelled selection.
  int32_t taskSelectAnswer_ = -1;
  // Runs inside the DoYouKnow runner, in the middle of start-up. A test uses it to make that step
  // throw.
  std::function<void()> duringDoYouKnow_;
  // The forms keep a pointer to this player. As a member of the test object it outlives every form
  // built by MakeForm().
  TSilentPlayer player_;
  std::string dict_;

  // Builds the form without running its start-up, which waits as a posted event. Code between this
  // call and the delivery of that event sees the splash stage. The runners capture this, so a form
  // must not outlive the test object.
  std::unique_ptr<TMainForm> MakeForm() {
    TMainFormRunners r = DefaultMainFormRunners();
    r.DoYouKnow = [this](QWidget*, bool atStart) {
      // A failed QVERIFY returns from the lambda before the count goes up, so doYouKnowCalls_
      // counts the calls made with atStart set.
      QVERIFY(atStart);
      ++doYouKnowCalls_;
      if (duringDoYouKnow_) duringDoYouKnow_();
    };
    r.TaskSelect = [this](QWidget*, const TTaskList*) {
      ++taskSelectCalls_;
      return taskSelectAnswer_;
    };
    r.PlaySound = [this](TMediaPlayer&, const std::string& word, bool wait) {
      sounds_.push_back({word, wait});
      if (soundResults_.empty()) return 0;
      const int result = soundResults_.front();
      // Drops the answer just given unless it is the last one. With {-8, -8, 0} the first two
      // calls return -8, the third returns 0, and 0 stays for all later calls. With an empty list
      // the runner answers 0.
      if (soundResults_.size() > 1) soundResults_.erase(soundResults_.begin());
      return result;
    };
    return std::make_unique<TMainForm>(&player_, r);
  }

  // A form after its start-up event.
  std::unique_ptr<TMainForm> StartForm() {
    auto form = MakeForm();
    // Delivers the events posted to the form at once, whatever their type (0 means all types). The
    // start-up is finished when this call returns, without running an event loop.
    QCoreApplication::sendPostedEvents(form.get(), 0);
    return form;
  }

  // Must be called before StartForm(), since start-up takes the dictionary name and the task flag
  // from this file.
  void WriteIni(const std::string& active, bool selectTask) {
    IniFile ini(Folder() + "Zarnok.ini");
    ini.WriteString("Dictionary", "Active", active);
    ini.WriteBool("Dictionary", "SelectTaskOnStartUp", selectTask);
  }

  // A started form showing the sample dictionary.
  std::unique_ptr<TMainForm> FormWithDictionary() {
    // Opens whatever dict_ holds at the moment, so a test can overwrite that file first. The flag
    // is off, which leaves no task current and every topic of the dictionary in the tree.
    WriteIni(dict_, false);
    return StartForm();
  }

  QStringList BoxTexts() const {
    QStringList texts;
    for (const Box& b : boxes_) texts << b.text;
    return texts;
  }

 private slots:
  void initTestCase() {
    // Set once for the whole run: each box is recorded and answered with 1 immediately, so none
    // waits for a user.
    messages::setResponder([this](const messages::Request& r) {
      boxes_.push_back({r.kind, r.caption, r.text});
      return 1;
    });
    dict_ = Folder() + "sample.tdd";
  }

  // Qt Test calls this before every test, and for a data-driven test before every row. It brings
  // back both the files and the process-wide variables, because a form changes both.
  void init() {
    boxes_.clear();
    sounds_.clear();
    soundResults_.clear();
    doYouKnowCalls_ = taskSelectCalls_ = 0;
    taskSelectAnswer_ = -1;
    duringDoYouKnow_ = nullptr;
    // These globals belong to the process and not to a form. Without the reset, a test that ends
    // while the columns are inverted or a find text is set would pass that state on to the next
    // one.
    SetDefaultPreferances(Preferances);
    PreferancesFileName.clear();
    DictionaryFileName.clear();
    KeyCol = 0;
    TransCol = 1;
    InputFontCol = 0;
    FindOptions = TFindOptions{};
    // With an error code, the removal of a file that is not there neither throws nor fails the
    // test.
    std::error_code ec;
    for (const char* name : {"Zarnok.ini", "Zarnok.prf", "sample.tdd", "sample.les", "empty.tdd", "words.les"})
      fs::remove(Folder() + name, ec);
    // A broken font left behind would add a font box to the start-up of each later test.
    fs::remove_all(Folder() + "FONTS", ec);
    // Written after the removals and anew for each test, since some tests damage the dictionary
    // and selecting a task rewrites the task file.
    QVERIFY(SaveSampleDictionary(dict_));
    WriteTasks(dict_);
  }

  // ---- start-up

  void noIniShowsTheAphorismsAndNoBox() {
    auto form = MakeForm();
    // The constructor alone gives a visible splash, a hidden window and an idle timer. The event
    // sent below turns all three round, so these checks have to come before it.
    QVERIFY(!form->isVisible());
    QVERIFY(form->LogoDialog != nullptr);
    QVERIFY(form->LogoDialog->isVisible());
    QVERIFY(!form->Timer->isActive());
    QCoreApplication::sendPostedEvents(form.get(), 0);
    QVERIFY(form->StartedUp());
    QVERIFY(boxes_.empty());
    QCOMPARE(doYouKnowCalls_, 1);
    QVERIFY(DefaultDictionary.empty());
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), 0);
    QVERIFY(form->isVisible());
    QVERIFY(form->LogoDialog == nullptr);
    QVERIFY(form->Timer->isActive());
    QCOMPARE(form->Timer->interval(), 200);
    QCOMPARE(form->StatusText->text(), QStringLiteral("Импортируйте или загрузите урок"));
    QVERIFY(PreferancesFileName.empty());
  }

  void aMissingDefaultDictionaryGivesOneBox() {
    // The task flag is on, yet no selection is offered below: without a loaded dictionary there
    // are no tasks to choose from.
    WriteIni(Folder() + "gone.tdd", true);
    auto form = StartForm();
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Файл, определенный как словарь по умолчанию, не существует.")});
    QCOMPARE(boxes_[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), 0);
    QCOMPARE(Cell(*form, 0, 1), QString());
    QCOMPARE(taskSelectCalls_, 0);
  }

  void damagedPreferencesAndFontGiveTwoBoxesFontsFirst() {
    fs::create_directories(Folder() + "FONTS");
    // The font and the preferences are both damaged, while the ini names a good dictionary. This
    // shows the order of the two boxes and that neither problem ends the start-up.
    testutil::WriteFile(Folder() + "FONTS/broken.ttf", std::string_view("not a font at all"));
    testutil::WriteFile(Folder() + "Zarnok.prf", std::string_view("short"));
    WriteIni(dict_, false);
    auto form = StartForm();
    QCOMPARE(BoxTexts(), (QStringList{QStringLiteral("Ошибка загрузки используемых шрифтов."),
                                      QStringLiteral("Ошибка при чтении предпочтений из файла конфигурации.")}));
    // The name of the preferences file is set even though reading it failed.
    QCOMPARE(PreferancesFileName, Folder() + "Zarnok.prf");
    // Start-up went on: the dictionary is open.
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), 2);
    QVERIFY(form->isVisible());
  }

  void goodPreferencesAreLoadedSilently() {
    TPreferances p;
    SetDefaultPreferances(p);
    p.SoundFlags = 2;
    // No ini is written in this test, so the preferences are found and read without one.
    QVERIFY(SavePreferancesFile(Folder() + "Zarnok.prf", p));
    auto form = StartForm();
    QVERIFY(boxes_.empty());
    QCOMPARE(Preferances.SoundFlags, uint8_t(2));
    QCOMPARE(PreferancesFileName, Folder() + "Zarnok.prf");
  }

  void tasksWithTheFlagOffLeaveNoCurrentTask() {
    WriteIni(dict_, false);
    auto form = StartForm();
    QCOMPARE(form->TaskList.Count(), 2);
    // The file says task 0 is current, and start-up with the flag off replaces that by -1. The
    // first topic then shows all three of its words: мать, отец and друг. Under task 0 it would
    // show друг alone.
    QCOMPARE(form->TaskList.CurrentTask, -1);
    QCOMPARE(taskSelectCalls_, 0);
    QCOMPARE(DictionaryFileName, dict_);
    // The first node, a topic, shows all its words.
    QCOMPARE(form->ShownItems.Count(), 3);
  }

  void tasksWithTheFlagOnOfferTheSelection_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("topics");
    QTest::addColumn<int>("storedCurrent");
    // A cancelled answer, the current index and an index beyond the two tasks all leave task 0
    // current, with both topics still in the tree. Answer 1 changes the task: the tree shrinks to
    // the topic Дом, and the new index goes into the task file.
    QTest::newRow("cancelled") << -1 << 0 << 2 << 0;
    QTest::newRow("the current one") << 0 << 0 << 2 << 0;
    QTest::newRow("another one") << 1 << 1 << 1 << 1;
    QTest::newRow("out of range") << 5 << 0 << 2 << 0;
  }
  void tasksWithTheFlagOnOfferTheSelection() {
    QFETCH(int, answer);
    QFETCH(int, current);
    QFETCH(int, topics);
    QFETCH(int, storedCurrent);
    taskSelectAnswer_ = answer;
    WriteIni(dict_, true);
    auto form = StartForm();
    QCOMPARE(taskSelectCalls_, 1);
    QCOMPARE(form->TaskList.CurrentTask, current);
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), topics);
    // Read back from the disk into a fresh list, so that the check covers the saved file and not
    // just the form's own copy.
    TTaskList stored;
    QVERIFY(LoadTaskListFile(dict_, stored));
    QCOMPARE(stored.CurrentTask, storedCurrent);
    // Task 1 covers Дом, Кухня, Посуда, whose one word is чашка.
    if (answer == 1) {
      QCOMPARE(form->NavigatorTreeView->currentItem()->text(0), QStringLiteral("Дом"));
      QCOMPARE(Cell(*form, 0, 1), QStringLiteral("чашка"));
    }
  }

  void anUnreadableDictionaryStillShowsTheWindow() {
    // Root reads every file: drop to a user without rights for the start-up.
    fs::permissions(dict_, fs::perms::none);
    // Others may still list and enter the folder. Otherwise the lowered user could not even find
    // the dictionary, and the case would be a missing file instead of one that cannot be opened.
    fs::permissions(Folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // Written while the process still has its own rights, because the folder is writable for its
    // owner alone.
    WriteIni(dict_, true);
    const bool root = geteuid() == 0;
    // Changes the effective user only. The real and saved ids stay root, which is what allows the
    // change back after the start-up.
    if (root) QVERIFY(seteuid(65534) == 0);
    auto form = StartForm();
    if (root) QVERIFY(seteuid(0) == 0);
    // Gives the owner access again, so that the file can be used after this test.
    fs::permissions(dict_, fs::perms::owner_read | fs::perms::owner_write);
    QCOMPARE(boxes_.size(), size_t(1));
    QVERIFY(boxes_[0].text.contains(QString::fromStdString(dict_)));
    QVERIFY(boxes_[0].text.startsWith(QStringLiteral("Невозможно открыть файл")));
    QVERIFY(form->isVisible());
    QVERIFY(form->LogoDialog == nullptr);
    QVERIFY(form->Timer->isActive());
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), 0);
    QCOMPARE(taskSelectCalls_, 0);
  }

  void aDamagedDictionaryGivesTheReadErrorBox() {
    // Replaces the sample by two integers with nothing after them, which the reader rejects as
    // damaged.
    testutil::WriteFile(dict_, testutil::Image().i32(3).i32(7).bytes());
    auto form = FormWithDictionary();
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral(
                             "Ошибка чтения файла. Неподдерживаемый формат файла или, возможно, поврежден файл данных.")});
    // The name is taken over even when the content cannot be read.
    QCOMPARE(DictionaryFileName, dict_);
    QVERIFY(form->isVisible());
  }

  void anExceptionDuringStartUpStillShowsTheWindow() {
    // DoYouKnow comes after the dictionary and its tasks are loaded but before the task selection.
    // The exception therefore skips the selection, although the flag is on, and leaves the task
    // index as it was read.
    duringDoYouKnow_ = [] { throw std::runtime_error("broken dialog"); };
    WriteIni(dict_, true);
    auto form = StartForm();
    QVERIFY(boxes_.empty());
    QVERIFY(form->isVisible());
    QVERIFY(form->LogoDialog == nullptr);
    QVERIFY(form->Timer->isActive());
    // The steps after the failure did not run: the stored task stays current.
    QCOMPARE(taskSelectCalls_, 0);
    QCOMPARE(form->TaskList.CurrentTask, 0);
  }

  void theSharedPlayerLivesWithTheWindow() {
    {
      // The constructor publishes the player in SharedPlayer and the destructor clears it. The
      // inner block ends the form's life before the second check.
      auto form = MakeForm();
      QCOMPARE(SharedPlayer, static_cast<TMediaPlayer*>(&player_));
    }
    QVERIFY(SharedPlayer == nullptr);
  }

  void theMenuHasItsCaptionsAndHiddenItems() {
    auto form = StartForm();
    QCOMPARE(form->FindNextItem->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(form->CloseItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    QVERIFY(!form->CheckUpDictionaryItem->isVisible());
    QVERIFY(!form->ExternalDataEditorItem->isVisible());
    // A menu's place in the menu bar is shown or hidden through its menuAction(), so the
    // visibility is asked there and not of the QMenu.
    QVERIFY(!form->PlugInsMainMenuItem->menuAction()->isVisible());
    QVERIFY(form->BothColumnsItem->isChecked());
    QCOMPARE(form->NativeFromCurrentItem->text(), QStringLiteral("С текущей позиции..."));
  }

  // The splash paints its picture with the form and then rests: a picture
  // that asks for another paint each time it is painted keeps the loop busy.
  void theSplashPaintsItsPictureAndRests() {
    // Counts the paint events on their way to the picture. Returning false lets them through, so
    // the picture is painted as usual.
    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
      }
    } counter;
    TLogoDialog splash;
    splash.LogoImage->installEventFilter(&counter);
    splash.ShowAndPaint();
    QTRY_VERIFY(counter.paints > 0);
    // These rounds let the paints caused by showing the window run out. Any paint in the ten
    // rounds after the count is taken would mean that the picture keeps asking for more.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const int settled = counter.paints;
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QCOMPARE(counter.paints, settled);
    // A paint of the form that misses the picture still brings it along.
    splash.update(QRect(0, 0, 4, 4));
    // The update covers a 4 by 4 corner of the form, and the picture still has to be painted
    // again.
    QTRY_VERIFY(counter.paints > settled);
  }

  // The overflow button's pictures are read late but are the style's own;
  // every other picture comes from the style unchanged.
  void theTrainerStyleGivesTheStylesPictures() {
    // The pictures are compared with those of the base style, and not with stored images, so the
    // test holds for whichever style is underneath.
    TTrainerStyle style;
    QStyle* base = style.baseStyle();
    QVERIFY(base != nullptr);
    for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                      QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
      const QIcon mine = style.standardIcon(sp);
      const QIcon theirs = base->standardIcon(sp);
      QVERIFY(!mine.isNull());
      QCOMPARE(mine.actualSize(QSize(16, 16)), theirs.actualSize(QSize(16, 16)));
      QCOMPARE(mine.pixmap(16, 16).toImage(), theirs.pixmap(16, 16).toImage());
      // A copy made before the first drawing draws the same.
      QIcon copy = style.standardIcon(sp);
      // Shares its data with copy, which must stay alive here: detach() clones the icon engine
      // when the data is shared. A fresh icon is used because mine has already been drawn.
      QIcon detached = copy;
      detached.detach();
      QCOMPARE(detached.pixmap(16, 16).toImage(), theirs.pixmap(16, 16).toImage());
    }
  }

  // ---- node changes

  void nodeChangesShowTheirWords_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("underTask");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("words");
    // The counts follow from the sample and task 0, which covers Друзья1 alone. Люди has three
    // words without a task and one, друг, under it. Семья lies outside the task and then shows its
    // own two words.
    QTest::newRow("topic") << "Люди" << false << "Содержимое группы: Люди" << " В группе находится 3 элемент(ов)"
                           << QStringList{"мать", "отец", "друг"};
    QTest::newRow("topic under a task") << "Люди" << true << "Содержимое группы: Люди"
                                        << " В группе находится 1 элемент(ов)" << QStringList{"друг"};
    QTest::newRow("group under a task") << "Семья" << true << "Содержимое группы: Семья"
                                        << " В группе находится 2 элемент(ов)" << QStringList{"мать", "отец"};
    QTest::newRow("subgroup with hidden text") << "Родные" << false << "Содержимое раздела: Родные*скрытое"
                                               << " В подгруппе находится 2 элемент(ов)"
                                               << QStringList{"мать", "отец"};
    QTest::newRow("empty subgroup") << "Пусто" << false << "Содержимое раздела: Пусто"
                                    << " В подгруппе находится 0 элемент(ов)" << QStringList{};
  }
  void nodeChangesShowTheirWords() {
    QFETCH(QString, node);
    QFETCH(bool, underTask);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    QFETCH(QStringList, words);
    auto form = FormWithDictionary();
    // Set after start-up, when the tree is already filled. Nodes outside the task, such as Семья,
    // therefore remain in the tree and can be selected.
    form->TaskList.CurrentTask = underTask ? 0 : -1;
    QTreeWidgetItem* item = FindItem(form->NavigatorTreeView, node.toUtf8().constData());
    QVERIFY(item != nullptr);
    form->NavigatorTreeView->setCurrentItem(item);
    // Start-up has already made Люди current, so selecting it again sends no change signal. The
    // direct call makes the handler run with the new task index in every row of the data.
    form->NavigatorTreeViewChange(item);
    QCOMPARE(ToQString(form->ZephDataStringsGrid->Caption()), caption);
    QCOMPARE(form->StatusText->text(), status);
    QCOMPARE(form->ShownItems.Count(), words.size());
    // One heading row plus the words, but at least two rows: three words give 4, and no words give
    // 2, with row 1 blank.
    QCOMPARE(form->ZephDataStringsGrid->RowCount(), std::max<int>(2, words.size() + 1));
    QCOMPARE(Cell(*form, 0, 0), QStringLiteral("Русский"));
    QCOMPARE(Cell(*form, 1, 0), QStringLiteral("Английский"));
    for (int i = 0; i < words.size(); ++i) QCOMPARE(Cell(*form, 0, i + 1), words[i]);
    if (words.isEmpty()) {
      QCOMPARE(Cell(*form, 0, 1), QString());
      QCOMPARE(Cell(*form, 1, 1), QString());
      QCOMPARE(form->ShownSample, -1);
      QVERIFY(form->SampleRichEdit->toPlainText().trimmed().isEmpty());
    } else {
      // ShownSample counts words from 0 and the grid counts rows from 0 with the heading first, so
      // word 0 belongs to row 1. An empty node has -1.
      QCOMPARE(form->ShownSample, 0);
      QCOMPARE(form->ZephDataStringsGrid->Row(), 1);
    }
  }

  void theSamplePaneFollowsTheCurrentRow() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    QVERIFY(form->SampleRichEdit->toPlainText().contains(QStringLiteral("My mother is here")));
    // Row 2 is отец, which has no sample, so the text of the row before must disappear from the
    // pane.
    form->ZephDataStringsGrid->SetRow(2);
    QCOMPARE(form->ShownSample, 1);
    QVERIFY(!form->SampleRichEdit->toPlainText().contains(QStringLiteral("mother")));
  }

  void anEmptyDictionaryAfterAFullOneEmptiesEverything() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    QVERIFY(!form->SampleRichEdit->toPlainText().isEmpty());
    // The pending word and the search result are planted by hand. Both refer to the old
    // dictionary, and the load has to drop them along with the words.
    form->PendingSoundWord = "a mother";
    Finder->AddResult("x||y");
    const std::string empty = Folder() + "empty.tdd";
    QVERIFY(SaveDictionaryFile(empty, TDictTopicsList()));
    QVERIFY(form->LoadDictionary(empty));
    QCOMPARE(form->NavigatorTreeView->topLevelItemCount(), 0);
    QCOMPARE(form->ShownItems.Count(), 0);
    QCOMPARE(form->ZephDataStringsGrid->RowCount(), 2);
    QCOMPARE(Cell(*form, 0, 1), QString());
    QCOMPARE(Cell(*form, 1, 1), QString());
    QVERIFY(form->SampleRichEdit->toPlainText().isEmpty());
    QCOMPARE(form->ShownSample, -1);
    QCOMPARE(form->StatusText->text(), QStringLiteral("Импортируйте или загрузите урок"));
    QVERIFY(form->PendingSoundWord.empty());
    QCOMPARE(Finder->Count(), 0);
    QCOMPARE(DictionaryFileName, empty);
  }

  void aTaskFileThatWouldBeTheDictionaryIsNeverWritten() {
    auto form = FormWithDictionary();
    // The tasks of a dictionary are kept beside it under the same name with the ending .les. For a
    // dictionary that itself ends in .les, both names would be the same file.
    const std::string les = Folder() + "words.les";
    QVERIFY(SaveSampleDictionary(les));
    const testutil::Bytes before = testutil::ReadFile(les);
    QVERIFY(form->LoadDictionary(les));
    QCOMPARE(form->TaskList.Count(), 0);
    auto* task = new TTaskData;
    task->Name = "t";
    form->TaskList.Add(task);
    // Choosing a task normally saves the task file. Here the index changes in memory, while the
    // bytes on disk stay equal and no box appears.
    taskSelectAnswer_ = 0;
    form->OnSelectTaskMenuItem();
    QCOMPARE(form->TaskList.CurrentTask, 0);
    QVERIFY(testutil::ReadFile(les) == before);
    QVERIFY(boxes_.empty());
  }

  // ---- sounds and tips

  void theTimerRetriesAPendingWordUntilItPlays() {
    auto form = FormWithDictionary();
    sounds_.clear();
    // Ticks 1 and 2 get -8 and try again, tick 3 gets 0 and the word counts as played. Ticks 4 to
    // 6 make no call, which gives three in all.
    soundResults_ = {-8, -8, 0};
    form->PendingSoundWord = "a mother (mum)";
    for (int i = 0; i < 6; ++i) form->OnTimer();
    QCOMPARE(sounds_.size(), size_t(3));
    // The article and the part in brackets are removed for the player. LastSoundWord keeps the
    // full text, since it is compared with the pending one.
    QCOMPARE(sounds_[0].word, std::string("mother"));
    QVERIFY(!sounds_[0].wait);
    QCOMPARE(form->LastSoundWord, form->PendingSoundWord);
  }

  void theRealSoundPathRetriesABusyPlayer() {
    // A player busy for two ticks, through the real sound lookup of "SOUND/".
    class TBusyPlayer : public TMediaPlayer {
     public:
      int modeCalls = 0, plays = 0;
      // The first two calls report a playing sound and the third a stopped one. Ticks 1 and 2 ask
      // and give up, tick 3 asks and plays, and the later ticks no longer ask. This gives three
      // mode calls and one play.
      TMPModes Mode() override { return ++modeCalls <= 2 ? TMPModes::mpPlaying : TMPModes::mpStopped; }
      void Close() override {}
      void SetFileName(const std::string&) override {}
      void SetWait(bool) override {}
      bool Open() override { return true; }
      bool Play() override { return ++plays, true; }
    } player;
    fs::create_directories(Folder() + "SOUND");
    // The file has to exist for the lookup; its content does not matter, because this player opens
    // nothing.
    testutil::WriteFile(Folder() + "SOUND/mother.wav", std::string_view("RIFF"));
    WriteIni(dict_, false);
    TMainFormRunners r = DefaultMainFormRunners();
    // Emptied so that no start-up window opens. PlaySound keeps its default runner, the code under
    // test here.
    r.DoYouKnow = nullptr;
    TMainForm form(&player, r);
    QCoreApplication::sendPostedEvents(&form, 0);
    form.PendingSoundWord = "a mother";
    for (int i = 0; i < 6; ++i) form.OnTimer();
    QCOMPARE(player.modeCalls, 3);
    QCOMPARE(player.plays, 1);
    QCOMPARE(form.LastSoundWord, std::string("a mother"));
    fs::remove_all(Folder() + "SOUND");
  }

  void aMissingSoundIsTriedAtEveryTick() {
    auto form = FormWithDictionary();
    sounds_.clear();
    // The single answer repeats at every tick. Unlike -7 in the next test, -6 brings no pause
    // between the tries, so ten ticks make ten calls.
    soundResults_ = {-6};
    form->PendingSoundWord = "cup";
    for (int i = 0; i < 10; ++i) form->OnTimer();
    QCOMPARE(sounds_.size(), size_t(10));
  }

  void aSoundThatFailsToPlayIsTriedLessOften() {
    auto form = FormWithDictionary();
    sounds_.clear();
    soundResults_ = {-7};
    form->PendingSoundWord = "cup";
    for (int i = 0; i < 50; ++i) form->OnTimer();
    // Tries after 0, 1, 3, 7, 15 and then every 25 skipped ticks.
    QVERIFY(sounds_.size() >= 4);
    // With those gaps the tries fall on ticks 1, 3, 7, 15 and 31, and the next would be tick 57.
    // Five calls fit into 50 ticks, and the two bounds leave room around that number.
    QVERIFY(sounds_.size() <= 7);
    // Another word is tried at once.
    const size_t before = sounds_.size();
    // A different word does not inherit the pause built up by "cup": it is tried at the very next
    // tick.
    form->PendingSoundWord = "friend";
    form->OnTimer();
    QCOMPARE(sounds_.size(), before + 1);
    QCOMPARE(sounds_.back().word, std::string("friend"));
  }

  void pressingACellShowsTheTipAndQueuesTheSound() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    QWidget* viewport = form->ZephDataStringsGrid->viewport();
    const QRect cell = form->ZephDataStringsGrid->CellRect(0, 1);
    // Column 0 shows the native word, so the tip gives the foreign word and its transcription. The
    // press itself plays nothing; it leaves the word for the timer.
    QTest::mousePress(viewport, Qt::LeftButton, {}, cell.center());
    QVERIFY(form->TipsShown);
    QVERIFY(form->TipsWindow->isVisible());
    QCOMPARE(form->TipsWindow->Mode(), uint8_t(1));
    QCOMPARE(form->TipsWindow->Line1(), std::string("a mother"));
    QCOMPARE(form->TipsWindow->Line2(), std::string("'mVD@"));
    QCOMPARE(form->PendingSoundWord, std::string("a mother"));
    QVERIFY(form->TipsWindow->y() > form->ZephDataStringsGrid->mapTo(form.get(), QPoint(0, 0)).y());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell.center());
    // The tip lasts as long as the button is held.
    QVERIFY(!form->TipsShown);
    QVERIFY(!form->TipsWindow->isVisible());

    // The foreign column: the native word, output tip.
    const QRect other = form->ZephDataStringsGrid->CellRect(1, 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, other.center());
    // In the other column the tip gives the native word, but the word queued for playing is still
    // the foreign one, as the tick below shows.
    QCOMPARE(form->TipsWindow->Mode(), uint8_t(0));
    QCOMPARE(form->TipsWindow->Line1(), U("отец"));
    QCOMPARE(form->ShownSample, 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, other.center());

    // The timer plays the pending word once.
    sounds_.clear();
    form->OnTimer();
    form->OnTimer();
    // The runner answers 0 by default, so the first tick marks the word as played and the second
    // finds nothing to do.
    QCOMPARE(sounds_.size(), size_t(1));
    QCOMPARE(sounds_[0].word, std::string("father"));

    // The same cell again plays again.
    QTest::mousePress(viewport, Qt::LeftButton, {}, other.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, other.center());
    // A new press makes the word due again even though it was the last one played. Dragging back
    // onto a cell does not, as the next test shows.
    form->OnTimer();
    QCOMPARE(sounds_.size(), size_t(2));
  }

  void draggingBackPlaysAWordAgainOnlyAfterAnother() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    QWidget* viewport = form->ZephDataStringsGrid->viewport();
    const QPoint first = form->ZephDataStringsGrid->CellRect(1, 1).center();
    const QPoint second = form->ZephDataStringsGrid->CellRect(1, 2).center();
    sounds_.clear();
    QTest::mousePress(viewport, Qt::LeftButton, {}, first);
    form->OnTimer();
    QTest::mouseMove(viewport, second);
    QCOMPARE(form->TipsWindow->Line1(), U("отец"));
    // The pending word is mother again, the same as the last one played, so the tick is silent.
    // Once father has been played in between, the same move plays mother: three sounds in all.
    QTest::mouseMove(viewport, first);  // no tick in between: nothing to play
    form->OnTimer();
    QCOMPARE(sounds_.size(), size_t(1));
    QTest::mouseMove(viewport, second);
    form->OnTimer();
    QTest::mouseMove(viewport, first);
    form->OnTimer();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, first);
    QCOMPARE(sounds_.size(), size_t(3));
    QCOMPARE(sounds_[1].word, std::string("father"));
    QCOMPARE(sounds_[2].word, std::string("mother"));
  }

  void aColumnWithoutTipFlagsShowsNothing() {
    // Set before the form starts. There is no preferences file in this test, so start-up does not
    // replace the value. Without input tips, a press in column 0 neither shows a tip nor queues a
    // sound.
    Preferances.InputTips = 0;
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    const QRect cell = form->ZephDataStringsGrid->CellRect(0, 1);
    QTest::mousePress(form->ZephDataStringsGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!form->TipsWindow->isVisible());
    QVERIFY(form->PendingSoundWord.empty());
    QTest::mouseRelease(form->ZephDataStringsGrid->viewport(), Qt::LeftButton, {}, cell.center());
  }

  void theRightButtonPlaysAtOnceOnlyWithItsFlag() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    const QRect cell = form->ZephDataStringsGrid->CellRect(1, 2);
    Preferances.SoundFlags = 1;
    sounds_.clear();
    // With SoundFlags at 1 the right button does nothing, and even the current row stays where it
    // was.
    form->TransListMouseDown(Qt::RightButton, cell.center().x(), cell.center().y());
    QVERIFY(sounds_.empty());
    QCOMPARE(form->ZephDataStringsGrid->Row(), 1);

    Preferances.SoundFlags = 2;
    // With the value 2 the same press selects the cell and plays at once, waiting for the end of
    // the sound. Nothing stays pending, so the timer does not play the word a second time.
    form->TransListMouseDown(Qt::RightButton, cell.center().x(), cell.center().y());
    QCOMPARE(sounds_.size(), size_t(1));
    QCOMPARE(sounds_[0].word, std::string("father"));
    QVERIFY(sounds_[0].wait);
    QCOMPARE(form->ZephDataStringsGrid->Row(), 2);
    QCOMPARE(form->ZephDataStringsGrid->Col(), 1);
    QCOMPARE(form->ShownSample, 1);
    QVERIFY(form->PendingSoundWord.empty());
  }

  // ---- scrolling, view modes, find

  void scrollCodesMoveTheTopRow() {
    TDictTopicsList d;
    TDictNode* sub = d.AddNode("T")->Groups()->AddNode("G")->SubGroups()->AddNode("S");
    for (int i = 0; i < 40; ++i)
      sub->Words()->AddWord(testutil::MakeWord("w" + std::to_string(i), "t", "", "", "0"));
    QVERIFY(SaveDictionaryFile(dict_, d));
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "S"));
    TZephStringsGrid* grid = form->ZephDataStringsGrid;
    // The number of visible rows depends on the window and the font, so the expected positions are
    // written in terms of it.
    const int v = grid->VisibleRowCount();
    const int r = grid->RowCount();
    QCOMPARE(r, 41);
    QVERIFY(form->GridScrollBar->isEnabled());
    // The last top row that still fills the grid. With 41 rows and 10 of them visible it is 31.
    QCOMPARE(form->GridScrollBar->maximum(), r - v);
    QCOMPARE(form->GridScrollBar->pageStep(), v);
    // Each step starts from the top row the step before has left, so the order of the table
    // matters. The position counts for scPosition; scTrack is given one and must ignore it.
    struct Step { TScrollCode code; int position; int top; };
    // With v = 10 the top row goes 1, 2, 12, 2, 1, 31, 31, 1, 1, 30, 30, 31. Row 0 is the fixed
    // heading, so the top is never below 1, and it stops at r - v. Position 30 is within this
    // range while v is at most 11.
    const std::vector<Step> steps = {
        {scLineUp, 0, 1},        {scLineDown, 0, 2},      {scPageDown, 0, 2 + v}, {scPageUp, 0, 2},
        {scPageUp, 0, 1},        {scBottom, 0, r - v},    {scLineDown, 0, r - v}, {scTop, 0, 1},
        {scPosition, 0, 1},      {scPosition, 30, 30},    {scTrack, 5, 30},       {scPageDown, 0, r - v},
    };
    for (const Step& s : steps) {
      form->GridScrollBarScroll(s.code, s.position);
      QCOMPARE(grid->TopRow(), s.top);
    }
  }

  void invertingSwapsTheColumnsAndBack() {
    auto form = FormWithDictionary();
    form->NavigatorTreeView->setCurrentItem(FindItem(form->NavigatorTreeView, "Родные"));
    // Moves away from the first word, so that the return to row 1 after inverting can be seen.
    form->ZephDataStringsGrid->SetRow(2);
    QCOMPARE(form->ShownSample, 1);
    form->InvertDictionItem->trigger();
    QCOMPARE(form->ZephDataStringsGrid->Row(), 1);
    QCOMPARE(form->ShownSample, 0);
    QVERIFY(form->InvertDictionItem->isChecked());
    // The columns are described by globals: the native word moves to column 1, and its heading and
    // input font column move with it.
    QCOMPARE(KeyCol, 1);
    QCOMPARE(TransCol, 0);
    QCOMPARE(InputFontCol, 1);
    QCOMPARE(Cell(*form, 1, 1), QStringLiteral("мать"));
    QCOMPARE(Cell(*form, 0, 1), QStringLiteral("a mother"));
    QCOMPARE(Cell(*form, 1, 0), QStringLiteral("Русский"));
    // Called directly, without the action. The handler has to correct the check mark itself, and a
    // second inversion brings back the first state.
    form->OnInvertDiction();
    QVERIFY(!form->InvertDictionItem->isChecked());
    QCOMPARE(KeyCol, 0);
    QCOMPARE(InputFontCol, 0);
    QCOMPARE(Cell(*form, 0, 1), QStringLiteral("мать"));
  }

  void viewModesAreOneRadioGroup() {
    auto form = FormWithDictionary();
    form->OnlyNativeItem->trigger();
    QCOMPARE(form->ViewMode, uint8_t(2));
    QVERIFY(!form->BothColumnsItem->isChecked());
    form->OnlyForeignItem->trigger();
    QCOMPARE(form->ViewMode, uint8_t(1));
    QVERIFY(!form->OnlyNativeItem->isChecked());
    // The mode follows from the item passed in, so a direct call works like a click: 0 is both
    // columns, 1 foreign only and 2 native only.
    form->OnChangeViewMode(form->BothColumnsItem);
    QCOMPARE(form->ViewMode, uint8_t(0));
    QVERIFY(form->BothColumnsItem->isChecked());
  }

  void findSelectsTheResultsNode() {
    auto form = FormWithDictionary();
    int finds = 0;
    // Takes the place of the find dialog: it fills the global FindOptions and returns true, as if
    // the user had confirmed. Start-up does not use this runner, so it can be replaced on a
    // running form.
    form->Runners.DictFind = [&finds](QWidget*) {
      ++finds;
      FindOptions.Text = "cup";
      FindOptions.Origin = 0;
      return true;
    };
    form->OnDictFindMenuItem();
    QCOMPARE(finds, 1);
    QVERIFY(boxes_.empty());
    QCOMPARE(form->NavigatorTreeView->currentItem()->text(0), QStringLiteral("Посуда"));
    QCOMPARE(Cell(*form, 0, 1), QStringLiteral("чашка"));
    // Only one result: find next says so and keeps the index.
    form->OnDictFindNextMenuItem();
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Слово или фраза в словаре не найденo.")});
    QCOMPARE(boxes_[0].kind, messages::Kind::Info);
    QCOMPARE(boxes_[0].caption, QStringLiteral("Информация"));
    // After the last result the index stays on it and does not move past the end.
    QCOMPARE(Finder->Current, 0);
  }

  void findNextStepsThroughTheResults() {
    auto form = FormWithDictionary();
    form->Runners.DictFind = [](QWidget*) {
      FindOptions.Text = "f";
      FindOptions.Origin = 0;
      // Parts of words must count, or the single letter "f" would match neither "father (dad)" nor
      // "friend". The results come in dictionary order, Родные before Друзья1.
      FindOptions.WholeWord = 0;
      return true;
    };
    form->OnDictFindMenuItem();
    QCOMPARE(Finder->Count(), 2);  // father, friend
    QCOMPARE(form->NavigatorTreeView->currentItem()->text(0), QStringLiteral("Родные"));
    form->OnDictFindNextMenuItem();
    QCOMPARE(Finder->Current, 1);
    QCOMPARE(form->NavigatorTreeView->currentItem()->text(0), QStringLiteral("Друзья1"));
    QVERIFY(boxes_.empty());
  }

  void findWithoutAResultSaysSo() {
    auto form = FormWithDictionary();
    form->Runners.DictFind = [](QWidget*) {
      FindOptions.Text = "zebra";
      return true;
    };
    // Kept as a pointer to check that a search without a result leaves the selection on the same
    // node.
    QTreeWidgetItem* before = form->NavigatorTreeView->currentItem();
    form->OnDictFindMenuItem();
    QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Слово или фраза в словаре не найденo.")});
    QCOMPARE(form->NavigatorTreeView->currentItem(), before);
    // The last letter is a Latin "o".
    QCOMPARE(boxes_[0].text.at(boxes_[0].text.size() - 2), QChar('o'));
  }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "mainform_qtest.moc"
