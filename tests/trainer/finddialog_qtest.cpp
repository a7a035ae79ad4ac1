/*
 * Drives the search dialog through its widgets and checks what it leaves in the globals
 * FindOptions and SearchHistory. An accepted search stores its options and adds its text to the
 * history, and the next dialog fills its widgets from them; a cancelled or refused one changes
 * neither. Because these globals outlive each dialog, init() resets them before every test, while
 * initTestCase() looks at them before any reset. Message boxes go to a responder that records them
 * in `boxes_`, so the tests can check the refusals without a user.
 */
#include "finddialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "cp1251.h"
#include "help.h"
#include "messages.h"

namespace {

// Keeps the order and the repeats, since the history tests check both.
QStringList ComboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The buttons come in the order they were added to the group. An index out of range gives null,
// because value() returns a default instead of asserting.
QRadioButton* Item(QGroupBox* group, int index) { return group->findChildren<QRadioButton*>().value(index); }

int CheckedItem(QGroupBox* group) {
  const auto items = group->findChildren<QRadioButton*>();
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return i;
  // No button is checked.
  return -1;
}

// Types `text` into a fresh dialog and presses "Да"; answers the dialog's result.
int Search(const QString& text) {
  // The dialog lives only for this call, so whatever a test sees afterwards was stored in the
  // globals. The result is 1 for an accepted search and stays 0 when the dialog refuses the text.
  TDictFindDialog dlg;
  dlg.FindWordCmbBox->setEditText(text);
  QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
  return dlg.result();
}

}  // namespace

class FindDialogTest : public QObject {
  Q_OBJECT

 private:
  // Filled by the responder and emptied by init(), so its size is the number of boxes the current
  // test has caused.
  std::vector<messages::Request> boxes_;

  // `before` must be a copy taken before the dialog is used. A failed QCOMPARE returns only from
  // this helper, not from the test, so the callers put it last.
  void ExpectNothingStored(const TFindOptions& before, int historyCount) {
    QCOMPARE(SearchHistory->Count(), historyCount);
    QCOMPARE(FindOptions.Text.str(), before.Text.str());
    QCOMPARE(FindOptions.Fields, before.Fields);
    QCOMPARE(FindOptions.CaseSensitive, before.CaseSensitive);
  }

 private slots:
  // Runs first: the state every run starts with.
  void initTestCase() {
    // Qt Test calls this slot before the first init(), so the values here are the program's own
    // starting values and not those of a reset.
    QVERIFY(Finder != nullptr);
    QVERIFY(SearchHistory != nullptr);
    QCOMPARE(SearchHistory->Count(), 0);
    QVERIFY(FindOptions.Text.empty());
    QCOMPARE(FindOptions.CaseSensitive, uint8_t(0));
    QCOMPARE(FindOptions.WholeWord, uint8_t(0));
    QCOMPARE(FindOptions.Direction, uint8_t(0));
    QCOMPARE(FindOptions.Origin, uint8_t(0));
    // 3 means both fields: the two field boxes below are ticked for it. The cast gives both sides
    // of QCOMPARE the same type.
    QCOMPARE(FindOptions.Fields, uint8_t(3));

    TDictFindDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Поиск слова/фразы"));
    QVERIFY(dlg.FindWordCmbBox->currentText().isEmpty());
    QCOMPARE(dlg.FindWordCmbBox->count(), 0);
    QVERIFY(!dlg.CaseSensitiviChkBox->isChecked());
    QVERIFY(!dlg.WholeWordChkBox->isChecked());
    QCOMPARE(CheckedItem(dlg.DirectionRGrp), 0);
    QCOMPARE(CheckedItem(dlg.OriginRGrp), 0);
    QVERIFY(dlg.FindToKeyRecordsChkBox->isChecked());
    QVERIFY(dlg.FindToSubKeyRecordsChkBox->isChecked());
    QVERIFY(dlg.OkBtn->isDefault());
    QCOMPARE(Item(dlg.DirectionRGrp, 1)->text(), QStringLiteral("С конца словаря"));
    QCOMPARE(Item(dlg.OriginRGrp, 1)->text(), QStringLiteral("С текущей позиции"));
  }

  void init() {
    FindOptions = TFindOptions{};
    SearchHistory->Clear();
    boxes_.clear();
    // Set anew for each test. The returned 1 is the answer the caller of the message box gets.
    messages::setResponder([this](const messages::Request& r) {
      boxes_.push_back(r);
      return 1;
    });
  }
  // The responder captures this object, so it is taken away again after each test.
  void cleanup() { messages::setResponder(nullptr); }

  void historyListsNewestFirstWithRepeats() {
    // Three searches, two of them equal, must give three entries: repeats are not merged, and
    // index 0 is the newest.
    QCOMPARE(Search(QStringLiteral("первый")), 1);
    QCOMPARE(Search(QStringLiteral("первый")), 1);
    QCOMPARE(Search(QStringLiteral("second")), 1);
    TDictFindDialog dlg;
    QCOMPARE(ComboItems(dlg.FindWordCmbBox),
             (QStringList{QStringLiteral("second"), QStringLiteral("первый"), QStringLiteral("первый")}));
    QCOMPARE(dlg.FindWordCmbBox->currentText(), QStringLiteral("second"));
    QCOMPARE(SearchHistory->Get(0)->Text.str(), cp1251::FromUtf8("первый"));
  }

  void optionsSurviveBetweenOpenings() {
    {
      // The inner block destroys the first dialog before the next one opens, so the second can
      // have its settings only from the globals.
      TDictFindDialog dlg;
      dlg.FindWordCmbBox->setEditText(QStringLiteral("Word"));
      dlg.CaseSensitiviChkBox->setChecked(true);
      dlg.WholeWordChkBox->setChecked(true);
      Item(dlg.DirectionRGrp, 1)->click();
      Item(dlg.OriginRGrp, 1)->click();
      // The box starts ticked because Fields is 3, so this click clears it and leaves
      // fsTranslation alone.
      dlg.FindToKeyRecordsChkBox->click();
      QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
      QCOMPARE(dlg.result(), 1);
    }
    QCOMPARE(FindOptions.Text.str(), std::string("Word"));
    QCOMPARE(FindOptions.CaseSensitive, uint8_t(1));
    QCOMPARE(FindOptions.WholeWord, uint8_t(1));
    QCOMPARE(FindOptions.Direction, uint8_t(1));
    QCOMPARE(FindOptions.Origin, uint8_t(1));
    QCOMPARE(FindOptions.Fields, uint8_t(fsTranslation));

    TDictFindDialog again;
    QCOMPARE(again.FindWordCmbBox->currentText(), QStringLiteral("Word"));
    QVERIFY(again.CaseSensitiviChkBox->isChecked());
    QVERIFY(again.WholeWordChkBox->isChecked());
    QCOMPARE(CheckedItem(again.DirectionRGrp), 1);
    QCOMPARE(CheckedItem(again.OriginRGrp), 1);
    QVERIFY(!again.FindToKeyRecordsChkBox->isChecked());
    QVERIFY(again.FindToSubKeyRecordsChkBox->isChecked());

    // Only the key field this time.
    again.FindToKeyRecordsChkBox->click();
    // This dialog opened with the first box clear and the second ticked. The click above ticks the
    // first and this one clears the second, which swaps fsTranslation for fsKeyWord.
    again.FindToSubKeyRecordsChkBox->click();
    QTest::mouseClick(again.OkBtn, Qt::LeftButton);
    QCOMPARE(FindOptions.Fields, uint8_t(fsKeyWord));
  }

  void emptyTextKeepsDialogOpen() {
    // A text that is not empty, so the check at the end would notice if the refused empty text had
    // been stored.
    FindOptions.Text = "old";
    const TFindOptions before = FindOptions;
    TDictFindDialog dlg;
    dlg.show();
    // Widgets get the keyboard focus only in an active window, and the focus check below depends
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FindWordCmbBox->setEditText(QString());
    // Moves the focus away first; otherwise finding it in the combo box later would prove nothing.
    dlg.CancelBtn->setFocus();
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].kind, messages::Kind::Error);
    QCOMPARE(boxes_[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes_[0].text, QStringLiteral("Строка для поиска не может быть пустой."));
    QCOMPARE(boxes_[0].style, 0);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    // Polls instead of checking once, so a focus change that arrives through the event loop is
    // seen too.
    QTRY_VERIFY(dlg.FindWordCmbBox->hasFocus());
    ExpectNothingStored(before, 0);
  }

  void noFieldsKeepsDialogOpen() {
    const TFindOptions before = FindOptions;
    TDictFindDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.FindWordCmbBox->setEditText(QStringLiteral("word"));
    dlg.FindToKeyRecordsChkBox->click();
    dlg.FindToSubKeyRecordsChkBox->click();
    // A changed option along with the refused field set: it must not be stored either, which
    // ExpectNothingStored() checks through the case flag.
    dlg.CaseSensitiviChkBox->setChecked(true);
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].text, QStringLiteral("Набор полей для поиска не может быть пустым."));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(dlg.isVisible());
    QTRY_VERIFY(dlg.FindToKeyRecordsChkBox->hasFocus());
    ExpectNothingStored(before, 0);
  }

  void textIsTakenAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");  // cp1251
    // A single blank is not an empty text, so it is searched for as typed and not trimmed.
    QTest::newRow("one blank") << QStringLiteral(" ") << QByteArray(" ");
    QTest::newRow("blanks kept") << QStringLiteral("  a b ") << QByteArray("  a b ");
    QTest::newRow("cyrillic") << QStringLiteral("Ёж") << QByteArray("\xA8\xE6");
    // The stored text holds at most 255 bytes; the rest is dropped without a message box.
    QTest::newRow("cut to 255") << QString(300, QLatin1Char('q')) << QByteArray(255, 'q');
    // In cp1251 each Cyrillic letter takes one byte. After 254 letters "a" the first "я" (0xFF) is
    // byte 255 and still fits; the second would be byte 256 and is cut.
    QTest::newRow("cut counts bytes") << QString(254, QLatin1Char('a')) + QStringLiteral("яя")
                                      << QByteArray(254, 'a') + QByteArray("\xFF");
    // A character that cp1251 lacks is stored as a question mark, and the search is still
    // accepted.
    QTest::newRow("outside cp1251") << QStringLiteral("a\u4E2D") << QByteArray("a?");
  }
  void textIsTakenAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QCOMPARE(Search(typed), 1);
    QVERIFY(boxes_.empty());
    QCOMPARE(QByteArray::fromStdString(FindOptions.Text.str()), stored);
    // init() also runs before each data row, so the history holds just the search of this row.
    QCOMPARE(SearchHistory->Count(), 1);
    QCOMPARE(QByteArray::fromStdString(SearchHistory->Get(0)->Text.str()), stored);
  }

  void cancelChangesNothing() {
    FindOptions.Text = "kept";
    // The first round closes with the button, the second with Escape, and both must give result 2.
    // The globals are checked once after both rounds, so a change made by either would show.
    for (int viaEscape = 0; viaEscape < 2; ++viaEscape) {
      TDictFindDialog dlg;
      dlg.show();
      QVERIFY(QTest::qWaitForWindowActive(&dlg));
      dlg.FindWordCmbBox->setEditText(QStringLiteral("other"));
      dlg.CaseSensitiviChkBox->setChecked(true);
      dlg.FindToKeyRecordsChkBox->click();
      if (viaEscape)
        QTest::keyClick(&dlg, Qt::Key_Escape);
      else
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
      QCOMPARE(dlg.result(), 2);
      QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(FindOptions.Text.str(), std::string("kept"));
    QCOMPARE(FindOptions.CaseSensitive, uint8_t(0));
    QCOMPARE(FindOptions.Fields, uint8_t(3));
    QCOMPARE(SearchHistory->Count(), 0);
  }

  // ExecuteDictFindDialog() does not return until its dialog closes. The zero timer is therefore
  // started first and fires inside the dialog's own event loop, where the lambda finds the dialog
  // as the active modal widget and works it.
  void executeAnswersHowTheDialogClosed() {
    // Enter in the combo box presses "Да".
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<TDictFindDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg != nullptr);
      dlg->FindWordCmbBox->setFocus();
      QTest::keyClicks(dlg->FindWordCmbBox->lineEdit(), QStringLiteral("typed"));
      QTest::keyClick(dlg->FindWordCmbBox->lineEdit(), Qt::Key_Return);
    });
    QVERIFY(ExecuteDictFindDialog(nullptr));
    QCOMPARE(FindOptions.Text.str(), std::string("typed"));
    QCOMPARE(SearchHistory->Count(), 1);

    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<TDictFindDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg != nullptr);
      // The entry comes from the accepted first round; the second round, which is cancelled, must
      // leave it the only one.
      QCOMPARE(ComboItems(dlg->FindWordCmbBox), QStringList{QStringLiteral("typed")});
      dlg->FindWordCmbBox->setEditText(QStringLiteral("not taken"));
      QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
    });
    QVERIFY(!ExecuteDictFindDialog(nullptr));
    QCOMPARE(FindOptions.Text.str(), std::string("typed"));
    QCOMPARE(SearchHistory->Count(), 1);
  }

  void historyFillsComboBoxAfterItsItems() {
    THistoryList list;
    list.Add("one");
    list.Add(cp1251::FromUtf8("два"));
    QComboBox box;
    box.addItem(QStringLiteral("before"));
    // Appends after the items already in the box, newest first: "one" was added before "два", so
    // "два" comes ahead of it. The cp1251 text is shown as Unicode.
    list.FillComboBox(&box);
    QCOMPARE(ComboItems(&box), (QStringList{QStringLiteral("before"), QStringLiteral("два"), QStringLiteral("one")}));
    // A null box must be accepted; the test only needs this call to return.
    list.FillComboBox(nullptr);
  }

  void helpButtonOpensHelp() {
    TDictFindDialog dlg;
    QTest::mouseClick(dlg.HelpBtn, Qt::LeftButton);
    QVERIFY(Help::window() != nullptr);
    QVERIFY(Help::window()->isVisible());
    // The help window is not owned by this test's dialog variable, so it is closed explicitly.
    Help::window()->close();
  }
};

// Supplies main() with a QApplication. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FindDialogTest)
#include "finddialog_qtest.moc"
