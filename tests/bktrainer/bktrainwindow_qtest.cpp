/*
 * Tests the background trainer's window, its settings dialog and its about box against real files
 * in the test's own program folder. A fake player stands in for sound and records what would have
 * been heard, and responders answer the prompts, so nothing waits for a user. Most tests build a
 * window, which loads the list named in the ini file, and then call SetTimerData directly instead
 * of waiting for the timer. The init step restores settings and ini file before each test, so the
 * tests do not depend on their order.
 */
#include "bktrainwindow.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "aboutbox.h"
#include "bksettings.h"
#include "help.h"
#include "qtestutil.h"
#include "cp1251.h"
#include "fileprompts.h"
#include "folders.h"
#include "inifile.h"
#include "mediaplayer.h"
#include "messages.h"
#include "spinedit.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// Records what it was asked to play: the content of the copy (each test sound
// holds its own word as its bytes).
class TFakePlayer : public TMediaPlayer {
 public:
  std::vector<std::string> played;
  // Called from inside Play, which lets a test click or close something while a sound is still
  // playing.
  std::function<void()> duringPlay;
  TMPModes Mode() override { return TMPModes::mpStopped; }
  void Close() override {}
  void SetFileName(const std::string& path) override { file_ = path; }
  void SetWait(bool) override {}
  bool Open() override { return true; }
  bool Play() override {
    std::vector<uint8_t> b;
    // Reads the file at play time, so `played` shows which sound was really behind the name that
    // was set.
    ReadWholeFile(file_, b);
    played.emplace_back(b.begin(), b.end());
    if (duringPlay) duringPlay();
    return true;
  }

 private:
  std::string file_;
};

// Builds a list file in memory: the record count as a 32-bit number, then four strings per record
// in code page 1251. Their order is word, transcription, translation, sample.
testutil::Bytes ListImage(const std::vector<std::array<std::string, 4>>& records) {
  testutil::Image img;
  img.i32(static_cast<int32_t>(records.size()));
  for (const auto& r : records)
    for (const std::string& f : r) img.sstr(cp1251::FromUtf8(f), 255);
  return img.bytes();
}

std::string Ini() { return ProgramFolder() + "Zarnok.ini"; }

}  // namespace

class BKTrainWindowTest : public QObject {
  Q_OBJECT
 private:
  std::string list_;

 private slots:
  void initTestCase() {
    // Answers every message with 1, so that no message box can block the run.
    messages::setResponder([](const messages::Request&) { return 1; });
    // This test runs from a folder of its own: it is the program folder.
    fs::create_directories(ProgramFolder() + "SOUND");
    // Each file contains its own name as text. There is none for "be able": its sound is able.wav,
    // and the tick test expects "able".
    for (const char* w : {"go", "able", "cat"}) testutil::WriteFile(ProgramFolder() + "SOUND/" + w + ".wav", std::string_view(w));
    list_ = ProgramFolder() + "Verbs.lst";
    testutil::WriteFile(list_, ListImage({{"go", "g@U", "идти", "/eng/I %go% home"},
                                          {"be able", "bi: 'eIbl", "мочь", ""},
                                          {"cat", "k{t", "кошка", ""}}));
  }

  // QtTest calls this before every test function. The ini file is made anew with just the list's
  // name, so each window starts with the three records unless the test changes the entry first.
  void init() {
    ResetBKSettings();
    fs::remove(Ini());
    IniFile(Ini()).WriteString("background", "filename", list_);
  }

  // Checks the window's corner for several panel positions. With the frame and a bottom panel, x
  // is 1920 - 4 - 306 = 1610 and y is 1050 - 33 - 4 - 228 = 785; the 33 is the gap kept free below
  // the frame.
  void placementByTheAvailableAreaAndTheFrame() {
    struct Case {
      const char* desktop;
      QRect available;
      QMargins frame;
      QPoint client;
    };
    const QSize client(306, 228);
    const QMargins noFrame, frame(4, 22, 4, 4);
    const QList<Case> cases = {
        {"no panel, no frame", QRect(0, 0, 1920, 1080), noFrame, QPoint(1614, 819)},
        {"panel at the bottom", QRect(0, 0, 1920, 1050), frame, QPoint(1920 - 4 - 306, 1050 - 33 - 4 - 228)},
        {"panel at the right side", QRect(0, 0, 1880, 1080), frame, QPoint(1880 - 4 - 306, 1080 - 33 - 4 - 228)},
        {"panel at the left side", QRect(40, 0, 1880, 1080), frame, QPoint(1920 - 4 - 306, 1080 - 33 - 4 - 228)},
        {"panel at the top", QRect(0, 30, 1920, 1050), frame, QPoint(1920 - 4 - 306, 1080 - 33 - 4 - 228)},
    };
    for (const Case& c : cases) {
      const QPoint at = BKWindowPlacement(c.available, client, c.frame, 33);
      QVERIFY2(at == c.client, c.desktop);
      // The whole frame stays inside the available area.
      const QRect framed = QRect(at, client).marginsAdded(c.frame);
      QVERIFY2(c.available.contains(framed), c.desktop);
      // right() and bottom() of a QRect name the last pixel inside, on both sides of the
      // comparison, so the two agree without a correction of one.
      QCOMPARE(framed.right(), c.available.right());
      QCOMPARE(framed.bottom(), c.available.bottom() - 33);
    }
  }

  void brivelsOwnIniWritesAreSilent() {
    int reported = 0;
    IniFile::SetWriteErrorHandler([&](const std::filesystem::path&) { ++reported; });
    fs::remove(Ini());
    // A directory with the ini file's name makes every read and write fail, whatever rights the
    // test runs with.
    fs::create_directory(Ini());  // in the way: nothing can be read or written there
    {
      // The block destroys the window before the count is checked, so writes made by its
      // destructor would be noticed too.
      TFakePlayer player;
      TBKTrainWindow w(&player, [](int32_t) { return 0; });
      w.close();
    }
    fs::remove(Ini());
    QCOMPARE(reported, 0);
    // The handler itself still works for everyone else.
    fs::create_directory(Ini());
    IniFile(Ini()).WriteString("Dictionary", "Active", "x");
    fs::remove(Ini());
    QCOMPARE(reported, 1);
    // The handler refers to the local counter and must be gone before this function returns.
    IniFile::SetWriteErrorHandler(nullptr);
  }

  void theOpenPromptStartsAtTheNativePath() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    const std::string cyrillic = ProgramFolder() + "Уроки/Глаголы.lst";
    w.FileName = cyrillic;
    // The request is copied out because it is examined only after the prompt has returned.
    prompts::Request asked{};
    prompts::setResponder([&](const prompts::Request& r) {
      asked = r;
      // An empty answer means cancelled, which is why FileName must be unchanged at the end.
      return QString();
    });
    w.OnOpenLesson();
    prompts::setResponder(nullptr);
    QCOMPARE(asked.initial, QString::fromUtf8(cyrillic.c_str()));
    QCOMPARE(asked.defaultExt, QStringLiteral("lst"));
    QCOMPARE(asked.filter, QStringLiteral("Файлы для тренинга (*.lst)|*.lst"));
    QCOMPARE(w.FileName, cyrillic);
  }

  // A valid list with no records and a file that is no list at all must both be refused, leaving
  // the three records and the old name in place.
  void aFileWithoutRecordsKeepsTheShownList() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    const std::string empty = ProgramFolder() + "empty.lst";
    const std::string garbage = ProgramFolder() + "garbage.lst";
    testutil::WriteFile(empty, ListImage({}));
    testutil::WriteFile(garbage, std::string_view("not a list"));
    for (const std::string& chosen : {empty, garbage}) {
      prompts::setResponder([&](const prompts::Request&) { return QString::fromStdString(chosen); });
      w.OnOpenLesson();
      QCOMPARE(w.List.Count(), 3);
      QCOMPARE(w.FileName, list_);
    }
    prompts::setResponder(nullptr);
    w.close();
    // Closing saves the name, so this shows that neither refused file reached the ini file.
    QCOMPARE(IniFile(Ini()).ReadString("background", "filename", ""), list_);
  }

  void f1OpensTheHelpOfTheWindowAndOfTheSettings() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    QVERIFY(testutil::ShowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    QVERIFY(Help::window() != nullptr);
    QVERIFY(Help::window()->source().toString().endsWith(QStringLiteral("brivel/2.html")));
    // Removing the window each time makes the next check prove that the following key or click
    // opened one itself.
    delete Help::window();
    // The help tool button keeps opening the window's page.
    w.HelpToolButton->click();
    QVERIFY(Help::window() != nullptr);
    QVERIFY(Help::window()->source().toString().endsWith(QStringLiteral("brivel/2.html")));
    delete Help::window();
    TPreferancesDialog d(&w);
    QVERIFY(testutil::ShowActive(&d));
    QTest::keyClick(&d, Qt::Key_F1);
    QVERIFY(Help::window() != nullptr);
    // The settings dialog has a help page of its own, 3 instead of the main window's 2.
    QVERIFY(Help::window()->source().toString().endsWith(QStringLiteral("brivel/3.html")));
    delete Help::window();
    w.close();
  }

  void menuAndToolBarOfferNoContextMenuAndNoStraySeparator() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    QVERIFY(testutil::ShowActive(&w));
    QToolBar* bar = w.findChild<QToolBar*>();
    QVERIFY(bar);
    for (QWidget* target : {static_cast<QWidget*>(bar), static_cast<QWidget*>(w.menuBar())}) {
      // A point 3 pixels from the right end, away from the buttons at the left.
      const QPoint at(target->width() - 3, target->height() / 2);
      // A menu would run its own loop: close it from there and remember it.
      bool popped = false;
      QTimer::singleShot(50, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
          popped = true;
          menu->close();
        }
      });
      QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &e);
      // Waits longer than the 50 ms timer, so its callback has run, and can no longer touch
      // `popped`, before the variable is read and goes out of scope.
      QTest::qWait(100);
      QVERIFY(!popped);
    }
    QVERIFY(bar->isVisible());
    QMenu* file = w.menuBar()->actions().at(0)->menu();
    QStringList items;
    // Separators are written as "-", so one left over anywhere in the menu would make the
    // comparison fail.
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Открыть...", "Предпочтения...", "Скрыть окно", "Выход"}));
    w.close();
  }

  void theAboutBoxHasAFixedSize() {
    TAboutBox box(nullptr);
    // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(box.width() >= 426 && box.height() >= 299);
  }

  // The timer starts at 100 ms and takes the configured 1500 ms with the first tick. Four ticks
  // over three records show that the list starts again at "go" after the last one.
  void ticksShowTheListInOrderAndPlayEachWord() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    QCOMPARE(w.List.Count(), 3);
    QCOMPARE(w.Timer->interval(), 100);
    QVERIFY(w.Timer->isActive());
    for (int i = 0; i < 4; ++i) w.SetTimerData();
    QCOMPARE(w.Timer->interval(), 1500);  // the first tick adopts the setting
    QVERIFY(w.Timer->isActive());
    QCOMPARE(player.played, (std::vector<std::string>{"go", "able", "cat", "go"}));
  }

  // A tick sets the timer going again after its sound, so a suspension clicked during that sound
  // could be lost. Neither this tick nor a further one may restart the timer; only clearing the
  // box does.
  void suspendedDuringASoundKeepsTheTimerOff() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    player.duringPlay = [&] { w.SuspendChkBox->click(); };
    w.SetTimerData();
    QVERIFY(w.SuspendChkBox->isChecked());
    QVERIFY(!w.Timer->isActive());
    player.duringPlay = nullptr;
    w.SetTimerData();
    QVERIFY(!w.Timer->isActive());
    w.SuspendChkBox->click();
    QVERIFY(w.Timer->isActive());
  }

  void anEmptyListShowsNothingAndPlaysNothing() {
    // Must come before the window is built, because the list is loaded during construction.
    IniFile(Ini()).WriteString("background", "filename", "");
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    w.SetTimerData();
    QVERIFY(player.played.empty());
    QVERIFY(w.RichEdit->toPlainText().trimmed().isEmpty());
  }

  // ShowDataParts is a sum of bits: 1 the word, 2 the transcription, 4 the translation, 8 the
  // sample. So 6 gives the two middle lines and 15 all four. "*" marks the transcription line,
  // whose text is not compared literally.
  void showTrainingDataLinesAndFormats() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    TTrainingRecord rec{};
    rec.Source = "go";
    rec.Phonetic = "g@U";
    rec.Translate = cp1251::FromUtf8("идти");
    rec.Sample = "/eng/I %go% home";

    struct Case { uint8_t parts; QStringList lines; };
    const QList<Case> cases = {
        {15, {"go ", "*", "идти ", "I go home"}},
        {0, {}},
        {1, {"go "}},
        {6, {"*", "идти "}},
        {8, {"I go home"}},
    };
    for (const Case& c : cases) {
      ShowDataParts = c.parts;
      w.ShowTrainingData(rec);
      QStringList got;
      for (QTextBlock b = w.RichEdit->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().trimmed().isEmpty()) got << b.text();
      // A failed QCOMPARE leaves the function, so the loop below never indexes beyond the expected
      // lines.
      QCOMPARE(got.size(), c.lines.size());
      for (int i = 0; i < got.size(); ++i)
        if (c.lines[i] != "*") QCOMPARE(got[i], c.lines[i]);
      if (c.parts == 15) {
        const QTextCharFormat source = w.RichEdit->document()->begin().begin().fragment().charFormat();
        QCOMPARE(source.foreground().color(), QColor(0, 128, 0));
        QVERIFY(source.font().bold());
        const QTextCharFormat phon = w.RichEdit->document()->begin().next().begin().fragment().charFormat();
        QCOMPARE(phon.foreground().color(), QColor(128, 0, 128));
        QVERIFY(!phon.font().bold());
        // Accepts either the phonetic character for the schwa or the plain "@" of the stored
        // transcription.
        QVERIFY(got[1].contains(QChar(0x0259)) || got[1].contains(QLatin1Char('@')));
      }
    }
  }

  void settingsDialogByClicks() {
    {
      TPreferancesDialog d(nullptr);
      QVERIFY(!d.RandomizeDataChkBox->isChecked());
      QVERIFY(d.ShowKeyWordChkBox->isChecked() && d.ShowSampleChkBox->isChecked());
      QCOMPARE(d.FriqwencySpinEdit->Value(), 1500);
      d.ShowPhoneticChkBox->click();
      d.ShowSampleChkBox->click();
      d.RandomizeDataChkBox->click();
      d.findChild<QPushButton*>("OkBitBtn")->click();
      // Clearing transcription (2) and sample (8) from the full 15 leaves 1 + 4 = 5.
      QCOMPARE(int(ShowDataParts), 5);
      QVERIFY(RandomizeData);
    }
    {
      TPreferancesDialog d(nullptr);
      d.ShowKeyWordChkBox->click();
      d.findChild<QPushButton*>("CancelBtn")->click();
      // The box for the word was cleared, but Cancel discards that and the 5 of the first dialog
      // remains.
      QCOMPARE(int(ShowDataParts), 5);
    }
    // Typed text and the interval it must lead to: 20000 is cut to 10000, 500 is raised to 1000,
    // and 2500 lies within the range and is taken as it is.
    const QList<QPair<QString, int>> typed = {{"20000", 10000}, {"500", 1000}, {"abc", 1000}, {"2500", 2500}};
    for (const auto& t : typed) {
      TPreferancesDialog d(nullptr);
      QLineEdit* edit = d.FriqwencySpinEdit->findChild<QLineEdit*>();
      // Selecting everything first makes the typed keys replace the old number instead of being
      // added to it.
      edit->selectAll();
      QTest::keyClicks(edit, t.first);
      d.findChild<QPushButton*>("OkBitBtn")->click();
      QCOMPARE(FrameInterval, t.second);
    }
  }

  // The ini file is shared with another program. Closing must write this window's own key into the
  // file as it is by then, not put back a copy read at the start, or the other program's entry
  // would be lost.
  void filenameSurvivesExitAndKeepsOtherKeys() {
    {
      TFakePlayer player;
      TBKTrainWindow w(&player, [](int32_t) { return 0; });
      // Another program writes after Brivel started.
      IniFile(Ini()).WriteString("Dictionary", "Active", "base.tdd");
      w.close();
    }
    QCOMPARE(IniFile(Ini()).ReadString("background", "filename", ""), list_);
    QCOMPARE(IniFile(Ini()).ReadString("Dictionary", "Active", ""), std::string("base.tdd"));
  }

  void openingAnUnreadableListKeepsTheShownOne() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    prompts::setResponder([](const prompts::Request&) { return QStringLiteral("/no/such/list.lst"); });
    w.OnOpenLesson();
    QCOMPARE(w.List.Count(), 3);
    QCOMPARE(w.FileName, list_);
    const std::string other = ProgramFolder() + "other.lst";
    testutil::WriteFile(other, ListImage({{"cat", "k{t", "кошка", ""}}));
    prompts::setResponder([&](const prompts::Request&) { return QString::fromStdString(other); });
    // After the refused file, a readable one must replace both list and name, so the first half
    // cannot pass merely because opening never works.
    w.OnOpenLesson();
    QCOMPARE(w.List.Count(), 1);
    QCOMPARE(w.FileName, other);
    prompts::setResponder(nullptr);
  }

  // Closing from inside Play would take the window away under a tick that is still running. The
  // close is therefore put off: the window stays visible during the sound and is hidden, with its
  // timer stopped, once SetTimerData returns.
  void aCloseDuringASoundWaitsForTheTick() {
    TFakePlayer player;
    auto* w = new TBKTrainWindow(&player, [](int32_t) { return 0; });
    w->show();
    bool closedDuring = false;
    player.duringPlay = [&] {
      w->close();
      closedDuring = !w->isVisible();
    };
    w->SetTimerData();
    QVERIFY(!closedDuring);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->Timer->isActive());
    delete w;
  }
};

// Supplies main with an application object. The class with Q_OBJECT is declared in a .cpp file, so
// its generated moc code has to be included after it.
QTEST_MAIN(BKTrainWindowTest)
#include "bktrainwindow_qtest.moc"
