/*
 * Drives the background training window and its settings dialog with a fake media player and real
 * files in the program folder. The sounds and the word list are written once, while the settings
 * and the ini file are put back before each test, because the window picks up its list name from
 * the ini file as it is built. Tests call SetTimerData by hand instead of waiting for the timer,
 * then look at the widgets, the timer and what the player recorded. ShowDataParts, RandomizeData
 * and FrameInterval are globals that the dialog changes, so a test that leaves them altered relies
 * on the next reset.
 */
#include "bktrainwindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "bksettings.h"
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
  // Runs inside Play, after the sound is recorded, so a test can act on the window while a tick is
  // still in progress.
  std::function<void()> duringPlay;
  TMPModes Mode() override { return TMPModes::mpStopped; }
  void Close() override {}
  void SetFileName(const std::string& path) override { file_ = path; }
  void SetWait(bool) override {}
  bool Open() override { return true; }
  bool Play() override {
    std::vector<uint8_t> b;
    ReadWholeFile(file_, b);
    played.emplace_back(b.begin(), b.end());
    if (duringPlay) duringPlay();
    return true;
  }

 private:
  std::string file_;
};

// Builds a list file in memory: the record count comes first, then the four strings of each record
// in order. The texts are UTF-8 in this source and go into the file as cp1251.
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
    // Messages are answered by code with 1, so no test waits for a user.
    messages::setResponder([](const messages::Request&) { return 1; });
    // This test runs from a folder of its own: it is the program folder.
    fs::create_directories(ProgramFolder() + "SOUND");
    // There is no "be able.wav": the tick test expects the record "be able" to play "able".
    for (const char* w : {"go", "able", "cat"}) testutil::WriteFile(ProgramFolder() + "SOUND/" + w + ".wav", std::string_view(w));
    list_ = ProgramFolder() + "Verbs.lst";
    testutil::WriteFile(list_, ListImage({{"go", "g@U", "идти", "/eng/I %go% home"},
                                          {"be able", "bi: 'eIbl", "мочь", ""},
                                          {"cat", "k{t", "кошка", ""}}));
  }

  // Removing the ini file first drops keys left by an earlier test, such as Dictionary/Active. The
  // list name must be written before a test builds its window.
  void init() {
    ResetBKSettings();
    fs::remove(Ini());
    IniFile(Ini()).WriteString("background", "filename", list_);
  }

  void placementOnAFullHdScreen() {
    // The window sits in the bottom right corner above a strip 33 high: 1920 - 306 = 1614 and 1080
    // - 228 - 33 = 819.
    QCOMPARE(BKWindowPlacement(QSize(1920, 1080), QSize(306, 228), 33), QPoint(1614, 819));
  }

  void ticksShowTheListInOrderAndPlayEachWord() {
    // Declared before the window, so it is destroyed after the window that was given its address.
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    QCOMPARE(w.List.Count(), 3);
    QCOMPARE(w.Timer->interval(), 100);
    QVERIFY(w.Timer->isActive());
    // Four ticks over three records: the fourth wraps round to "go".
    for (int i = 0; i < 4; ++i) w.SetTimerData();
    QCOMPARE(w.Timer->interval(), 1500);  // the first tick adopts the setting
    QVERIFY(w.Timer->isActive());
    QCOMPARE(player.played, (std::vector<std::string>{"go", "able", "cat", "go"}));
  }

  void suspendedDuringASoundKeepsTheTimerOff() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    // The click arrives in the middle of the tick. A tick that restarted the timer after its sound
    // without looking at the check box would fail the check below.
    player.duringPlay = [&] { w.SuspendChkBox->click(); };
    w.SetTimerData();
    QVERIFY(w.SuspendChkBox->isChecked());
    QVERIFY(!w.Timer->isActive());
    player.duringPlay = nullptr;
    // A tick made by hand while suspended must not start the timer either; only the second click
    // on the box does.
    w.SetTimerData();
    QVERIFY(!w.Timer->isActive());
    w.SuspendChkBox->click();
    QVERIFY(w.Timer->isActive());
  }

  void anEmptyListShowsNothingAndPlaysNothing() {
    // Has to come before the window is built, since the constructor already loads the list.
    IniFile(Ini()).WriteString("background", "filename", "");
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    w.SetTimerData();
    QVERIFY(player.played.empty());
    QVERIFY(w.RichEdit->toPlainText().trimmed().isEmpty());
  }

  void showTrainingDataLinesAndFormats() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    TTrainingRecord rec{};
    rec.Source = "go";
    rec.Phonetic = "g@U";
    rec.Translate = cp1251::FromUtf8("идти");
    rec.Sample = "/eng/I %go% home";

    // parts is a bit mask: 1 the source word, 2 the phonetics, 4 the translation, 8 the sample. So
    // 6 = 2 + 4 gives the phonetics and the translation. The line "*" accepts whatever text stands
    // there.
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
      // Blank blocks are skipped, so only lines with text count.
      for (QTextBlock b = w.RichEdit->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().trimmed().isEmpty()) got << b.text();
      // The counts are compared first, because the loop below indexes both lists with the same i.
      QCOMPARE(got.size(), c.lines.size());
      for (int i = 0; i < got.size(); ++i)
        if (c.lines[i] != "*") QCOMPARE(got[i], c.lines[i]);
      if (c.parts == 15) {
        // With all four parts shown the first block is the source word and the second the
        // phonetics, so the formats can be read by position.
        const QTextCharFormat source = w.RichEdit->document()->begin().begin().fragment().charFormat();
        QCOMPARE(source.foreground().color(), QColor(0, 128, 0));
        QVERIFY(source.font().bold());
        const QTextCharFormat phon = w.RichEdit->document()->begin().next().begin().fragment().charFormat();
        QCOMPARE(phon.foreground().color(), QColor(128, 0, 128));
        QVERIFY(!phon.font().bold());
        QVERIFY(got[1].contains(QChar(0x0259)) || got[1].contains(QLatin1Char('@')));
      }
    }
  }

  void settingsDialogByClicks() {
    {
      // Each dialog lives in a block of its own, so the next one is built from the settings that
      // the previous one left.
      TPreferancesDialog d(nullptr);
      QVERIFY(!d.RandomizeDataChkBox->isChecked());
      QVERIFY(d.ShowKeyWordChkBox->isChecked() && d.ShowSampleChkBox->isChecked());
      QCOMPARE(d.FriqwencySpinEdit->Value(), 1500);
      d.ShowPhoneticChkBox->click();
      d.ShowSampleChkBox->click();
      d.RandomizeDataChkBox->click();
      d.findChild<QPushButton*>("OkBitBtn")->click();
      // All four parts make 15; taking out the phonetics (2) and the sample (8) leaves 5.
      QCOMPARE(int(ShowDataParts), 5);
      QVERIFY(RandomizeData);
    }
    {
      TPreferancesDialog d(nullptr);
      d.ShowKeyWordChkBox->click();
      d.findChild<QPushButton*>("CancelBtn")->click();
      // Accepting would have taken out the source word and left 4; Cancel keeps 5.
      QCOMPARE(int(ShowDataParts), 5);
    }
    // Values are held between 1000 and 10000, so 20000 becomes 10000 and 500 becomes 1000. Text
    // that is no number gives 1000, which is also what the case before it left.
    const QList<QPair<QString, int>> typed = {{"20000", 10000}, {"500", 1000}, {"abc", 1000}, {"2500", 2500}};
    for (const auto& t : typed) {
      TPreferancesDialog d(nullptr);
      QLineEdit* edit = d.FriqwencySpinEdit->findChild<QLineEdit*>();
      // Without the selection the typed digits would be added to the number already shown.
      edit->selectAll();
      QTest::keyClicks(edit, t.first);
      d.findChild<QPushButton*>("OkBitBtn")->click();
      QCOMPARE(FrameInterval, t.second);
    }
  }

  void filenameSurvivesExitAndKeepsOtherKeys() {
    {
      TFakePlayer player;
      TBKTrainWindow w(&player, [](int32_t) { return 0; });
      // Another program writes after Brivel started.
      IniFile(Ini()).WriteString("Dictionary", "Active", "base.tdd");
      // Closing must not write back an ini content read at the start, or the key written just
      // above would be lost.
      w.close();
    }
    QCOMPARE(IniFile(Ini()).ReadString("background", "filename", ""), list_);
    QCOMPARE(IniFile(Ini()).ReadString("Dictionary", "Active", ""), std::string("base.tdd"));
  }

  void openingAnUnreadableListKeepsTheShownOne() {
    TFakePlayer player;
    TBKTrainWindow w(&player, [](int32_t) { return 0; });
    // The chosen path does not exist, so both the list and its file name must stay as they were.
    prompts::setResponder([](const prompts::Request&) { return QStringLiteral("/no/such/list.lst"); });
    w.OnOpenLesson();
    QCOMPARE(w.List.Count(), 3);
    QCOMPARE(w.FileName, list_);
    const std::string other = ProgramFolder() + "other.lst";
    testutil::WriteFile(other, ListImage({{"cat", "k{t", "кошка", ""}}));
    prompts::setResponder([&](const prompts::Request&) { return QString::fromStdString(other); });
    w.OnOpenLesson();
    QCOMPARE(w.List.Count(), 1);
    QCOMPARE(w.FileName, other);
    // The responder holds a reference to the local variable other, so it is taken out before that
    // variable goes.
    prompts::setResponder(nullptr);
  }

  // A close asked for while a sound plays is put off: the window is still visible inside the
  // callback and is hidden with its timer stopped once SetTimerData returns.
  void aCloseDuringASoundWaitsForTheTick() {
    TFakePlayer player;
    // Deleted by hand at the end, so closing must hide the window and not destroy it; the checks
    // after the tick still use it.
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

QTEST_MAIN(BKTrainWindowTest)
#include "bktrainwindow_qtest.moc"
