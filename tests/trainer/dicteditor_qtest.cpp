// The dictionary editor driven through its widgets: structure and word
// commands, the status rules, moves by identity, save as / export / import
// with their failures, the sample's line ends, the transcription edit and the
// close question. Name prompts are answered from a timer that waits for the
// modal query; boxes and file prompts through their seams.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "captioned.h"
#include "checktree.h"
#include "cp1251.h"
#include "dialogtestutil.h"
#include "dictfile.h"
#include "dicteditor.h"
#include "dicttestutil.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "help.h"
#include "inputquery.h"
#include "messages.h"
#include "qtext.h"
#include "sampa.h"
#include "stringgrid.h"
#include "testutil.h"

namespace {

using testutil::Boxes;
using testutil::Click;
using testutil::Prompts;
using testutil::TreeTexts;
using testutil::WhenModal;

// Names and words are held as cp1251 bytes, while literals in this file are UTF-8, so U converts
// the expected or fixture text before it meets dictionary data. Q goes the other way, letting a
// comparison fail with readable text instead of raw bytes.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }
QString Q(std::string_view cp1251) { return ToQString(cp1251); }

// What an input query showed, and the answer it got.
struct Query {
  // `initial` is what the edit held before the answer overwrote it: empty for a new object, the
  // shown name for a rename.
  QString caption, prompt, initial;
};

// Answers the next input query: `text` and "Да", or "Отмена" when `ok` is false.
void AnswerQuery(const QString& text, bool ok = true, Query* seen = nullptr) {
  // The modal query blocks inside the click that opens it, so the answer has to be armed before
  // that click. The lambda runs after AnswerQuery has returned, hence the capture by value; `seen`
  // is copied as a pointer, and the Query it points to must still exist when the dialog appears.
  WhenModal<TInputQueryDialog>([=](TInputQueryDialog* q) {
    // Read before setText below, otherwise `initial` would hold the answer and not the text the
    // editor offered.
    if (seen != nullptr) *seen = {q->windowTitle(), q->MessageLabel->text(), q->DataEdit->text()};
    q->DataEdit->setText(text);
    QTest::mouseClick(ok ? q->OkBitBtn : q->CancelBitBtn, Qt::LeftButton);
  });
}

// The node at the path of shown texts ("Еда/Фрукты/Летние").
QTreeWidgetItem* Item(QTreeWidget* tree, const QString& path) {
  // Null stands for the invisible root. For "Еда/Фрукты" the first pass searches the top-level
  // items, the second the children of "Еда".
  QTreeWidgetItem* found = nullptr;
  for (const QString& part : path.split('/')) {
    QTreeWidgetItem* next = nullptr;
    const int n = found ? found->childCount() : tree->topLevelItemCount();
    // The search stops at the first match, so of two siblings with the same text only the first
    // can be reached by path. The namesake test picks its nodes by index for that reason.
    for (int i = 0; i < n && next == nullptr; ++i) {
      QTreeWidgetItem* c = found ? found->child(i) : tree->topLevelItem(i);
      if (c->text(0) == part) next = c;
    }
    // One missing part ends the walk with null, which Select turns into a failure naming the whole
    // path.
    if (next == nullptr) return nullptr;
    found = next;
  }
  return found;
}

// The grid's data rows, "key|translation;" each.
QString GridRows(TStringGrid* grid) {
  // Row 0 is the heading row and is skipped. An empty subgroup still has one blank data row, so it
  // gives "|;" and not an empty string.
  QString out;
  for (int r = 1; r < grid->RowCount(); ++r)
    out += Q(grid->GetCells(0, r)) + "|" + Q(grid->GetCells(1, r)) + ";";
  return out;
}

// Builds a status string from its first character, which holds the level flag, and the remainder.
// Status('1', 29 zeros) gives the 30 characters of a word that is not at the initial level.
std::string Status(char first, std::string_view rest) {
  std::string s(1, first);
  s += rest;
  return s;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, and for data-driven tests around
// each data row, so a test may change its dictionary freely without affecting the next. The usual
// course is to open an editor on dict_, pick a node with Select, click, then compare three things:
// the widgets, the editor's Copy() and the untouched source.
class DictEditorTest : public QObject {
  Q_OBJECT

 private:
  // The source handed to the editors. Tests look at it again after editing to show that the
  // changes went to the editor's copy alone.
  std::unique_ptr<TDictTopicsList> dict_;

  // Takes UTF-8 so that paths can be plain literals. A failed QVERIFY2 returns from this helper,
  // not from the test that called it.
  void Select(TDictDataEditor& e, const char* path) {
    QTreeWidgetItem* item = Item(e.NavigatorTreeView, QString::fromUtf8(path));
    QVERIFY2(item != nullptr, path);
    e.NavigatorTreeView->setCurrentItem(item);
  }

  // Zero-based topic, group and subgroup indexes: Sub(d, 0, 0, 1) is "Зимние" in the fixture.
  // Indexes are positions, so they shift when a sibling is deleted or moved.
  const TDictNode* Sub(const TDictTopicsList& d, int t, int g, int s) {
    return d.Node(t)->Groups()->Node(g)->SubGroups()->Node(s);
  }

 private slots:
  void init() {
    // Еда{Фрукты{Летние[яблоко, груша], Зимние*скрыто[]}, Овощи{}}, Дом{Мебель{Кухня[стол]}}
    dict_ = std::make_unique<TDictTopicsList>();
    // The shape serves the button tests: "Еда" and "Летние" have a sibling after them, "Зимние"
    // has one before it, and "Зимние" has no words at all.
    TDictNode* food = dict_->AddNode(U("Еда"));
    TDictNode* fruit = food->Groups()->AddNode(U("Фрукты"));
    TDictNode* summer = fruit->SubGroups()->AddNode(U("Летние"));
    summer->Words()->AddWord(
        testutil::MakeWord(U("яблоко"), "apple", "{p@l", U("/eng/An %apple%."), Status('1', std::string(29, '0'))));
    // The closing "1" is a marker. It lets the change test see that the characters after the first
    // survive an edit, which a status of zeros alone could not show.
    summer->Words()->AddWord(testutil::MakeWord(U("груша"), "pear", "pe@", "", "0" + std::string(28, '0') + "1"));
    // The tree shows only the part before the asterisk, so paths say "Зимние" while the stored
    // name keeps "*скрыто".
    fruit->SubGroups()->AddNode(U("Зимние*скрыто"));
    food->Groups()->AddNode(U("Овощи"));
    TDictNode* kitchen = dict_->AddNode(U("Дом"))->Groups()->AddNode(U("Мебель"))->SubGroups()->AddNode(U("Кухня"));
    kitchen->Words()->AddWord(testutil::MakeWord(U("стол"), "table", "teIbl", "", std::string(30, '0')));
    // Deliberately different from the "Русский" an editor's copy starts with, so that a test can
    // tell the two apart.
    dict_->NativeLanguage = U("Родной");
  }
  void cleanup() {
    // Removes a help window left by a test so that it does not reach the next one. Deleting null
    // does nothing, so tests that opened no help need no check.
    delete Help::window();
    dict_.reset();
  }

  // ---- views and control states

  void opensOnACopyWithTheFirstNodeSelected() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("Редактор данных словаря"));
    QCOMPARE(e.NavigatorPanel->Caption(), U("Навигатор"));
    QCOMPARE(e.DataPanel->Caption(), U("Текущий набор данных"));
    QCOMPARE(e.EditorPanel->Caption(), U("Текущие данные"));
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("Еда,Фрукты,Летние,Зимние,Овощи,Дом,Мебель,Кухня"));
    QCOMPARE(e.NavigatorTreeView->currentItem(), e.NavigatorTreeView->topLevelItem(0));
    // A deep copy: nothing shared, and the language names are the copy's own.
    QCOMPARE(testutil::DumpDict(e.Copy(), true), testutil::DumpDict(*dict_, true));
    // Equal dumps with different node addresses show that the content was duplicated and the nodes
    // are not shared.
    QVERIFY(e.Copy().Node(0) != dict_->Node(0));
    // The source says "Родной" here, yet the dumps above are equal, so the dump does not cover the
    // language names and they need checks of their own.
    QCOMPARE(Q(e.Copy().NativeLanguage), QStringLiteral("Русский"));
    QVERIFY(!e.Modified());

    // A topic: no words of its own.
    QCOMPARE(e.DataStack->currentWidget(), e.NoDataPanel);
    QCOMPARE(e.EditorStack->currentWidget(), e.BlankPanel);
    QVERIFY(!e.EditorPanel->isEnabled());
    // With a topic current, a new topic can go beside it and a new group into it. A subgroup needs
    // a group, so that button stays off until a group or a subgroup is selected.
    QVERIFY(e.NewTopicBitBtn->isEnabled() && e.NewGroupBitBtn->isEnabled());
    QVERIFY(!e.NewSubGroupBitBtn->isEnabled());
    QVERIFY(e.RenameBitBtn->isEnabled() && e.DeleteBitBtn->isEnabled());
    // "Еда" is the first of two topics: nothing to swap with above, "Дом" below.
    QVERIFY(!e.GroupUpSBtn->isEnabled() && e.GroupDownSBtn->isEnabled());
    for (QPushButton* b : {e.AddDataBitBtn, e.ChangeDataBitBtn, e.DeleteDataBitBtn, e.DataUpSBtn, e.DataDownSBtn})
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

    Select(e, "Еда/Фрукты");
    // A group can take subgroups but has no words itself, so the data side still shows the "no
    // data" panel.
    QVERIFY(e.NewSubGroupBitBtn->isEnabled());
    QCOMPARE(e.DataStack->currentWidget(), e.NoDataPanel);

    // A subgroup: its words in the grid, row 1 in the edits.
    Select(e, "Еда/Фрукты/Летние");
    QCOMPARE(e.DataStack->currentWidget(), e.DataPanel);
    QVERIFY(e.EditorPanel->isEnabled());
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("яблоко|apple;груша|pear;"));
    // GetCells takes the column first, then the row; this is the heading of the key column.
    QCOMPARE(e.DataStringGrid->GetCells(0, 0), std::string());
    QCOMPARE(e.DataStringGrid->ColWidths(0), 153);
    QCOMPARE(e.DataStringGrid->ColWidths(1), 145);
    QCOMPARE(e.DataStringGrid->DefaultRowHeight(), 16);
    QCOMPARE(e.DataStringGrid->Row(), 1);
    QCOMPARE(e.KeyWordEdit->text(), QStringLiteral("яблоко"));
    QCOMPARE(e.TranslateEdit->text(), QStringLiteral("apple"));
    // Bytes() is the stored transcription, text() its drawing. They can differ, so both are
    // checked against the same source string.
    QCOMPARE(e.TranscriptionEdit->Bytes(), std::string("{p@l"));
    QCOMPARE(e.TranscriptionEdit->text(), TranscriptionText("{p@l"));
    QCOMPARE(e.SampleMemo->Text(), U("/eng/An %apple%."));
    QVERIFY(!e.FirstLevelCheckBox->isChecked());  // status "1..."
    QVERIFY(e.AddDataBitBtn->isEnabled() && e.ChangeDataBitBtn->isEnabled() && e.DeleteDataBitBtn->isEnabled());
    QVERIFY(!e.DataUpSBtn->isEnabled() && e.DataDownSBtn->isEnabled());

    // Changing the row from code must refill the edits and button states just as a user's click
    // would; later tests depend on this to pick a word.
    e.DataStringGrid->SetRow(2);
    QCOMPARE(e.KeyWordEdit->text(), QStringLiteral("груша"));
    QVERIFY(e.FirstLevelCheckBox->isChecked());
    QVERIFY(e.DataUpSBtn->isEnabled() && !e.DataDownSBtn->isEnabled());

    // An empty subgroup: one empty row, nothing to change or delete; the edits emptied.
    Select(e, "Еда/Фрукты/Зимние");
    // The two rows are the heading and one blank line, not two words.
    QCOMPARE(e.DataStringGrid->RowCount(), 2);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("|;"));
    QVERIFY(e.KeyWordEdit->text().isEmpty() && e.TranscriptionEdit->text().isEmpty());
    QVERIFY(e.AddDataBitBtn->isEnabled());
    QVERIFY(!e.ChangeDataBitBtn->isEnabled() && !e.DeleteDataBitBtn->isEnabled());
    QVERIFY(!e.DataUpSBtn->isEnabled() && !e.DataDownSBtn->isEnabled());
    // The group arrows follow the node's place among its siblings, independent of the words:
    // "Зимние" is the second of two, so only Up is on.
    QVERIFY(e.GroupUpSBtn->isEnabled() && !e.GroupDownSBtn->isEnabled());
  }

  // ---- word commands and the status rules

  void addSetsTheStatusFromTheCheckBox_data() {
    QTest::addColumn<bool>("firstLevel");
    QTest::addColumn<QString>("status");
    // Both expected values are 30 characters long. The check box decides the first one, "0" when
    // ticked and "1" when not, and the other 29 start as zeros.
    QTest::newRow("initial level") << true << QString(30, '0');
    QTest::newRow("not initial") << false << ("1" + QString(29, '0'));
  }
  void addSetsTheStatusFromTheCheckBox() {
    QFETCH(bool, firstLevel);
    QFETCH(QString, status);
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    // Starts from the empty subgroup, so the added word must be Word(0) and grid row 1.
    Select(e, "Еда/Фрукты/Зимние");
    e.KeyWordEdit->setText(QStringLiteral("слива"));
    e.TranslateEdit->setText(QStringLiteral("plum"));
    // Sets the raw bytes, bypassing the keyboard path that transcriptionEditDrawsSampa covers.
    e.TranscriptionEdit->SetBytes("plVm");
    e.SampleMemo->SetText(U("/eng/A %plum%."));
    e.FirstLevelCheckBox->setChecked(firstLevel);
    Click(e.AddDataBitBtn);
    const TLessonData* w = Sub(e.Copy(), 0, 0, 1)->Words()->Word(0);
    QVERIFY(w != nullptr);
    QCOMPARE(Q(w->KeyWord), QStringLiteral("слива"));
    QCOMPARE(Q(w->Translation), QStringLiteral("plum"));
    QCOMPARE(w->Transcription.str(), std::string("plVm"));
    QCOMPARE(w->Sample.str(), U("/eng/A %plum%."));
    QCOMPARE(Q(w->Status), status);
    QCOMPARE(w->Kind, dkWord);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("слива|plum;"));
    QCOMPARE(e.DataStringGrid->Row(), 1);
    QVERIFY(e.ChangeDataBitBtn->isEnabled() && e.DeleteDataBitBtn->isEnabled());
    QVERIFY(e.Modified());

    // A second word goes last and its row becomes current.
    e.KeyWordEdit->setText(QStringLiteral("вишня"));
    Click(e.AddDataBitBtn);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("слива|plum;вишня|plum;"));
    QCOMPARE(e.DataStringGrid->Row(), 2);
  }

  void changeKeepsStatusCharactersTwoToThirty() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Летние");
    // Grid rows count from 1 after the heading and words from 0, so row 2 is Word(1) below.
    e.DataStringGrid->SetRow(2);  // груша, status "0" 28 x "0" "1"
    QVERIFY(e.FirstLevelCheckBox->isChecked());
    e.FirstLevelCheckBox->setChecked(false);
    e.TranslateEdit->setText(QStringLiteral("pear tree"));
    Click(e.ChangeDataBitBtn);
    const TLessonData* w = Sub(e.Copy(), 0, 0, 0)->Words()->Word(1);
    // The stored "0", 28 zeros, "1" becomes "1", 28 zeros, "1": the check box replaces the first
    // character and the remaining 29 stay. Rebuilding the status as for a new word would lose the
    // final "1".
    QCOMPARE(w->Status.str(), "1" + std::string(28, '0') + "1");
    QCOMPARE(Q(w->Translation), QStringLiteral("pear tree"));
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("яблоко|apple;груша|pear tree;"));
    QCOMPARE(e.DataStringGrid->Row(), 2);
    // The source is untouched.
    QCOMPARE(Q(Sub(*dict_, 0, 0, 0)->Words()->Word(1)->Translation), QStringLiteral("pear"));

    e.FirstLevelCheckBox->setChecked(true);
    Click(e.ChangeDataBitBtn);
    // `w` was fetched before this second change and is read again here, so the test also relies on
    // Change updating the word in place and not replacing the object.
    QCOMPARE(w->Status.str(), std::string(29, '0') + "1");
  }

  void deleteAndMoveWords() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Летние");
    // Down moves the word and the row follows it.
    Click(e.DataDownSBtn);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("груша|pear;яблоко|apple;"));
    QCOMPARE(e.DataStringGrid->Row(), 2);
    QCOMPARE(e.KeyWordEdit->text(), QStringLiteral("яблоко"));
    // The moved word is now in the last row, so the arrow that moved it goes off.
    QVERIFY(!e.DataDownSBtn->isEnabled());
    Click(e.DataUpSBtn);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("яблоко|apple;груша|pear;"));
    QCOMPARE(e.DataStringGrid->Row(), 1);

    // Deleting the last row keeps the row number, at most the last row.
    e.DataStringGrid->SetRow(2);
    // Row 2 of two goes, leaving one word; the row number is cut from 2 to 1 and the edits load
    // that word.
    Click(e.DeleteDataBitBtn);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("яблоко|apple;"));
    QCOMPARE(e.DataStringGrid->Row(), 1);
    QCOMPARE(e.KeyWordEdit->text(), QStringLiteral("яблоко"));
    // The last word: one empty row stays current, nothing left to delete.
    Click(e.DeleteDataBitBtn);
    // The model is really empty although the grid goes on showing a row; the blank row does not
    // stand for a word.
    QCOMPARE(Sub(e.Copy(), 0, 0, 0)->Words()->Count(), 0);
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("|;"));
    QCOMPARE(e.DataStringGrid->Row(), 1);
    QVERIFY(e.KeyWordEdit->text().isEmpty());
    QVERIFY(!e.DeleteDataBitBtn->isEnabled() && !e.ChangeDataBitBtn->isEnabled());
    QCOMPARE(Sub(*dict_, 0, 0, 0)->Words()->Count(), 2);
  }

  void sampleLineBreaksAreStoredAsCrLf() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Зимние");
    e.KeyWordEdit->setText(QStringLiteral("слово"));
    e.SampleMemo->setFocus();
    e.SampleMemo->clear();
    // The first line and the line break go in as key events, to exercise what Return does in the
    // memo. The Cyrillic line is inserted directly.
    QTest::keyClicks(e.SampleMemo, QStringLiteral("/eng/one"));
    QTest::keyClick(e.SampleMemo, Qt::Key_Return);
    e.SampleMemo->insertPlainText(QStringLiteral("/rus/два"));
    Click(e.AddDataBitBtn);
    const TLessonData* w = Sub(e.Copy(), 0, 0, 1)->Words()->Word(0);
    // The memo keeps a break as a new text block; on storing it becomes the two characters CR LF.
    QCOMPARE(w->Sample.str(), U("/eng/one\r\n/rus/два"));

    // A stored CR LF shows as two lines, and survives the dictionary file.
    e.DataStringGrid->SetRow(1);
    // Two blocks mean CR LF was read back as a single break; taking CR and LF as separate breaks
    // would give three.
    QCOMPARE(e.SampleMemo->document()->blockCount(), 2);
    QCOMPARE(e.SampleMemo->document()->firstBlock().text(), QStringLiteral("/eng/one"));
    testutil::TempDir dir;
    const auto file = dir / "crlf.utd";
    QVERIFY(SaveDictionaryFile(file, e.Copy()));
    TDictTopicsList back;
    QVERIFY(LoadDictionaryFile(file, back));
    QCOMPARE(Sub(back, 0, 0, 1)->Words()->Word(0)->Sample.str(), U("/eng/one\r\n/rus/два"));
  }

  void transcriptionEditDrawsSampa() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Летние");
    QCOMPARE(e.TranscriptionEdit->font().family(), TranscriptionFont(QFont()).family());
    QCOMPARE(e.TranscriptionEdit->font().pixelSize(), 13);
    // Loaded bytes come back as they were, whatever the drawing.
    const std::string odd = "'mVD@\xE6";
    e.TranscriptionEdit->SetBytes(odd);
    QCOMPARE(e.TranscriptionEdit->Bytes(), odd);

    e.TranscriptionEdit->SetBytes("");
    e.TranscriptionEdit->setFocus();
    // The edit redraws as keys arrive, so the raw bytes must be tracked apart from the text, or
    // later keys would be added to already drawn signs.
    QTest::keyClicks(e.TranscriptionEdit, QStringLiteral("'fA:D@"));
    QCOMPARE(e.TranscriptionEdit->Bytes(), std::string("'fA:D@"));
    QCOMPARE(e.TranscriptionEdit->text(), TranscriptionText("'fA:D@"));
    // Holds only without the SAMPA font, when the drawing falls back to Unicode phonetic signs.
    // The six typed characters give six signs: ' to ˈ, A to ɑ, : to ː, D to ð, @ to ə, with f
    // unchanged.
    if (!SampaFontAvailable()) QCOMPARE(e.TranscriptionEdit->text(), QString::fromUtf8("ˈfɑːðə"));
    // Typing in the middle keeps the caret where it was.
    e.TranscriptionEdit->setCursorPosition(1);
    // The caret stands between ' and f. The new sign goes in there and the caret moves from 1 to
    // 2; a redraw that reset the text without restoring the caret would leave it elsewhere.
    QTest::keyClicks(e.TranscriptionEdit, QStringLiteral("@"));
    QCOMPARE(e.TranscriptionEdit->cursorPosition(), 2);
    QCOMPARE(e.TranscriptionEdit->Bytes(), std::string("'@fA:D@"));
  }

  // ---- structure commands

  void newObjectsAreAddedAndSelected() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Query seen;
    // The blanks around the name check that a new object's name is trimmed. Rename differs: it
    // keeps the text as typed.
    AnswerQuery(QStringLiteral("  Транспорт  "), true, &seen);
    Click(e.NewTopicBitBtn);
    QCOMPARE(seen.caption, QStringLiteral("Имя объекта"));
    QCOMPARE(seen.prompt, QStringLiteral("Определите имя нового объекта. Оно должно быть уникально в пределах проекта."));
    QCOMPARE(seen.initial, QString());
    // Index 2, since a new topic goes after the two from the fixture.
    QCOMPARE(Q(e.Copy().Node(2)->Name), QStringLiteral("Транспорт"));
    QCOMPARE(e.Copy().Node(2)->Kind, dkTopic);
    // The new node becoming current matters for what follows: the next two commands put the group
    // and the subgroup under it without any selection in between.
    QCOMPARE(e.NavigatorTreeView->currentItem()->text(0), QStringLiteral("Транспорт"));

    AnswerQuery(QStringLiteral("Городской"), true, &seen);
    Click(e.NewGroupBitBtn);
    QCOMPARE(seen.caption, QStringLiteral("Имя группы"));
    QCOMPARE(seen.prompt, QStringLiteral("Определите имя новой группы. Оно должно быть уникально в пределах темы."));
    AnswerQuery(QStringLiteral("Автобус"), true, &seen);
    Click(e.NewSubGroupBitBtn);
    QCOMPARE(seen.caption, QStringLiteral("Имя подгруппы"));
    QCOMPARE(seen.prompt, QStringLiteral("Определите имя новой подгруппы. Оно должно быть уникально в пределах группы."));
    // From a subgroup a new subgroup goes into the same group, a new group into its topic.
    AnswerQuery(QStringLiteral("Трамвай"));
    Click(e.NewSubGroupBitBtn);
    AnswerQuery(QStringLiteral("Дальний"));
    Click(e.NewGroupBitBtn);
    QCOMPARE(TreeTexts(e.NavigatorTreeView),
             QStringLiteral("Еда,Фрукты,Летние,Зимние,Овощи,Дом,Мебель,Кухня,Транспорт,Городской,Автобус,Трамвай,Дальний"));
    const TDictNode* transport = e.Copy().Node(2);
    // "Городской" and "Дальний". The second was added while a subgroup was current, so the command
    // climbed to the topic to find its parent.
    QCOMPARE(transport->Groups()->Count(), 2);
    QCOMPARE(transport->Groups()->Node(0)->Kind, dkGroup);
    QCOMPARE(transport->Groups()->Node(0)->SubGroups()->Node(1)->Kind, dkSubGroup);
    QCOMPARE(Q(transport->Groups()->Node(0)->SubGroups()->Node(1)->Name), QStringLiteral("Трамвай"));

    // "Отмена" adds nothing.
    AnswerQuery(QStringLiteral("Лишний"), false);
    Click(e.NewTopicBitBtn);
    // Still the two fixture topics and "Транспорт".
    QCOMPARE(e.Copy().Count(), 3);

    // A new subgroup starts with one empty row.
    Select(e, "Транспорт/Городской/Автобус");
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("|;"));
    QVERIFY(!e.ChangeDataBitBtn->isEnabled() && !e.DeleteDataBitBtn->isEnabled());
  }

  void renameAsTypedAndBlankRenameDoesNothing() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Зимние");
    AnswerQuery(QStringLiteral("   "));
    // A name of blanks alone is refused without a message, and the editor does not count as
    // modified.
    Click(e.RenameBitBtn);
    QCOMPARE(Q(Sub(e.Copy(), 0, 0, 1)->Name), QStringLiteral("Зимние*скрыто"));
    QVERIFY(!e.Modified());

    Query seen;
    AnswerQuery(QStringLiteral(" Осенние"), true, &seen);
    Click(e.RenameBitBtn);
    QCOMPARE(seen.caption, QStringLiteral("Изменить имя объекта"));
    QCOMPARE(seen.prompt, QStringLiteral("Измените имя выделенного объекта. Оно должно быть уникально в пределах темы."));
    // Only the shown part is offered for editing. Whatever is confirmed replaces the full stored
    // name, including the part after the asterisk.
    QCOMPARE(seen.initial, QStringLiteral("Зимние"));
    // Kept as typed: the leading blank stays, the hidden text is gone.
    QCOMPARE(Q(Sub(e.Copy(), 0, 0, 1)->Name), QStringLiteral(" Осенние"));
    QCOMPARE(e.NavigatorTreeView->currentItem()->text(0), QStringLiteral(" Осенние"));
    QVERIFY(e.Modified());
  }

  void deleteTopicGroupAndSubgroup() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Летние");
    Click(e.DeleteBitBtn);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("Еда,Фрукты,Зимние,Овощи,Дом,Мебель,Кухня"));
    QCOMPARE(e.Copy().Node(0)->Groups()->Node(0)->SubGroups()->Count(), 1);
    // With "Летние" gone, "Зимние" moves from index 1 to 0.
    QCOMPARE(Q(Sub(e.Copy(), 0, 0, 0)->Name), QStringLiteral("Зимние*скрыто"));

    Select(e, "Еда/Овощи");
    Click(e.DeleteBitBtn);
    QCOMPARE(e.Copy().Node(0)->Groups()->Count(), 1);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("Еда,Фрукты,Зимние,Дом,Мебель,Кухня"));

    // A topic goes with everything below it, while its subgroup is on show.
    Select(e, "Дом/Мебель/Кухня");
    // Goes from the subgroup up to its own topic, so the delete removes the node whose words were
    // displayed a moment ago.
    e.NavigatorTreeView->setCurrentItem(e.NavigatorTreeView->topLevelItem(1));
    Click(e.DeleteBitBtn);
    QCOMPARE(e.Copy().Count(), 1);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("Еда,Фрукты,Зимние"));
    QVERIFY(e.NavigatorTreeView->currentItem() != nullptr);

    // Deletes whichever node was left current, which the test does not pin down. The topic is then
    // picked by index, so the final delete does not depend on that choice.
    Click(e.DeleteBitBtn);
    e.NavigatorTreeView->setCurrentItem(e.NavigatorTreeView->topLevelItem(0));
    Click(e.DeleteBitBtn);
    QCOMPARE(e.Copy().Count(), 0);
    QCOMPARE(e.NavigatorTreeView->topLevelItemCount(), 0);
    // With no node current, a new topic is the one structure command that still makes sense.
    QVERIFY(!e.DeleteBitBtn->isEnabled() && !e.NewGroupBitBtn->isEnabled() && !e.RenameBitBtn->isEnabled());
    QVERIFY(e.NewTopicBitBtn->isEnabled());
    QCOMPARE(dict_->Count(), 2);
  }

  void upAndDownMoveTheSelectedNamesake() {
    // Two topics of the same name, told apart by their groups.
    TDictTopicsList twins;
    // ASCII letters have the same bytes in cp1251, so these names need no conversion.
    twins.AddNode("A")->Groups()->AddNode("first");
    twins.AddNode("A")->Groups()->AddNode("second");
    twins.AddNode("B");
    TDictDataEditor e(nullptr, &twins);
    e.show();
    e.NavigatorTreeView->setCurrentItem(e.NavigatorTreeView->topLevelItem(1));
    QVERIFY(e.GroupUpSBtn->isEnabled());  // the second "A" is not the first sibling
    QVERIFY(e.GroupDownSBtn->isEnabled());
    // Looking the topic up by name would find the first "A", which cannot go up. The swap in the
    // next check shows that the selected node itself moved.
    Click(e.GroupUpSBtn);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("A,second,A,first,B"));
    // The refill selects the first node.
    QCOMPARE(e.NavigatorTreeView->currentItem(), e.NavigatorTreeView->topLevelItem(0));

    // Down on the first of the namesakes (now "second") moves it, not "first".
    Click(e.GroupDownSBtn);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("A,first,A,second,B"));
    // Index 1 is again the "A" holding "second". Moving it down swaps it with "B", giving A, B, A
    // at the top level.
    e.NavigatorTreeView->setCurrentItem(e.NavigatorTreeView->topLevelItem(1));
    Click(e.GroupDownSBtn);
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("A,first,B,A,second"));
    e.NavigatorTreeView->setCurrentItem(e.NavigatorTreeView->topLevelItem(2));
    QVERIFY(!e.GroupDownSBtn->isEnabled());
    // Four commas mean five nodes: after all the moves nothing was lost or doubled.
    QCOMPARE(TreeTexts(e.NavigatorTreeView).count(','), 4);

    // Subgroups move inside their group.
    TDictDataEditor f(nullptr, dict_.get());
    f.show();
    Select(f, "Еда/Фрукты/Зимние");
    Click(f.GroupUpSBtn);
    QCOMPARE(TreeTexts(f.NavigatorTreeView), QStringLiteral("Еда,Фрукты,Зимние,Летние,Овощи,Дом,Мебель,Кухня"));
    // "Летние" is now at index 1 and still has its two words, so a move takes the contents along.
    QCOMPARE(Sub(f.Copy(), 0, 0, 1)->Words()->Count(), 2);
  }

  // ---- files

  void saveAsReopensToTheSameTree() {
    testutil::TempDir dir;
    const auto file = dir / "mine.utd";
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    // May be armed before Select because the timer waits for a query to open; selecting a node
    // opens none.
    AnswerQuery(QStringLiteral("Новая"));
    Select(e, "Дом/Мебель");
    Click(e.NewSubGroupBitBtn);
    Prompts p(QString::fromStdString(file.string()));
    Boxes boxes;
    Click(e.SaveAsBitBtn);
    QCOMPARE(p.asked.size(), size_t(1));
    QCOMPARE(p.asked[0].kind, prompts::Kind::SaveFile);
    QCOMPARE(p.asked[0].title, QStringLiteral("Сохранить словарь как..."));
    QCOMPARE(p.asked[0].filter, QStringLiteral("Пользовательские словари (*.utd)|*.utd"));
    QCOMPARE(p.asked[0].defaultExt, QStringLiteral("utd"));
    QVERIFY(p.asked[0].initial.endsWith("/Data/"));
    QVERIFY(boxes.asked.empty());
    // A successful save clears the modified flag, which is what later lets the editor close
    // without a question.
    QVERIFY(!e.Modified());

    TDictTopicsList back;
    QVERIFY(LoadDictionaryFile(file, back));
    // Compared with the copy, not with dict_, because the file must contain the subgroup added
    // above.
    QCOMPARE(testutil::DumpDict(back, true), testutil::DumpDict(e.Copy(), true));
    QVERIFY(testutil::DumpDict(back, false).find(U("Новая")) != std::string::npos);
    // The dictionary alone: the file ends right after the last topic.
    TMemoryStream image;
    QVERIFY(e.Copy().SaveToStream(&image));
    // Equal sizes show that nothing follows the dictionary in the file.
    QCOMPARE(testutil::ReadFile(file).size(), size_t(image.Size()));
    QVERIFY(!std::filesystem::exists(file.string() + ".les"));
  }

  void failingSaveKeepsTheOldFile() {
    testutil::TempDir dir;
    const auto file = dir / "old.utd";
    // 64 bytes fit under the limit of 100 used below, while the dictionary does not. The save
    // therefore fails on size, and the old content can be compared byte for byte.
    const testutil::Bytes old(64, 'x');
    testutil::WriteFile(file, old);
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Select(e, "Еда/Фрукты/Летние");
    // Makes the copy modified, so that the flag staying set after the failed save means something.
    Click(e.DeleteDataBitBtn);
    Prompts p(QString::fromStdString(file.string()));
    Boxes boxes;
    // Starts as true so that the check below also fails if the callback was not run at all.
    bool saved = true;
    testutil::UnderFileSizeLimit(100, [&] {
      saved = e.OnSaveAs();
      return saved;
    });
    QVERIFY(!saved);
    QCOMPARE(testutil::ReadFile(file), old);
    QCOMPARE(boxes.asked.size(), size_t(1));
    QCOMPARE(boxes.asked[0].kind, messages::Kind::Error);
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.asked[0].text,
             QStringLiteral("Ошибка записи файла. Возможно на устройстве-приемние нет свободного места."));
    QVERIFY(e.Modified());

    // A failing export shows the same box; a good one writes the text and counts as saved.
    const auto text = dir / "old.txt";
    testutil::WriteFile(text, old);
    // From here the newer seam answers the file prompts, with the text file's path; `boxes` goes
    // on counting across both parts.
    Prompts p2(QString::fromStdString(text.string()));
    testutil::UnderFileSizeLimit(100, [&] { return e.OnExport(); });
    QCOMPARE(testutil::ReadFile(text), old);
    QCOMPARE(boxes.asked.size(), size_t(2));
    QCOMPARE(boxes.asked[1].text, boxes.asked[0].text);
    // The same export without the size limit. The box count stays at 2, so success is silent.
    Click(e.ExportBitBtn);
    QCOMPARE(p2.asked.back().filter, QStringLiteral("Текстовые файлы (*.txt)|*.txt"));
    QCOMPARE(p2.asked.back().defaultExt, QStringLiteral("txt"));
    QCOMPARE(boxes.asked.size(), size_t(2));
    QVERIFY(!e.Modified());
    TDictTopicsList back;
    // Zero is the import's success result. The single word below matches the one deleted at the
    // start, so the export wrote the edited copy.
    QCOMPARE(back.ImportFromText(text), 0);
    QCOMPARE(Sub(back, 0, 0, 0)->Words()->Count(), 1);

    // A cancelled prompt writes nothing and shows nothing.
    Prompts none{QString()};
    QVERIFY(!e.OnSaveAs());
    QCOMPARE(boxes.asked.size(), size_t(2));
  }

  void importReplacesOnlyOnSuccess() {
    testutil::TempDir dir;
    const auto bad = dir / "bad.txt";
    testutil::WriteFile(bad, U("Тема\r\n\tГруппа\r\n\t\t\tслово\tword\r\n"));  // a word without its subgroup
    const auto good = dir / "good.txt";
    // The number of leading tabs gives the level: none for a topic, one for a group, two for a
    // subgroup, three for a word. Lines starting with @ set the language names. The quotes around
    // the transcription are not part of it, as the check for "w3:d" shows.
    testutil::WriteFile(good, U("@NATIVLANGUAGE Родной\r\n@FORIGINLANGUAGE Чужой\r\nТема\r\n\tГруппа\r\n\t\tПодгруппа\r\n"
                                "\t\t\tслово\tword\t\"w3:d\"\t\r\n"));
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    // A node deep in the last topic, so a refill of the tree after the failed import would show up
    // as a changed selection.
    Select(e, "Дом/Мебель/Кухня");
    const QString before = TreeTexts(e.NavigatorTreeView);
    {
      // The inner block ends these seams before the next pair is set up, so the second import
      // starts with empty lists of questions.
      Prompts p(QString::fromStdString(bad.string()));
      Boxes boxes;
      Click(e.ImportBitBtn);
      QCOMPARE(p.asked[0].kind, prompts::Kind::OpenFile);
      QCOMPARE(p.asked[0].title, QStringLiteral("Импортировать из"));
      QCOMPARE(p.asked[0].filter, QStringLiteral("Text files (*.txt)|*.TXT"));
      QCOMPARE(boxes.asked.size(), size_t(1));
      QCOMPARE(boxes.asked[0].text,
               QStringLiteral("Ошибка импорта данных из файла ") + QString::fromStdString(bad.string()) + ".");
    }
    QCOMPARE(TreeTexts(e.NavigatorTreeView), before);
    // The bad file has a valid topic and group before the faulty line. Reading it straight into
    // the copy would leave those behind.
    QCOMPARE(testutil::DumpDict(e.Copy(), true), testutil::DumpDict(*dict_, true));
    QCOMPARE(e.NavigatorTreeView->currentItem()->text(0), QStringLiteral("Кухня"));
    QVERIFY(!e.Modified());

    {
      Prompts p(QString::fromStdString(good.string()));
      Boxes boxes;
      Click(e.ImportBitBtn);
      QVERIFY(boxes.asked.empty());
    }
    QCOMPARE(TreeTexts(e.NavigatorTreeView), QStringLiteral("Тема,Группа,Подгруппа"));
    QCOMPARE(Q(e.Copy().NativeLanguage), QStringLiteral("Родной"));
    QCOMPARE(Q(e.Copy().ForeignLanguage), QStringLiteral("Чужой"));
    QCOMPARE(Sub(e.Copy(), 0, 0, 0)->Words()->Word(0)->Transcription.str(), std::string("w3:d"));
    // An import counts as an unsaved change, even though its content came from a file.
    QVERIFY(e.Modified());
    Select(e, "Тема/Группа/Подгруппа");
    QCOMPARE(GridRows(e.DataStringGrid), QStringLiteral("слово|word;"));
  }

  // ---- closing

  void closeAsksOnlyWithUnsavedChanges() {
    {
      // The number is the answer given to each box: 2 for "Нет", 1 for "Да". Here none should
      // appear, so an unexpected question would show in the list.
      Boxes boxes(2);
      TDictDataEditor e(nullptr, dict_.get());
      e.show();
      Click(e.OkBitBtn);
      // The dialog's result is 1 for Ok and 2 for Cancel or Esc, whatever was answered to the
      // close question.
      QCOMPARE(e.result(), 1);
      QVERIFY(boxes.asked.empty());
    }
    {
      // "Нет" closes and drops the edits.
      Boxes boxes(2);
      TDictDataEditor e(nullptr, dict_.get());
      e.show();
      Select(e, "Еда/Фрукты/Летние");
      Click(e.DeleteDataBitBtn);
      Click(e.CancelBitBtn);
      // The question comes on Cancel too: leaving by either button would lose the edits.
      QCOMPARE(boxes.asked.size(), size_t(1));
      QCOMPARE(boxes.asked[0].kind, messages::Kind::Question);
      QCOMPARE(boxes.asked[0].caption, QStringLiteral("Внимание"));
      QCOMPARE(boxes.asked[0].style, 1);
      QVERIFY(!e.isVisible());
      QCOMPARE(e.result(), 2);
    }
    testutil::TempDir dir;
    const auto file = dir / "kept.utd";
    {
      // "Да" saves first; a cancelled prompt keeps the editor open with its edits.
      Boxes boxes(1);
      TDictDataEditor e(nullptr, dict_.get());
      e.show();
      Select(e, "Еда/Фрукты/Летние");
      Click(e.DeleteDataBitBtn);
      {
        // Braces are needed: with parentheses, Prompts cancel(QString()) would declare a function
        // and no prompt would be replaced.
        Prompts cancel{QString()};
        Click(e.OkBitBtn);
        QVERIFY(e.isVisible());
        QVERIFY(e.Modified());
      }
      Prompts p(QString::fromStdString(file.string()));
      Click(e.OkBitBtn);
      // One question per click on Ok. The first led to the cancelled prompt, the second to the
      // save, and both are counted in the same list.
      QCOMPARE(boxes.asked.size(), size_t(2));
      QVERIFY(!e.isVisible());
      QCOMPARE(e.result(), 1);
      TDictTopicsList back;
      QVERIFY(LoadDictionaryFile(file, back));
      QCOMPARE(Sub(back, 0, 0, 0)->Words()->Count(), 1);
    }
    {
      // Saved edits close without a question; Esc is "Отменить".
      Boxes boxes(1);
      TDictDataEditor e(nullptr, dict_.get());
      e.show();
      Select(e, "Еда/Фрукты/Летние");
      Click(e.DeleteDataBitBtn);
      Prompts p(QString::fromStdString(file.string()));
      Click(e.SaveAsBitBtn);
      // Sent to the dialog itself, not to a button, to test the key's own route to Cancel.
      QTest::keyClick(&e, Qt::Key_Escape);
      QVERIFY(boxes.asked.empty());
      QCOMPARE(e.result(), 2);
    }
  }

  void runnerLeavesTheDictionaryUnchanged() {
    const std::string before = testutil::DumpDict(*dict_, true);
    Boxes boxes(2);  // "Нет" to the close question
    // Armed before the runner is called, because ExecuteDictDataEditor does not return until the
    // dialog closes. `this` is captured for Select.
    WhenModal<TDictDataEditor>([this](TDictDataEditor* e) {
      Select(*e, "Еда/Фрукты/Летние");
      e->KeyWordEdit->setText(QStringLiteral("другое"));
      Click(e->ChangeDataBitBtn);
      // Removes the whole subgroup after changing a word in it, so both a word edit and a
      // structure edit have to stay out of the source.
      Click(e->DeleteBitBtn);
      Click(e->OkBitBtn);
    });
    // True because the editor was left with Ok, even though "Нет" dropped the edits; the return
    // value does not say that anything was saved.
    QVERIFY(ExecuteDictDataEditor(nullptr, dict_.get()));
    QCOMPARE(boxes.asked.size(), size_t(1));
    QCOMPARE(testutil::DumpDict(*dict_, true), before);
    // Checked apart from the dump, which leaves the language names out.
    QCOMPARE(Q(dict_->NativeLanguage), QStringLiteral("Родной"));
    // A null override cursor shows that the runner left no busy cursor set.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    WhenModal<TDictDataEditor>([](TDictDataEditor* e) { Click(e->CancelBitBtn); });
    QVERIFY(!ExecuteDictDataEditor(nullptr, dict_.get()));
  }

  void helpOpensContextFive() {
    TDictDataEditor e(nullptr, dict_.get());
    e.show();
    Click(e.HelpBitBtn);
    QVERIFY(Help::window() != nullptr);
    // The help context number forms the page name, so context 5 opens 5.html. The window itself is
    // removed in cleanup.
    QVERIFY(Help::window()->source().toString().contains("5.html"));
  }

  void inputQueryKeepsTheTextOnCancel() {
    // Passed to the query as both the initial text and the place for the answer, so a cancel must
    // leave it alone.
    QString text = QStringLiteral("старое");
    WhenModal<TInputQueryDialog>([](TInputQueryDialog* q) {
      QCOMPARE(q->windowTitle(), QStringLiteral("Заголовок"));
      QCOMPARE(q->MessageLabel->text(), QStringLiteral("Вопрос"));
      QCOMPARE(q->DataEdit->text(), QStringLiteral("старое"));
      QVERIFY(q->MessageLabel->wordWrap());
      // Changes the edit before cancelling; without this, the unchanged `text` below would prove
      // nothing.
      q->DataEdit->setText(QStringLiteral("новое"));
      Click(q->CancelBitBtn);
    });
    QVERIFY(!ExecuteInputQuery(nullptr, QStringLiteral("Заголовок"), QStringLiteral("Вопрос"), text));
    QCOMPARE(text, QStringLiteral("старое"));
    WhenModal<TInputQueryDialog>([](TInputQueryDialog* q) {
      q->DataEdit->setFocus();
      q->DataEdit->setText(QStringLiteral("новое"));
      // Return is sent to the edit, not to a button, so it is the default button that accepts the
      // query and writes "новое" into `text`.
      QTest::keyClick(q->DataEdit, Qt::Key_Return);  // "Да" is the default button
    });
    QVERIFY(ExecuteInputQuery(nullptr, QStringLiteral("Заголовок"), QStringLiteral("Вопрос"), text));
    QCOMPARE(text, QStringLiteral("новое"));
  }
};

// Supplies main with the application object the widgets need and runs the private slots as tests.
// The .moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DictEditorTest)
#include "dicteditor_qtest.moc"
