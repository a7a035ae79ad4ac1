// The grade table and the results dialog: its counters, the table of wrong
// words, saving them as a user dictionary (and a save that fails), and the
// print button's path when nothing is chosen.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "cp1251.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "messages.h"
#include "resultsdialog.h"
#include "stream.h"
#include "stringgrid.h"
#include "testutil.h"

namespace {

// Converts a UTF-8 literal to the CP1251 bytes that the lists and the grid hold, so expected cell
// values go through it as well. ASCII text is the same in both encodings and is compared without
// it.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// Only the key is converted; the translation is stored as given, so callers pass ASCII there.
TLessonData Word(const char* key, const char* translation) {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = U(key);
  w.Translation = translation;
  w.Status = "0";
  return w;
}

// The path is converted but neither trimmed nor case-folded here, which lets Fill hand over two
// spellings of one path.
void AddWrong(TLessonDataListExt& list, const char* path, std::initializer_list<TLessonData> words) {
  TLessonDataExtItem* item = list.AddItem(U(path));
  for (const TLessonData& w : words) item->Words->AddWord(w);
}

// Records message boxes and answers each with 1 for as long as the object lives. The responder
// captures `this`, so the object must stay where it was built, and since the destructor clears the
// responder, two of them must not overlap.
struct TBoxes {
  std::vector<messages::Request> shown;
  TBoxes() {
    messages::setResponder([this](const messages::Request& r) {
      shown.push_back(r);
      return 1;
    });
  }
  ~TBoxes() { messages::setResponder(nullptr); }
};

// Does the same for file prompts. The answer is captured by value because the constructor's
// parameter is gone by the time the prompt is asked; an empty QString plays the cancelled prompt.
struct TSaveAnswer {
  std::vector<prompts::Request> asked;
  explicit TSaveAnswer(QString answer) {
    prompts::setResponder([this, answer](const prompts::Request& r) {
      asked.push_back(r);
      return answer;
    });
  }
  ~TSaveAnswer() { prompts::setResponder(nullptr); }
};

// Wrong words of two blocks whose paths differ only in case and blanks, and of a third.
void Fill(TLessonDataListExt& list) {
  // The two language names become the heading cells of the grid, columns 0 and 1 of row 0.
  list.NativeLanguage = U("Русский");
  list.ForeignLanguage = U("Английский");
  AddWrong(list, "Семья->Родные->Мама", {Word("мама", "mother"), Word("папа", "father")});
  AddWrong(list, "Другое->Цвета->Основные", {Word("красный", "red")});
  AddWrong(list, " семья->РОДНЫЕ->мама ", {Word("брат", "brother")});
}

}  // namespace

// Each test builds its own list and dialog, so they can run alone or in any order. Qt Test runs
// the private slots and feeds gradeTable from gradeTable_data because of the shared name.
class ResultsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void gradeTable_data();
  void gradeTable();
  void countersAndTable();
  void withoutWrongWordsOnlyTheCounters();
  void saveWritesADictionaryThatReopensMerged();
  void cancelledSaveWritesNothing();
  void failedSaveKeepsTheOldFile();
  void failedRebuildWritesNothing();
  void printWithNothingChosen();
};

void ResultsDialogTest::gradeTable_data() {
  QTest::addColumn<int>("total");
  QTest::addColumn<int>("wrong");
  QTest::addColumn<int>("grade");
  // With no answers there is no percentage to divide out; the grade is 0, which the dialog shows
  // as "-".
  QTest::newRow("no answers") << 0 << 0 << 0;
  QTest::newRow("all right") << 10 << 0 << 5;
  // Two wrong of ten leaves 80 % right, the lowest share tested for a 4; the next row, 79 of 100,
  // already gives 3.
  QTest::newRow("80 %") << 10 << 2 << 4;
  QTest::newRow("79 %") << 100 << 21 << 3;
  QTest::newRow("50 %") << 10 << 5 << 3;
  QTest::newRow("30 %") << 10 << 7 << 2;
  QTest::newRow("20 %") << 10 << 8 << 1;
  QTest::newRow("all wrong") << 3 << 3 << 1;
  // 1,600,000,000 right of 2,000,000,000 is 80 %. Multiplying the right answers by 100 in 32 bits
  // would overflow, so this row holds the calculation to a wider range.
  QTest::newRow("large counts") << 2000000000 << 400000000 << 4;
}

void ResultsDialogTest::gradeTable() {
  QFETCH(int, total);
  QFETCH(int, wrong);
  QFETCH(int, grade);
  QCOMPARE(CalcKnowledgeGrade(total, wrong), grade);
}

void ResultsDialogTest::countersAndTable() {
  TLessonDataListExt list;
  Fill(list);
  // The braces give the answer count, the wrong count, the grade and the list. The panels show
  // these numbers as passed: 12 answers stand beside a list of only four words.
  TTreningResultDialog dlg(nullptr, {12, 4, 3, &list});
  QCOMPARE(dlg.windowTitle(), QString("Результаты тренинга"));
  QCOMPARE(dlg.AnswerCountPanel->text(), QString("12"));
  QCOMPARE(dlg.WrongAnswerPanel->text(), QString("4"));
  QCOMPARE(dlg.RezultPanel->text(), QString("3"));
  QCOMPARE(dlg.size(), QSize(506, 387));
  QVERIFY(!dlg.DataBkGndPanel->isHidden());
  TStringGrid& g = *dlg.DataStringGrid;
  // Every word in list order, a word of each block in its own row.
  QCOMPARE(g.RowCount(), 5);
  // GetCells takes the column first, then the row. Row 0 is the heading, so four words make five
  // rows.
  QCOMPARE(g.GetCells(0, 0), U("Русский"));
  QCOMPARE(g.GetCells(1, 0), U("Английский"));
  QCOMPARE(g.GetCells(0, 1), U("мама"));
  QCOMPARE(g.GetCells(1, 2), std::string("father"));
  QCOMPARE(g.GetCells(1, 3), std::string("red"));
  // "brother" keeps its own last row although its path matches the first block; blocks are merged
  // when saved, not in the table.
  QCOMPARE(g.GetCells(1, 4), std::string("brother"));
  QVERIFY(!g.grab().isNull());  // the results painter draws every cell
  QVERIFY(dlg.OkBitBtn->isDefault());
}

void ResultsDialogTest::withoutWrongWordsOnlyTheCounters() {
  TLessonDataListExt empty;
  // The casts give both elements one type, without which the loop's initializer list could not be
  // deduced. An empty list and a null list must look the same.
  for (const TLessonDataListExt* list : {static_cast<const TLessonDataListExt*>(&empty), static_cast<const TLessonDataListExt*>(nullptr)}) {
    TTreningResultDialog dlg(nullptr, {0, 0, 0, list});
    QCOMPARE(dlg.height(), 150);
    QVERIFY(dlg.DataBkGndPanel->isHidden());
    QCOMPARE(dlg.RezultPanel->text(), QString("-"));
    QCOMPARE(dlg.AnswerCountPanel->text(), QString("0"));
    // The window shrinks from 387 to 150 pixels, so the buttons have to move up with it or they
    // would lie outside the visible part.
    QVERIFY(dlg.OkBitBtn->geometry().bottom() < 150);
    QVERIFY(dlg.HelpBitBtn->geometry().bottom() < 150);
  }
}

void ResultsDialogTest::saveWritesADictionaryThatReopensMerged() {
  testutil::TempDir dir;
  const std::filesystem::path file = dir / "wrong.utd";
  TLessonDataListExt list;
  Fill(list);
  TTreningResultDialog dlg(nullptr, {5, 4, 2, &list});
  // No box is expected; the recorder is there so that one would be counted.
  TBoxes boxes;
  TSaveAnswer answer(QString::fromStdString(file.string()));
  QTest::mouseClick(dlg.SaveBitBtn, Qt::LeftButton);
  QCOMPARE(boxes.shown.size(), size_t(0));
  QCOMPARE(answer.asked.size(), size_t(1));
  QCOMPARE(answer.asked[0].title, QString("Сохранить в словарь"));
  QCOMPARE(answer.asked[0].filter, QString("Пользовательские словари (*.utd)|*.utd"));
  QCOMPARE(answer.asked[0].kind, prompts::Kind::SaveFile);

  // The dictionary stream, then an empty task list: a count of 0 and no current task.
  const testutil::Bytes bytes = testutil::ReadFile(file);
  QVERIFY(bytes.size() > 8);
  // Stepping back 8 bytes from the end is valid only because of the size check before it. The tail
  // is two 32-bit numbers, 0 and then -1, whose bytes are all FF.
  const testutil::Bytes tail(bytes.end() - 8, bytes.end());
  QCOMPARE(tail, (testutil::Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  TDictTopicsList reopened;
  {
    // The inner block closes the stream before the reloaded tree is examined.
    TFileStream in(file, TFileStream::fmOpenRead);
    QVERIFY(reopened.LoadFromStream(&in));
  }
  // Three blocks went in, but only two topics come out, "Семья" and "Другое".
  QCOMPARE(reopened.Count(), 2);
  TDictNode* family = reopened.Lookup(U("Семья"));
  // QVERIFY leaves the test on failure, so the null pointer is not followed below.
  QVERIFY(family);
  QCOMPARE(family->Groups()->Count(), 1);
  TDictNode* sub = family->Groups()->Get(0)->SubGroups()->Get(0);
  QCOMPARE(family->Groups()->Get(0)->SubGroups()->Count(), 1);
  // The two spellings of one path are one subgroup with all three words.
  QCOMPARE(sub->Words()->Count(), 3);
  // Words keep the list order across the merge: mother, father, then brother from the third block
  // at index 2.
  QCOMPARE(sub->Words()->Word(2)->Translation.str(), std::string("brother"));
  QVERIFY(testutil::FileCount(dir.path()) == 1);  // no temporary file left behind
}

void ResultsDialogTest::cancelledSaveWritesNothing() {
  testutil::TempDir dir;
  TLessonDataListExt list;
  Fill(list);
  TTreningResultDialog dlg(nullptr, {5, 4, 2, &list});
  TBoxes boxes;
  // Braces are needed: with parentheses this line would declare a function instead of an object.
  TSaveAnswer answer{QString()};
  dlg.OnSaveList();
  // One recorded prompt shows that the save got as far as asking and stopped at the empty answer.
  QCOMPARE(answer.asked.size(), size_t(1));
  QCOMPARE(boxes.shown.size(), size_t(0));
  QCOMPARE(testutil::FileCount(dir.path()), size_t(0));
}

void ResultsDialogTest::failedSaveKeepsTheOldFile() {
  testutil::TempDir dir;
  const std::filesystem::path file = dir / "old.utd";
  const testutil::Bytes old{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  testutil::WriteFile(file, old);
  TLessonDataListExt list;
  Fill(list);
  TTreningResultDialog dlg(nullptr, {5, 4, 2, &list});
  TBoxes boxes;
  TSaveAnswer answer(QString::fromStdString(file.string()));
  // A read-only folder, and a full disk for a user the folder does not stop.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testutil::UnderFileSizeLimit(16, [&] {
    dlg.OnSaveList();
    return true;
  });
  // The rights come back before the checks, because a failing QCOMPARE returns at once and would
  // leave a folder that cannot be cleaned up.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  QCOMPARE(testutil::ReadFile(file), old);
  // A count of 1 means that the old file is still alone, with no partly written temporary file
  // beside it.
  QCOMPARE(testutil::FileCount(dir.path()), size_t(1));
  QCOMPARE(boxes.shown.size(), size_t(1));
  QCOMPARE(boxes.shown[0].kind, messages::Kind::Error);
  QCOMPARE(boxes.shown[0].caption, QString("Ошибка"));
  QCOMPARE(boxes.shown[0].text, QString("Ошибка записи файла. Возможно на устройстве-приемние нет свободного места."));
}

void ResultsDialogTest::failedRebuildWritesNothing() {
  testutil::TempDir dir;
  const std::filesystem::path file = dir / "old.utd";
  const testutil::Bytes old{'k', 'e', 'e', 'p'};
  testutil::WriteFile(file, old);
  TLessonDataListExt list;
  Fill(list);
  // Here the folder is writable and the data is at fault: a path without "->" cannot be placed in
  // the tree. The user sees the same text as for a failed write.
  AddWrong(list, "no arrows here", {Word("слово", "word")});  // names no subgroup
  TTreningResultDialog dlg(nullptr, {5, 5, 1, &list});
  TBoxes boxes;
  TSaveAnswer answer(QString::fromStdString(file.string()));
  dlg.OnSaveList();
  QCOMPARE(testutil::ReadFile(file), old);
  QCOMPARE(testutil::FileCount(dir.path()), size_t(1));
  QCOMPARE(boxes.shown.size(), size_t(1));
  QCOMPARE(boxes.shown[0].text, QString("Ошибка записи файла. Возможно на устройстве-приемние нет свободного места."));
}

void ResultsDialogTest::printWithNothingChosen() {
  TLessonDataListExt list;
  Fill(list);
  TTreningResultDialog dlg(nullptr, {5, 4, 2, &list});
  TBoxes boxes;
  // The print selection opens with every subgroup ticked; clear them and print.
  bool seen = false;
  // Queued before OnPrintList, which runs the selection window's own event loop; the timer fires
  // inside that loop. The locals captured by reference are still alive then.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Waits at most 50 times 20 ms, about a second, for a modal window other than the results
    // dialog. qWait keeps events running so that the window can appear.
    for (int i = 0; i < 50 && (modal == nullptr || modal == &dlg); ++i) {
      QTest::qWait(20);
      modal = QApplication::activeModalWidget();
    }
    if (modal == nullptr || modal == &dlg) return;
    seen = true;
    for (QPushButton* b : modal->findChildren<QPushButton*>()) {
      if (b->objectName() == QString("UnselectAllBitBtn")) b->click();
    }
    // A second pass, so that the ticks are cleared before printing whatever order findChildren
    // returns the buttons in.
    for (QPushButton* b : modal->findChildren<QPushButton*>()) {
      if (b->objectName() == QString("PrintBitBtn")) {
        b->click();
        // Leaves at once, since the click may close the window and the remaining buttons should
        // not be touched after that.
        return;
      }
    }
  });
  dlg.OnPrintList();
  // Without this check, a run in which the selection window was not found could be mistaken for
  // one that was driven.
  QVERIFY(seen);
  QCOMPARE(boxes.shown.size(), size_t(1));
  QCOMPARE(boxes.shown[0].text, QString("Данные для печати документа не выбраны."));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(ResultsDialogTest)
#include "resultsdialog_qtest.moc"
