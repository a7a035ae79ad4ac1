// The aphorism dialog: what it shows, the arrows' enabling, the show-on-start
// setting written at once, and when the runner shows the dialog at all.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "aphorisms.h"
#include "cp1251.h"
#include "doyouknow.h"
#include "inifile.h"
#include "testutil.h"

namespace {

// Opens the aphorism dialog over small lists and reads its public widgets to check text, arrows
// and check box. Fill turns UTF-8 literals into cp1251 before storing them, and Shown reads back
// the text on display. Each test keeps its ini file in its own temporary folder, so the start
// setting begins absent unless the test writes it. The last test goes through ShowDoYouKnowDialog,
// which blocks while the dialog is up; DialogCloser must therefore be armed before that call.
void Fill(TAphorizmsList& list, std::initializer_list<std::pair<const char*, const char*>> items) {
  for (const auto& [text, second] : items)
    list.Add(new TAphorizmData{cp1251::FromUtf8(text), cp1251::FromUtf8(second)});
}

QString Shown(const TDoYouKnowDialog& d) { return d.WiseRichEdit->toPlainText(); }

// Returns the raw bytes, so comparisons also cover the CRLF line ends.
std::string FileText(const std::filesystem::path& p) {
  testutil::Bytes b = testutil::ReadFile(p);
  return std::string(b.begin(), b.end());
}

// Closes the modal dialog once it is up and counts the dialogs seen.
struct DialogCloser {
  int seen = 0;
  QObject guard;  // its destruction cancels the pending polls
  // A zero timer fires only once an event loop runs, here the one the modal dialog starts, so
  // arming beforehand does not block.
  void arm() {
    QTimer::singleShot(0, &guard, [this] { poll(300); });
  }
  // Checks every 10 ms and gives up after 300 retries, about three seconds, so a dialog that never
  // appears cannot keep it polling forever.
  void poll(int tries) {
    if (auto* d = qobject_cast<TDoYouKnowDialog*>(QApplication::activeModalWidget())) {
      ++seen;
      // The click ends the modal loop, which lets the blocked runner call return.
      d->OkBitBtn->click();
    } else if (tries > 0) {
      // The lambda holds this. Passing guard as context drops a pending call once the closer
      // leaves scope, as happens when no dialog was shown.
      QTimer::singleShot(10, &guard, [this, tries] { poll(tries - 1); });
    }
  }
};

}  // namespace

class DoYouKnowTest : public QObject {
  Q_OBJECT
 private slots:
  void looksAsItShould();
  void twoAphorismsOpenOnTheFirst();
  void emptyListDisablesBothArrows();
  void oneAphorismDisablesBothArrows();
  void lastIsNeverFirst();
  void checkBoxWritesAtOnce();
  void runnerHonoursTheSetting();
};

void DoYouKnowTest::looksAsItShould() {
  testutil::TempDir dir;
  TAphorizmsList list;
  Fill(list, {{"Текст", "Автор"}});
  TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
  QCOMPARE(d.windowTitle(), QString::fromUtf8("Знаете ли Вы..."));
  QCOMPARE(d.PageControl->count(), 1);
  QCOMPARE(d.PageControl->tabText(0), QString::fromUtf8("Афоризм"));
  QCOMPARE(d.LeftSpeedButton->text(), QString::fromUtf8("Назад"));
  QCOMPARE(d.RightSpeedButton->text(), QString::fromUtf8("Вперед"));
  QCOMPARE(d.OkBitBtn->text(), QString::fromUtf8("Закрыть"));
  QCOMPARE(d.ShowOnStartCheckBox->text(), QString::fromUtf8("Показывать на старте"));
  QVERIFY(d.OkBitBtn->isDefault());
  QVERIFY(d.WiseRichEdit->isReadOnly());
  // The text refuses focus so that the close button holds it when the dialog opens, as checked
  // below.
  QCOMPARE(d.WiseRichEdit->focusPolicy(), Qt::NoFocus);
  QCOMPARE(d.WiseRichEdit->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE8));
  QCOMPARE(d.WiseRichEdit->palette().color(QPalette::Text), QColor(0x80, 0, 0));
  QCOMPARE(d.WiseRichEdit->font().family(), QString("Times New Roman"));
  // Four centred lines: empty, the text, empty, the attribution.
  QCOMPARE(Shown(d), QString::fromUtf8("\nТекст\n\nАвтор"));
  int blocks = 0;
  // The mask strips vertical alignment flags, leaving just the horizontal part to compare.
  for (QTextBlock b = d.WiseRichEdit->document()->begin(); b.isValid(); b = b.next(), ++blocks)
    QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QCOMPARE(blocks, 4);
  d.show();
  // Qt reports a focus widget only for the active window, so activation has to come first.
  QVERIFY(QTest::qWaitForWindowActive(&d));
  QCOMPARE(QApplication::focusWidget(), d.OkBitBtn);
  d.OkBitBtn->click();
  QVERIFY(!d.isVisible());
  QCOMPARE(d.result(), int(QDialog::Accepted));
}

void DoYouKnowTest::twoAphorismsOpenOnTheFirst() {
  testutil::TempDir dir;
  TAphorizmsList list;
  Fill(list, {{"Первый", "А"}, {"Второй", "Б"}});
  // The opening entry can differ from run to run, but the last one is excluded. With two entries
  // only the first remains, and ten openings must all agree.
  for (int run = 0; run < 10; ++run) {
    TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
    QCOMPARE(Shown(d), QString::fromUtf8("\nПервый\n\nА"));
    QVERIFY(!d.LeftSpeedButton->isEnabled());
    QVERIFY(d.RightSpeedButton->isEnabled());
  }
  TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
  d.RightSpeedButton->click();
  QCOMPARE(Shown(d), QString::fromUtf8("\nВторой\n\nБ"));
  // No wrapping round: at the last entry the right arrow goes dead and the left one wakes up, and
  // the reverse after stepping back.
  QVERIFY(!d.RightSpeedButton->isEnabled());
  QVERIFY(d.LeftSpeedButton->isEnabled());
  d.LeftSpeedButton->click();
  QCOMPARE(Shown(d), QString::fromUtf8("\nПервый\n\nА"));
  QVERIFY(!d.LeftSpeedButton->isEnabled());
  QVERIFY(d.RightSpeedButton->isEnabled());
}

void DoYouKnowTest::emptyListDisablesBothArrows() {
  testutil::TempDir dir;
  TAphorizmsList list;
  TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
  // An empty list gives no text at all, not the four-line layout with blanks.
  QCOMPARE(Shown(d), QString());
  QVERIFY(!d.LeftSpeedButton->isEnabled());
  QVERIFY(!d.RightSpeedButton->isEnabled());
}

void DoYouKnowTest::oneAphorismDisablesBothArrows() {
  testutil::TempDir dir;
  TAphorizmsList list;
  // The only entry is also the last, yet it must be shown: excluding the last applies to longer
  // lists.
  Fill(list, {{"Один", ""}});
  TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
  // An empty attribution still keeps its line, so three line breaks remain.
  QCOMPARE(Shown(d), QString::fromUtf8("\nОдин\n\n"));
  QVERIFY(!d.LeftSpeedButton->isEnabled());
  QVERIFY(!d.RightSpeedButton->isEnabled());
}

void DoYouKnowTest::lastIsNeverFirst() {
  testutil::TempDir dir;
  TAphorizmsList list;
  Fill(list, {{"1", ""}, {"2", ""}, {"3", ""}});
  QSet<QString> first;
  // If all three entries were equally likely, 60 openings would miss the last one with a chance of
  // (2/3)^60, roughly 3 in 100 billion.
  for (int run = 0; run < 60; ++run) {
    TDoYouKnowDialog d(nullptr, list, dir / "Zarnok.ini");
    first << Shown(d);
  }
  QVERIFY(!first.contains("\n3\n\n"));
  // Asking for either entry keeps the test independent of how the choices happen to fall.
  QVERIFY(first.contains("\n1\n\n") || first.contains("\n2\n\n"));
}

void DoYouKnowTest::checkBoxWritesAtOnce() {
  testutil::TempDir dir;
  const auto ini = dir / "Zarnok.ini";
  // A foreign section stands in the file first, to prove that saving the setting leaves it intact.
  testutil::WriteFile(ini, "[Dictionary]\r\nActive=/d/training.tdd\r\n");
  TAphorizmsList list;
  {
    TDoYouKnowDialog d(nullptr, list, ini);
    QVERIFY(d.ShowOnStartCheckBox->isChecked());  // no key: the default is true
    QCOMPARE(FileText(ini), std::string("[Dictionary]\r\nActive=/d/training.tdd\r\n"));  // opening writes nothing
    d.ShowOnStartCheckBox->click();
    // Read while the dialog is still open, so the value must reach the disk on the click and not
    // on closing. The new section goes after the existing one.
    QCOMPARE(FileText(ini), std::string("[Dictionary]\r\nActive=/d/training.tdd\r\n[StartUp]\r\nDoYouKnowDlg=0\r\n"));
  }
  {
    // A second dialog has to pick up the 0 from the file, not from any state of the first.
    TDoYouKnowDialog d(nullptr, list, ini);
    QVERIFY(!d.ShowOnStartCheckBox->isChecked());
    d.ShowOnStartCheckBox->click();
    // The fallback is false, so a missing key would fail here; only a stored true passes.
    QVERIFY(IniFile(ini).ReadBool("StartUp", "DoYouKnowDlg", false));
  }
}

void DoYouKnowTest::runnerHonoursTheSetting() {
  testutil::TempDir dir;
  const auto ini = dir / "Zarnok.ini";
  TAphorizmsList list;
  Fill(list, {{"a", "b"}});
  struct Case {
    const char* file;  // nullptr: no file
    bool atStart;
    int shown;
  };
  // The setting suppresses the dialog only at program start. A missing file counts as on, and a
  // call with atStart false shows the dialog even when the setting is 0.
  const Case cases[] = {{nullptr, true, 1},
                        {"[StartUp]\nDoYouKnowDlg=1\n", true, 1},
                        {"[StartUp]\nDoYouKnowDlg=0\n", true, 0},
                        {"[StartUp]\nDoYouKnowDlg=0\n", false, 1}};
  for (const Case& c : cases) {
    // Removing a file that is not there is no error, so the first case needs no special handling.
    std::filesystem::remove(ini);
    if (c.file != nullptr) testutil::WriteFile(ini, c.file);
    // A new closer for each case starts the count at zero.
    DialogCloser closer;
    closer.arm();
    ShowDoYouKnowDialog(nullptr, c.atStart, list, ini);
    QCOMPARE(closer.seen, c.shown);
    // A dialog left open would be counted by the next case.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
}

QTEST_MAIN(DoYouKnowTest)
#include "doyouknow_qtest.moc"
