// The training dialog driven as the learner drives it, on an injected clock:
// the time limit (in 64 bits, deferred while a nested loop runs), both
// directions and the stored answers, Stop's counts, the hint modes, the sound
// hint, the navigation and the answer grid scrolled by the outside bar.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <vector>

#include "cp1251.h"
#include "dictnode.h"
#include "gridcolumns.h"
#include "integeredit.h"
#include "listcombo.h"
#include "mediaplayer.h"
#include "preferences.h"
#include "resultsdialog.h"
#include "sharedplayer.h"
#include "stringgrid.h"
#include "trainingdialog.h"
#include "trainrun.h"
#include "silentplayer.h"
#include "zephlabel.h"

namespace {

// Text literals here are UTF-8, while the strings they are compared with are cp1251, so Cyrillic
// must pass through this before it goes into a list or a comparison.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// Converts the key alone. Translation and sample are stored as given, so they have to stay plain
// ASCII in these tests.
TLessonData Word(const char* key, const char* translation, const char* sample = "") {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = U(key);
  w.Translation = translation;
  w.Sample = sample;
  w.Status = "0";
  return w;
}

// What a results dialog was shown.
struct TShown {
  // Plain copies of what the results carried, so a test can read them after the call has returned
  // and the wrong list may be gone.
  int32_t total, wrong, grade;
  std::vector<std::string> words;  // "path: translation"
  // Tells interim results from final ones: the dialog is still visible for the former and has
  // hidden itself for the latter.
  bool ownerVisible;
};

// The seams of every test: a clock set by hand, results and sounds recorded.
struct TSeams {
  // Milliseconds. Tests only add to it, so what counts is the distance from the moment the dialog
  // was built, not the starting 1000.
  int64_t now = 1000;
  std::vector<TShown> shown;
  std::vector<std::string> sounds;
  // Runs while the results are "open", which lets a test act from inside that call as a nested
  // event loop would.
  std::function<void()> duringResults;
  // Copied by the member initializer, before the constructor body overwrites the global settings.
  TPreferances saved = Preferances;
  // The static seams capture this object, so it must be declared before the dialog: locals die in
  // reverse order, and the dialog is then gone before the seams are.
  TSeams() {
    TMnemoraTreaningDialog::ClockSeam = [this] { return now; };
    TMnemoraTreaningDialog::ResultsSeam = [this](QWidget* owner, const TTrainingResults& r) {
      TShown s{r.Total, r.Wrong, r.Grade, {}, owner->isVisible()};
      // The wrong list may be null, which leaves words empty.
      if (r.WrongList)
        for (TLessonDataExtItem* it : *r.WrongList)
          for (TLessonData* w : *it->Words) s.words.push_back(it->Path.str() + ": " + w->Translation.str());
      // Recorded before the hook runs, so results shown from within the hook would land behind
      // these and the order of the records stays the order of showing.
      shown.push_back(s);
      if (duringResults) duringResults();
    };
    TMnemoraTreaningDialog::SoundSeam = [this](const std::string& w) { sounds.push_back(w); };
    // A known starting point whatever ran before: no checks, no hint list, no limit, no sound. A
    // test that wants a setting has to assign it after constructing its TSeams.
    Preferances.TrainingFlags = 0;
    Preferances.TrainingTips = 2;
    Preferances.TimeLimit = 0;
    Preferances.SoundFlags = 0;
  }
  // Clears the statics that point into this object and puts back the globals, including the column
  // pair that TwoBlocks swaps, so nothing carries over to the next test or loop turn.
  ~TSeams() {
    TMnemoraTreaningDialog::ClockSeam = nullptr;
    TMnemoraTreaningDialog::ResultsSeam = nullptr;
    TMnemoraTreaningDialog::SoundSeam = nullptr;
    Preferances = saved;
    KeyCol = 0;
    TransCol = 1;
  }
};

// Two blocks of the native-to-foreign kind: three words, then two.
std::unique_ptr<TTrainDataList> TwoBlocks(uint8_t direction) {
  // Direction 1 asks with the key word, direction 0 with the translation. Swapping the two column
  // numbers keeps the prompts in grid column 0 and the answers in column 1 both ways.
  KeyCol = direction == 1 ? 0 : 1;
  TransCol = direction == 1 ? 1 : 0;
  auto list = std::make_unique<TTrainDataList>(U("Русский"), U("Английский"), direction);
  TTrainDataBlock* a = list->AddBlock(U("Семья->Родные->Мама"));
  // The percent signs mark the word to hide: the dialog shows ~~~ in its place, which
  // creationShowsTheFirstBlock checks.
  a->AddEntry(Word("мама", "mother", "/eng/My %mother% sings."));
  // The remark in parentheses belongs to the stored translation, yet the sound hint must ask for
  // "go" alone.
  a->AddEntry(Word("идти", "go (verb)", "/eng/We %go% home."));
  a->AddEntry(Word("папа", "father"));
  TTrainDataBlock* b = list->AddBlock(U("Семья->Родные->Дети"));
  b->AddEntry(Word("сын", "son"));
  b->AddEntry(Word("дочь", "daughter"));
  return list;
}

// Builds w0/t0, w1/t1 and so on, enough rows to need scrolling, and a second block of one word so
// that there is a block to change to.
std::unique_ptr<TTrainDataList> OneLongBlock(int n) {
  KeyCol = 0;
  TransCol = 1;
  auto list = std::make_unique<TTrainDataList>("N", "F", 1);
  TTrainDataBlock* a = list->AddBlock("A->B->C");
  // The temporary strings live until the end of the full expression, so the c_str() pointers stay
  // valid while Word copies from them.
  for (int i = 0; i < n; ++i) a->AddEntry(Word(("w" + std::to_string(i)).c_str(), ("t" + std::to_string(i)).c_str()));
  list->AddBlock("A->B->D")->AddEntry(Word("x", "y"));
  return list;
}

// Returns the failure instead of verifying here, because QVERIFY only leaves the function it
// stands in; callers wrap this in their own QVERIFY to end the test.
bool ShowAndFocus(TMnemoraTreaningDialog& d) {
  d.show();
  d.activateWindow();
  if (!QTest::qWaitForWindowActive(&d)) return false;
  d.ZephStringGrid->setFocus();
  return true;
}

// Keys go to whatever has the focus, usually the cell editor's text field, so a wrong focus after
// a step shows up as a missing answer. ShowAndFocus has to come first, or there may be no focus
// widget.
void Type(const char* s) { QTest::keyClicks(QApplication::focusWidget(), s); }
void Key(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

// Both indexes count from 0, while grid row 0 is the header: the answer typed in row 2 is entry 1.
std::string Answer(const TTrainDataList& l, int block, int entry) {
  return l.BlockAt(block)->Block->Entry(entry)->Answer.str();
}

class TRecordingPlayer : public TSilentPlayer {
 public:
  std::vector<std::string> files;
  void SetFileName(const std::string& p) override { files.push_back(p); }
};

}  // namespace

class TrainingDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void creationShowsTheFirstBlock();
  // Qt Test pairs this with timeLimit by the _data suffix and runs that slot once for each row
  // added here.
  void timeLimit_data();
  void timeLimit();
  void runnerAnswersTrueAtTheLimit();
  void limitDuringCheckGivesOneFinalResult();
  void answersInBothDirections();
  void stopCountsEarlierBlocksOnly();
  void cancelShowsNothing();
  void hintModes();
  void soundHintOnlyForNativePrompts();
  void navigationButtons();
  void emptyTraining();
  void outsideBarScrollsAndKeysStayThroughABlockChange();
};

void TrainingDialogTest::creationShowsTheFirstBlock() {
  TSeams seams;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QCOMPARE(d.windowTitle(), QString("Тренинг словарного запаса"));
  QCOMPARE(d.size(), QSize(569, 352));
  QCOMPARE(list->Current, 0);
  TZephStringGrid& g = *d.ZephStringGrid;
  // The header and three words.
  QCOMPARE(g.RowCount(), 4);
  QCOMPARE(g.GetCells(0, 0), U("Русский"));
  QCOMPARE(g.GetCells(1, 0), U("Английский"));
  QCOMPARE(g.GetCells(0, 2), U("идти"));
  QCOMPARE(g.Col(), 1);
  QCOMPARE(d.SubThemaNameLabel->Caption(), U("Семья->Родные->Мама"));
  QVERIFY(!d.PreviosBitBtn->isEnabled());
  QVERIFY(d.NextBitBtn->isEnabled());
  QVERIFY(!d.CheckBitBtn->isEnabled());  // only with CheckByUserReqwest
  QCOMPARE(d.AnswerCountPanel->text(), QString("-"));
  QCOMPARE(d.RezultPanel->text(), QString("-"));
  QCOMPARE(d.TimeIntervalPanel->text(), QString("00:00:00"));
  // The first word's sample, its marked word hidden.
  QCOMPARE(d.SampleRow, 0);
  QVERIFY(d.SampleRichEdit->toPlainText().contains("~~~"));
  QVERIFY(!d.SampleRichEdit->toPlainText().contains("mother"));
  QVERIFY(d.GridScrollBar->focusPolicy() == Qt::NoFocus);
  QVERIFY(!d.GridScrollBar->isEnabled());  // three words fit
}

void TrainingDialogTest::timeLimit_data() {
  QTest::addColumn<int>("limit");
  // Milliseconds since the dialog was built. The "left" text is compared only in rows that do not
  // stop.
  QTest::addColumn<qint64>("at");
  QTest::addColumn<bool>("stops");
  QTest::addColumn<QString>("left");
  // One millisecond remains: the display already rounds down to zero, but the training must go on.
  QTest::newRow("1 min, just before") << 1 << qint64(59999) << false << "00:00:00";
  QTest::newRow("1 min, at the limit") << 1 << qint64(60000) << true << "00:00:00";
  // 60000 - 30500 leaves 29500 ms, shown as 29 whole seconds.
  QTest::newRow("1 min, half") << 1 << qint64(30500) << false << "00:00:29";
  QTest::newRow("no limit") << 0 << qint64(100000000) << false << "--:--:--";
  // 50,000 minutes are 3,000,000,000 ms, more than a signed 32-bit number holds (2,147,483,647). A
  // narrower calculation would overflow and could end the training at once.
  QTest::newRow("50,000 min, start") << 50000 << qint64(0) << false << "833:20:00";
  QTest::newRow("50,000 min, a tick") << 50000 << qint64(1000) << false << "833:19:59";
  // 6,000,000,000 ms is beyond unsigned 32 bits too. Less 864,000,000 it leaves 5,136,000 s, which
  // is 1426 h 40 min; the hours are not folded into days.
  QTest::newRow("100,000 min, 10 days") << 100000 << qint64(864000000) << false << "1426:40:00";
}

void TrainingDialogTest::timeLimit() {
  QFETCH(int, limit);
  QFETCH(qint64, at);
  QFETCH(bool, stops);
  QFETCH(QString, left);
  TSeams seams;
  Preferances.TimeLimit = limit;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  seams.now += at;
  // The tick is called directly after the clock is moved, so the test waits for no real time to
  // pass.
  d.OnTimerTick();
  QCOMPARE(seams.shown.size(), size_t(stops ? 1 : 0));
  // QDialog::Rejected is 0 as well, so the result alone cannot tell a running dialog from a
  // cancelled one; the timer check below does.
  QCOMPARE(d.result(), stops ? int(QDialog::Accepted) : 0);
  QCOMPARE(d.Timer->isActive(), !stops);
  if (!stops) QCOMPARE(d.TimeLimitPanel->text(), left);
  if (stops) QVERIFY(!seams.shown[0].ownerVisible);  // the dialog hid itself first
  // After the end nothing more happens on later ticks.
  if (stops) {
    seams.now += 5000;
    d.OnTimerTick();
    QCOMPARE(seams.shown.size(), size_t(1));
  }
}

void TrainingDialogTest::runnerAnswersTrueAtTheLimit() {
  TSeams seams;
  Preferances.TimeLimit = 1;
  auto list = TwoBlocks(1);
  // ExecuteTrainingDialog blocks in its own event loop. The shot is queued beforehand and fires
  // inside that loop, where the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TMnemoraTreaningDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    seams.now += 60000;
    d->OnTimerTick();
  });
  QVERIFY(ExecuteTrainingDialog(nullptr, list.get()));
  QCOMPARE(seams.shown.size(), size_t(1));
  // Cancel answers false.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TMnemoraTreaningDialog*>(QApplication::activeModalWidget());
    if (d) d->CancelBitBtn->click();
  });
  QVERIFY(!ExecuteTrainingDialog(nullptr, list.get()));
  QCOMPARE(seams.shown.size(), size_t(1));
}

void TrainingDialogTest::limitDuringCheckGivesOneFinalResult() {
  TSeams seams;
  Preferances.TimeLimit = 1;
  Preferances.TrainingFlags = CheckByUserReqwest;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  QVERIFY(d.CheckBitBtn->isEnabled());
  // The interim results stay open past the limit; the clock ticks inside.
  int ticks = 0;
  seams.duringResults = [&] {
    // The final results call this hook again. Without the guard it would move the clock and tick
    // once more from inside them.
    if (ticks++ > 0) return;
    seams.now += 60000;
    // The first tick falls exactly on the limit, the second a second past it; neither may end the
    // training while the interim results are open.
    d.OnTimerTick();
    seams.now += 1000;
    d.OnTimerTick();
    QVERIFY(d.isVisible());  // nothing ends under the open dialog
    QCOMPARE(d.TimeLimitPanel->text(), QString("00:00:00"));  // past the limit: never negative
  };
  // Returns after the interim results have closed and the postponed end has run, so both records
  // are there on the next line.
  d.CheckBitBtn->click();
  QCOMPARE(seams.shown.size(), size_t(2));
  QVERIFY(seams.shown[0].ownerVisible);   // interim
  QVERIFY(!seams.shown[1].ownerVisible);  // final, after it
  QCOMPARE(d.result(), int(QDialog::Accepted));
  d.OnTimerTick();
  // Neither a late tick nor Stop may produce a second final result once the dialog has ended.
  d.OnStopButton();
  QCOMPARE(seams.shown.size(), size_t(2));
}

void TrainingDialogTest::answersInBothDirections() {
  for (uint8_t direction : {uint8_t(1), uint8_t(0)}) {
    TSeams seams;
    auto list = TwoBlocks(direction);
    TMnemoraTreaningDialog d(nullptr, list.get());
    QVERIFY(ShowAndFocus(d));
    TZephStringGrid& g = *d.ZephStringGrid;
    // The prompts stand in column 0 either way.
    QCOMPARE(g.GetCells(0, 1), direction == 1 ? U("мама") : std::string("mother"));
    QCOMPARE(g.GetCells(0, 2), direction == 1 ? U("идти") : std::string("go (verb)"));
    // The prompt column never takes the cursor.
    g.SetCol(0);
    QCOMPARE(g.Col(), 1);
    Key(Qt::Key_Down);
    QCOMPARE(g.Row(), 2);
    Type("  go ");
    // The stored answer is trimmed, while the cell keeps the text exactly as typed.
    QCOMPARE(Answer(*list, 0, 1), std::string("go"));
    QCOMPARE(Answer(*list, 0, 0), std::string());
    QCOMPARE(Answer(*list, 0, 2), std::string());
    QCOMPARE(Answer(*list, 1, 0), std::string());
    QCOMPARE(g.GetCells(1, 2), std::string("  go "));
  }
}

void TrainingDialogTest::stopCountsEarlierBlocksOnly() {
  TSeams seams;
  Preferances.TrainingFlags = CheckAfterAnswer;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  // The capital letter is deliberate input: the stored word is "mother", and the answer still
  // counts as right.
  Type("Mother");
  QCOMPARE(d.AnswerCountPanel->text(), QString("1"));  // the counters follow each keystroke
  QCOMPARE(d.WrongAnswerPanel->text(), QString("0"));
  QCOMPARE(d.RezultPanel->text(), QString("5"));
  d.NextBitBtn->click();
  QCOMPARE(list->Current, 1);
  // The block change hands the focus to the new block's editor, so the learner can type on without
  // a click.
  QCOMPARE(QApplication::focusWidget(), d.ZephStringGrid->CellEditor()->TextField());
  Type("sun");
  // Leaving block 0 makes all three of its words count, two of them unanswered and wrong; "sun"
  // adds one more to each number: 4 counted, 3 wrong.
  QCOMPARE(d.AnswerCountPanel->text(), QString("4"));
  QCOMPARE(d.WrongAnswerPanel->text(), QString("3"));
  d.StopBitBtn->click();
  QCOMPARE(seams.shown.size(), size_t(1));
  // Block 0: one right, two unanswered and so wrong; block 1: "sun" wrong,
  // "дочь" unanswered and not counted.
  QCOMPARE(seams.shown[0].total, 4);
  QCOMPARE(seams.shown[0].wrong, 3);
  QCOMPARE(seams.shown[0].grade, 1);
  // Wrong words come in list order, block by block, each with the path of its own block.
  const std::vector<std::string> words{U("Семья->Родные->Мама") + ": go (verb)", U("Семья->Родные->Мама") + ": father",
                                       U("Семья->Родные->Дети") + ": son"};
  QCOMPARE(seams.shown[0].words, words);
  QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TrainingDialogTest::cancelShowsNothing() {
  TSeams seams;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  Type("x");
  // Esc in the answers stays with the grid; "Отмена" ends without results.
  Key(Qt::Key_Escape);
  // QDialog rejects itself on an Esc that reaches it, so staying visible shows that the grid kept
  // the key.
  QVERIFY(d.isVisible());
  d.CancelBitBtn->click();
  QCOMPARE(d.result(), int(QDialog::Rejected));
  QCOMPARE(seams.shown.size(), size_t(0));
}

void TrainingDialogTest::hintModes() {
  struct Case {
    // Modes 0 and 1 offer a list of words (editor kind 2); mode 2 and the out-of-range 7 both give
    // a plain editor without one.
    uint8_t mode;
    uint8_t kind;
    int items;
  } cases[] = {{0, 2, 2}, {1, 2, 3}, {2, 0, 0}, {7, 0, 0}};
  for (const Case& c : cases) {
    TSeams seams;
    Preferances.TrainingTips = c.mode;
    auto list = TwoBlocks(1);
    // Set before the dialog exists, so mode 0 has one finished word to leave out: two items remain
    // of three, while mode 1 keeps all three.
    list->BlockAt(0)->Block->Entry(0)->Answer = "mother";  // answered right before
    TMnemoraTreaningDialog d(nullptr, list.get());
    QVERIFY(ShowAndFocus(d));
    Key(Qt::Key_Down);  // loads the editor for row 2
    TIntegerEdit* ed = d.ZephStringGrid->CellEditor()->AsIntegerEdit();
    QVERIFY(ed);
    const QString at = QString("mode %1").arg(c.mode);
    QVERIFY2(ed->EditorKind() == c.kind, qPrintable(at));
    if (c.kind == 2) {
      TStringsList& items = ed->ListPopup()->Items();
      QVERIFY2(items.Count() == c.items, qPrintable(at));
      // Sorted, the answer side's words; a right answer's word is gone in mode 0.
      QCOMPARE(items.Text(0), std::string("father"));
      QCOMPARE(items.Text(1), std::string("go (verb)"));
    }
  }
}

void TrainingDialogTest::soundHintOnlyForNativePrompts() {
  TRecordingPlayer player;
  for (uint8_t direction : {uint8_t(1), uint8_t(0)}) {
    TSeams seams;
    SharedPlayer = &player;
    // With this value a click on a prompt plays the word; the end of the test repeats the click
    // with 0 and expects silence.
    Preferances.SoundFlags = 4;
    auto list = TwoBlocks(direction);
    TMnemoraTreaningDialog d(nullptr, list.get());
    QVERIFY(ShowAndFocus(d));
    TZephStringGrid& g = *d.ZephStringGrid;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(0, 2).center());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(0, 0).center());  // header: nothing
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(1, 3).center());  // answer cell: nothing
    if (direction == 1) {
      // Three clicks, one sound: only the prompt in row 2 plays.
      QCOMPARE(seams.sounds, std::vector<std::string>{"go"});  // the remark in parentheses dropped
      // SampleRow counts words from 0 and follows the last click, grid row 3, even though that
      // click was on an answer cell and played nothing.
      QCOMPARE(d.SampleRow, 2);
    } else {
      QVERIFY(seams.sounds.empty());
    }
    QCOMPARE(g.Row(), 3);
    QVERIFY(!d.Busy());
    // Detached on each turn, since the global must not keep pointing to a player that is local to
    // this test.
    SharedPlayer = nullptr;
  }
  // Without the flag, nothing plays.
  TSeams seams;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  QTest::mouseClick(d.ZephStringGrid->viewport(), Qt::LeftButton, {}, d.ZephStringGrid->CellRect(0, 1).center());
  QVERIFY(seams.sounds.empty());
}

void TrainingDialogTest::navigationButtons() {
  TSeams seams;
  Preferances.TrainingFlags = CheckOnChangingBlock;
  auto list = TwoBlocks(1);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QVERIFY(ShowAndFocus(d));
  Type("mother");
  d.NextBitBtn->click();
  QCOMPARE(list->Current, 1);
  QVERIFY(!d.NextBitBtn->isEnabled());
  QVERIFY(d.PreviosBitBtn->isEnabled());
  // One word was answered, but the whole block counts once it is left.
  QCOMPARE(d.AnswerCountPanel->text(), QString("3"));  // recounted on the change
  QCOMPARE(d.ZephStringGrid->RowCount(), 3);
  QCOMPARE(d.ZephStringGrid->GetCells(1, 1), std::string());  // nothing of block 0 leaked
  // Calls the slot directly because the button is disabled and a click would not get there; the
  // slot has to hold the bound itself.
  d.OnNextButton();  // at the last block: stays
  QCOMPARE(list->Current, 1);
  d.PreviosBitBtn->click();
  QCOMPARE(list->Current, 0);
  QCOMPARE(d.ZephStringGrid->GetCells(1, 1), std::string("mother"));  // typed answers come back
  QCOMPARE(Answer(*list, 1, 0), std::string());
  QVERIFY(!d.PreviosBitBtn->isEnabled());

  // With NoPreviosButton the way back stays shut.
  TSeams seams2;
  // Assigned after seams2, whose constructor has just cleared the flags. The two saved copies
  // unwind in reverse order, so the original settings come back last.
  Preferances.TrainingFlags = NoPreviosButton;
  auto list2 = TwoBlocks(1);
  TMnemoraTreaningDialog d2(nullptr, list2.get());
  // Moves to block 1, where the first half of this test found the way back enabled.
  d2.OnNextButton();
  QVERIFY(!d2.PreviosBitBtn->isEnabled());
}

void TrainingDialogTest::emptyTraining() {
  TSeams seams;
  TTrainDataList list(U("Русский"), U("Английский"), 1);
  TMnemoraTreaningDialog d(nullptr, &list);
  TZephStringGrid& g = *d.ZephStringGrid;
  QVERIFY(!g.isEnabled());
  // With no words the grid still has one blank row below the header.
  QCOMPARE(g.RowCount(), 2);
  QCOMPARE(g.GetCells(0, 0), U("Русский"));
  QCOMPARE(d.AnswerCountPanel->text(), QString("-"));
  seams.now += 3000;
  d.OnTimerTick();
  QCOMPARE(d.TimeIntervalPanel->text(), QString("00:00:03"));
  d.OnStopButton();
  QCOMPARE(seams.shown.size(), size_t(1));
  QCOMPARE(seams.shown[0].total, 0);
  QCOMPARE(seams.shown[0].wrong, 0);
  // Nothing was counted, so the grade is 0 and not one worked out from a share of zero words.
  QCOMPARE(seams.shown[0].grade, 0);
  QVERIFY(seams.shown[0].words.empty());
}

void TrainingDialogTest::outsideBarScrollsAndKeysStayThroughABlockChange() {
  TSeams seams;
  auto list = OneLongBlock(40);
  TMnemoraTreaningDialog d(nullptr, list.get());
  QSignalSpy rejected(&d, &QDialog::rejected);
  QVERIFY(ShowAndFocus(d));
  TZephStringGrid& g = *d.ZephStringGrid;
  QScrollBar& bar = *d.GridScrollBar;
  QVERIFY(bar.isEnabled());
  // The bar's range follows from the window: of 41 rows with, say, 10 visible, the maximum is 31.
  QCOMPARE(bar.maximum(), g.RowCount() - g.VisibleRowCount());
  // Goes to row 1, entry 0, and is looked up again at the end, after the scrolling and the block
  // change.
  Type("ab");
  // A click on a cell sets the bar's position; that scrolls nothing.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(1, 5).center());
  QCOMPARE(g.Row(), 5);
  QCOMPARE(g.TopRow(), 1);
  // Row 5 is 4 rows below the first word, taken as a share of the 41 rows. With a maximum of 31
  // that is 3.02, so the bar stands at 3 while the grid's top row stays 1.
  QCOMPARE(bar.value(), static_cast<int>(std::lround(4.0 / 41 * bar.maximum())));
  QCOMPARE(g.TopRow(), 1);
  Type("cd");
  // The learner pages down with the bar: row 5 scrolls out of view.
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  // The page is counted from the grid's top row, not from the bar's value that the click had set;
  // otherwise the step would land a few rows further down.
  QCOMPARE(g.TopRow(), 1 + g.VisibleRowCount());
  // Row 5 is out of view and its editor is no longer placed, yet it keeps the focus and its text.
  // Esc and Return must still end there and not reach the dialog, where they could close it.
  QVERIFY(!g.CellEditor()->Placed());
  Key(Qt::Key_Escape);
  Key(Qt::Key_Return);
  QVERIFY(d.isVisible());
  QCOMPARE(rejected.count(), 0);
  Type("e");
  // The "e" typed out of view was added to the "cd" of row 5, which is entry 4.
  QCOMPARE(Answer(*list, 0, 4), std::string("cde"));
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(g.TopRow(), 1);
  QVERIFY(g.CellEditor()->Placed());
  Type("z");  // the text came back selected: replaced, not appended to
  QCOMPARE(Answer(*list, 0, 4), std::string("z"));
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(g.TopRow(), g.RowCount() - g.VisibleRowCount());
  // One step back from the end moves the grid by exactly one row.
  bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(g.TopRow(), g.RowCount() - g.VisibleRowCount() - 1);

  // The next block: the answers of block 0 stay, the grid has the focus back.
  d.NextBitBtn->click();
  QCOMPARE(list->Current, 1);
  // A single word fits, so there is nothing to scroll.
  QVERIFY(!bar.isEnabled());
  QCOMPARE(QApplication::focusWidget(), g.CellEditor()->TextField());
  Type("y");
  QCOMPARE(Answer(*list, 1, 0), std::string("y"));
  QCOMPARE(Answer(*list, 0, 0), std::string("ab"));
  QCOMPARE(Answer(*list, 0, 4), std::string("z"));
  d.PreviosBitBtn->click();
  QCOMPARE(g.GetCells(1, 5), std::string("z"));
  QCOMPARE(Answer(*list, 1, 0), std::string("y"));
  QCOMPARE(rejected.count(), 0);
}

QTEST_MAIN(TrainingDialogTest)
#include "trainingdialog_qtest.moc"
