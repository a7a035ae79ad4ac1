// The three task dialogs driven through their widgets: the task list dialog
// with its commands and settings pane, the task editor and its write-back,
// and the task selection dialog. Nested editors are answered from a timer
// that waits for the modal window; question boxes through the messages seam.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "captioned.h"
#include "checktree.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dialogtestutil.h"
#include "dictnode.h"
#include "help.h"
#include "indextestutil.h"
#include "messages.h"
#include "preferences.h"
#include "qtext.h"
#include "spinedit.h"
#include "taskeditor.h"
#include "tasklistdialog.h"
#include "taskselectdialog.h"
#include "tasks.h"

namespace {

using testutil::AddEntry;
using testutil::Boxes;
using testutil::Click;
using testutil::TreeTexts;
using testutil::WhenModal;

// Task names and descriptions are held in CP1251, so literals are converted before they go into
// the model.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }
// The way back, for comparing model text with what the widgets show.
QString Q(const std::string& cp1251) { return ToQString(cp1251); }

// Clicks the middle of a row. The item's rectangle is in viewport coordinates, so the events go to
// the viewport and not to the list; the row has to be within view.
void ClickItem(QListWidget* list, int row, bool doubleClick = false) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  // The view takes a double click only on the item the last press hit.
  if (doubleClick) {
    // This extra press makes the row the last one hit, as the double click requires; the plain
    // click has already selected it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
}

QString Dump(const TDataIndex* index) { return testutil::IndexText(index, false); }

// Returns the raw item texts, including the separators that the settings pane does not draw.
QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Reads the order from the model. Tests compare it with Items as well, because the model and the
// list box are changed separately and must stay in step.
QString Names(const TTaskList& list) {
  QStringList out;
  for (int i = 0; i < list.Count(); ++i) out << Q(list.Get(i)->Name);
  return out.join(',');
}

}  // namespace

// All the tests work on one small dictionary and three tasks, rebuilt each time. The dialogs edit
// these objects in place, so the checks read the model after the widgets have been used.
class TaskDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Owned here and lent to the dialogs as a raw pointer; it has to outlive them.
  std::unique_ptr<TDictTopicsList> dict_;
  // Most dialogs receive this list itself and not a copy, so changes made in them are visible here
  // at once.
  std::unique_ptr<TTaskList> tasks_;

  // Adds a task with an empty index of its own. The list takes over the object, so the returned
  // pointer is only for reading or filling it, and it is invalid once the task is deleted from the
  // list. Contents is not null afterwards, which lets init add entries directly.
  TTaskData* AddTask(const char* name, const char* description, int32_t limit, uint8_t flags) {
    auto* t = new TTaskData;
    t->Name = U(name);
    t->Description = U(description);
    t->TimeLimit = limit;
    t->Flags = flags;
    t->NewContents();
    tasks_->Add(t);
    return t;
  }

 private slots:
  // Runs before each test and each data row. Tree nodes are numbered parents first: 0 Еда, 1
  // Фрукты, 2 Летние, 3 Зимние, 4 Овощи, 5 Общее, 6 Дом, 7 Мебель, 8 Кухня.
  void init() {
    // Еда{Фрукты{Летние, Зимние*скрыто}, Овощи{Общее}}, Дом{Мебель{Кухня}}
    dict_ = testutil::MakeFoodAndHome({"Кухня"});

    // The list has to exist before AddTask is called, since that method adds to it.
    tasks_ = std::make_unique<TTaskList>();
    AddEntry(*AddTask("Первое", "О фруктах", 30, RandomSortInBlock | NoPreviosButton)->Contents, "Еда", "Фрукты",
             "Зимние*скрыто");
    AddEntry(*AddTask("Второе", "О доме", 0, CheckOnChangingBlock)->Contents, "Дом", "Мебель", "Кухня");
    // The third task is left without description, entries or flags, to cover the empty panes.
    AddTask("Третье", "", 5, 0);
    // The preferences are a global that one test changes; without this reset its values would show
    // up as defaults of new tasks in later tests.
    SetDefaultPreferances(Preferances);
  }
  void cleanup() {
    // The help window belongs to no dialog, so it is removed here; a null pointer is fine.
    delete Help::window();
    tasks_.reset();
    dict_.reset();
  }

  // ---- task list dialog

  void listShowsTheSelectedTask() {
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    d.show();
    QCOMPARE(Items(d.TaskZephListBox), QStringList({"Первое", "Второе", "Третье"}));
    QCOMPARE(d.TaskZephListBox->currentRow(), 0);
    QCOMPARE(d.TaskZephListBox->Caption(), U("Список заданий"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: Первое"));
    QCOMPARE(Q(d.TaskDescriptionMemo->Text()), QStringLiteral("О фруктах"));
    // Each line is a label and a value with three backslashes between them. The first task has the
    // flags for random order and for no way back, so the second and the last line are on and the
    // others off.
    QCOMPARE(Items(d.SettingListBox), QStringList({
                                          "Ограничение по времени:\\\\\\30",
                                          "Случайный порядок слов внутри блока:\\\\\\Вкл",
                                          "Контроль после каждого ответа:\\\\\\Выкл",
                                          "Контроль при переходе с блока на блок:\\\\\\Выкл",
                                          "Контроль по требованию пользователя:\\\\\\Выкл",
                                          "Возврат назад запрещен:\\\\\\Вкл",
                                      }));
    // Only the task's subgroups, shown without their hidden text; the first node current.
    QCOMPARE(TreeTexts(d.TaskContentsTreeView), QStringLiteral("Еда,Фрукты,Зимние"));
    QCOMPARE(d.TaskContentsTreeView->currentItem(), d.TaskContentsTreeView->topLevelItem(0));
    // The first row cannot move up and the last cannot move down; a row in the middle can do both.
    QVERIFY(!d.TaskUpBitBtn->isEnabled());
    QVERIFY(d.TaskDownBitBtn->isEnabled());
    QVERIFY(d.DeleteBitBtn->isEnabled() && d.EditBitBtn->isEnabled());

    ClickItem(d.TaskZephListBox, 1);
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: Второе"));
    QCOMPARE(TreeTexts(d.TaskContentsTreeView), QStringLiteral("Дом,Мебель,Кухня"));
    // Item 3 is the check between blocks, the one flag of the second task, so the pane was
    // refilled for the new row.
    QCOMPARE(d.SettingListBox->item(3)->text(), QStringLiteral("Контроль при переходе с блока на блок:\\\\\\Вкл"));
    QVERIFY(d.TaskUpBitBtn->isEnabled() && d.TaskDownBitBtn->isEnabled());

    ClickItem(d.TaskZephListBox, 2);  // no contents, no description
    QCOMPARE(d.TaskContentsTreeView->topLevelItemCount(), 0);
    // The text of the task shown before must not remain.
    QCOMPARE(d.TaskDescriptionMemo->Text(), std::string());
    QVERIFY(d.TaskUpBitBtn->isEnabled());
    QVERIFY(!d.TaskDownBitBtn->isEnabled());
  }

  void listWithoutTasksThenNewTask() {
    TTaskList empty;
    TTrainDataGroupDialog d(nullptr, dict_.get(), &empty);
    d.show();
    QVERIFY(!d.TaskZephListBox->isEnabled());
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания"));
    // The element type is spelled out because the pointers have different widget types and no
    // common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{d.DeleteBitBtn, d.EditBitBtn, d.TaskUpBitBtn,
                                                      d.TaskDownBitBtn, d.TaskDescriptionMemo,
                                                      d.TaskContentsTreeView, d.SettingListBox})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(d.SettingListBox->count(), 0);
    QVERIFY(d.NewBitBtn->isEnabled());

    // A new task cancelled in the editor leaves the list as it was.
    WhenModal<TTaskDataEditor>([](TTaskDataEditor* e) { Click(e->CancelBitBtn); });
    Click(d.NewBitBtn);
    // The new task is not added to the list before the editor is accepted.
    QCOMPARE(empty.Count(), 0);
    QVERIFY(!d.TaskZephListBox->isEnabled());

    // A new task starts from the training preferences.
    Preferances.TimeLimit = 15;
    // KeepFiledLink is set so that there is a bit for the new task to drop: both flags go in, only
    // CheckAfterAnswer comes out.
    Preferances.TrainingFlags = CheckAfterAnswer | KeepFiledLink;
    Preferances.TrainingTips = 1;
    Preferances.TrainLevel = 1;
    // The editor is not asked about this value in the test; it has to travel from the preferences
    // to the new task unchanged.
    Preferances.Spare = 7;
    // Filled in by the timer and checked afterwards, so the test also fails if the editor never
    // opened.
    bool shown = false;
    WhenModal<TTaskDataEditor>([&shown](TTaskDataEditor* e) {
      shown = e->TimeLimitSpinEdit->value() == 15 && e->CheckAfterAnswerChkBox->isChecked() &&
              !e->RandomSortInBlockChkBox->isChecked() && e->TrainingTipsRGrp->findChildren<QRadioButton*>()[1]->isChecked() &&
              e->TaskNameEdit->text().isEmpty();
      e->TaskNameEdit->setText(QStringLiteral("Новое"));
      e->NavigatorTreeView->ChangeNodeCheckState(e->NavigatorTreeView->NodeAt(5), csChecked);  // Общее
      // All the starting values are read before this click, as the editor closes with it.
      Click(e->OkBitBtn);
    });
    Click(d.NewBitBtn);
    QVERIFY(shown);
    QCOMPARE(empty.Count(), 1);
    const TTaskData* t = empty.Get(0);
    QCOMPARE(Q(t->Name), QStringLiteral("Новое"));
    QCOMPARE(t->TimeLimit, 15);
    QCOMPARE(t->Flags, uint8_t(CheckAfterAnswer));  // bits from 32 up are not kept
    QCOMPARE(t->TrainingTips, uint8_t(1));
    QCOMPARE(t->TrainLevel, uint8_t(1));
    QCOMPARE(t->Spare, uint8_t(7));
    QCOMPARE(Dump(t->Contents), QStringLiteral("Еда/Овощи/Общее;"));
    // The index has to be the task's own, because the editor that built it no longer exists.
    QVERIFY(t->OwnsContents());
    QVERIFY(d.TaskZephListBox->isEnabled());
    QCOMPARE(Items(d.TaskZephListBox), QStringList({"Новое"}));
    QCOMPARE(d.TaskZephListBox->currentRow(), 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: Новое"));
    QCOMPARE(TreeTexts(d.TaskContentsTreeView), QStringLiteral("Еда,Овощи,Общее"));
    QVERIFY(d.DeleteBitBtn->isEnabled() && d.EditBitBtn->isEnabled());
    // A single task is first and last at once, so neither move is possible.
    QVERIFY(!d.TaskUpBitBtn->isEnabled() && !d.TaskDownBitBtn->isEnabled());
  }

  void listEditRenamesTheItem() {
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    d.show();
    ClickItem(d.TaskZephListBox, 1);
    // Kept to show that editing changes the existing object; other holders of the pointer see the
    // new name.
    TTaskData* second = tasks_->Get(1);
    WhenModal<TTaskDataEditor>([](TTaskDataEditor* e) {
      e->TaskNameEdit->setText(QStringLiteral("Дом и мебель"));
      Click(e->OkBitBtn);
    });
    Click(d.EditBitBtn);
    QCOMPARE(tasks_->Get(1), second);
    QCOMPARE(Q(second->Name), QStringLiteral("Дом и мебель"));
    QCOMPARE(d.TaskZephListBox->item(1)->text(), QStringLiteral("Дом и мебель"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: Дом и мебель"));
    // The index is rebuilt on "OK" even when only the name was changed, and must come out the
    // same.
    QCOMPARE(Dump(second->Contents), QStringLiteral("Дом/Мебель/Кухня;"));
  }

  void listDeleteAsksAndSelectsTheNextTask_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("current");  // CurrentTask afterwards; it was 1 ("Второе")
    QTest::newRow("second button keeps") << 1 << 2 << "Первое,Второе,Третье" << 1 << 1;
    // Deleting the row in front of the current task shifts its index from 1 to 0, so it still
    // means "Второе".
    QTest::newRow("first") << 0 << 1 << "Второе,Третье" << 0 << 0;
    // When the current task itself goes, there is none any more: -1, not the task that moves into
    // its place. The selected row is a separate matter and does stay at 1.
    QTest::newRow("middle, the current one") << 1 << 1 << "Первое,Третье" << 1 << -1;
    // No row follows the last one, so the selection goes to row 0 and not to the one before it.
    QTest::newRow("last selects the first") << 2 << 1 << "Первое,Второе" << 0 << 1;
  }
  void listDeleteAsksAndSelectsTheNextTask() {
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QString, names);
    QFETCH(int, selected);
    QFETCH(int, current);
    // Set before the dialog is built, and different from the clicked row in two of the cases, so
    // the two indexes cannot be confused.
    tasks_->CurrentTask = 1;
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    d.show();
    ClickItem(d.TaskZephListBox, row);
    // The answer is 1 for the first button, which deletes, and 2 for the second, which keeps the
    // task.
    Boxes boxes(answer);
    Click(d.DeleteBitBtn);
    QCOMPARE(boxes.asked.size(), size_t(1));
    QCOMPARE(boxes.asked[0].kind, messages::Kind::Question);
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Внимание"));
    QCOMPARE(boxes.asked[0].text, QStringLiteral("Вы действительно хотите удалить текущее задание из списка?"));
    QCOMPARE(boxes.asked[0].style, 1);
    QCOMPARE(Names(*tasks_), names);
    QCOMPARE(Items(d.TaskZephListBox).join(','), names);
    QCOMPARE(d.TaskZephListBox->currentRow(), selected);
    // The caption must name the newly selected task: for "Второе,Третье" and selected 0 it ends in
    // "Второе".
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: ") + names.split(',')[selected]);
    QCOMPARE(tasks_->CurrentTask, current);
    // The index alone could be right by chance; the name shows that it followed the task. With -1
    // there is nothing to look up.
    if (current >= 0) QCOMPARE(Q(tasks_->Get(current)->Name), QStringLiteral("Второе"));
  }

  void listDeletingTheOnlyTaskClearsThePanes() {
    // Deletes from the back, so that index 1 still means the second task.
    tasks_->DeleteAt(2);
    tasks_->DeleteAt(1);
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    d.show();
    Boxes boxes(1);
    Click(d.DeleteBitBtn);
    QCOMPARE(tasks_->Count(), 0);
    QCOMPARE(d.TaskZephListBox->count(), 0);
    QVERIFY(!d.TaskZephListBox->isEnabled());
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания"));
    QCOMPARE(d.TaskDescriptionMemo->Text(), std::string());
    QCOMPARE(d.TaskContentsTreeView->topLevelItemCount(), 0);
    QCOMPARE(d.SettingListBox->count(), 0);
    QVERIFY(!d.DeleteBitBtn->isEnabled() && !d.EditBitBtn->isEnabled());
    // Commands with no selected task do nothing.
    Click(d.DeleteBitBtn);
    // The slots are called directly, past the disabled buttons, so that they have to notice the
    // missing selection themselves.
    d.OnDeleteTask();
    d.OnEditTask();
    d.OnTaskUp();
    d.OnTaskDown();
    // Still the one question from the real deletion; the later calls did not even ask.
    QCOMPARE(boxes.asked.size(), size_t(1));
  }

  void listMovesTasksAsPointers() {
    // The pointers tell a move from a copy: names alone would also match if the data were
    // exchanged between two objects.
    TTaskData* first = tasks_->Get(0);
    TTaskData* second = tasks_->Get(1);
    // The task about to be moved is the current one, so the index has to follow it: 0, 1, 2 and
    // back to 0.
    tasks_->CurrentTask = 0;
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    d.show();
    Click(d.TaskDownBitBtn);
    QCOMPARE(Names(*tasks_), QStringLiteral("Второе,Первое,Третье"));
    QCOMPARE(tasks_->Get(1), first);
    QCOMPARE(tasks_->Get(0), second);
    QCOMPARE(Items(d.TaskZephListBox).join(','), QStringLiteral("Второе,Первое,Третье"));
    // The selection travels with the task, so repeated clicks keep moving the same one.
    QCOMPARE(d.TaskZephListBox->currentRow(), 1);
    QCOMPARE(tasks_->CurrentTask, 1);  // still "Первое"
    QCOMPARE(d.windowTitle(), QStringLiteral("Разбивка на задания: Первое"));
    QVERIFY(d.TaskUpBitBtn->isEnabled() && d.TaskDownBitBtn->isEnabled());
    Click(d.TaskDownBitBtn);
    QCOMPARE(Names(*tasks_), QStringLiteral("Второе,Третье,Первое"));
    QVERIFY(!d.TaskDownBitBtn->isEnabled());
    QCOMPARE(tasks_->CurrentTask, 2);
    // Two steps up from row 2 restore the first order.
    Click(d.TaskUpBitBtn);
    Click(d.TaskUpBitBtn);
    QCOMPARE(Names(*tasks_), QStringLiteral("Первое,Второе,Третье"));
    QCOMPARE(d.TaskZephListBox->currentRow(), 0);
    QVERIFY(!d.TaskUpBitBtn->isEnabled());
    QCOMPARE(tasks_->CurrentTask, 0);
    // A move past either end does nothing.
    d.OnTaskUp();
    QCOMPARE(Names(*tasks_), QStringLiteral("Первое,Второе,Третье"));
    // The task moved past the current one: the current task stays where it is.
    ClickItem(d.TaskZephListBox, 2);
    // Exchanges the tasks in rows 2 and 1. Neither is the current one in row 0, so that index must
    // not change.
    Click(d.TaskUpBitBtn);
    QCOMPARE(tasks_->CurrentTask, 0);
    QCOMPARE(Q(tasks_->Get(0)->Name), QStringLiteral("Первое"));
  }

  void listRunnerKeepsEditsOnCancel() {
    // Answers the deletion question with 1 while the outer dialog is being driven from its timer.
    Boxes boxes(1);
    WhenModal<TTrainDataGroupDialog>([](TTrainDataGroupDialog* d) {
      Click(d->DeleteBitBtn);
      Click(d->CancelBitBtn);
    });
    // "Отмена" changes only the runner's result. The dialog works directly on the list, so the
    // deletion made before it stays.
    QVERIFY(!ExecuteTrainDataGroupDialog(nullptr, dict_.get(), tasks_.get()));
    QCOMPARE(Names(*tasks_), QStringLiteral("Второе,Третье"));
    WhenModal<TTrainDataGroupDialog>([](TTrainDataGroupDialog* d) { Click(d->OkBitBtn); });
    QVERIFY(ExecuteTrainDataGroupDialog(nullptr, dict_.get(), tasks_.get()));
  }

  void settingLinesAreDrawnInTwoColumns() {
    TTrainDataGroupDialog d(nullptr, dict_.get(), tasks_.get());
    // Wide enough for the longest label and the value column to stand apart, which the gap check
    // below depends on.
    d.resize(900, 500);
    d.show();
    // The picture is taken only after the window is on screen, with its final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.SettingListBox->setCurrentRow(0);
    // Pixels are read from the viewport because the item rectangles are given in its coordinates,
    // without the frame.
    const QImage image = d.SettingListBox->viewport()->grab().toImage();
    const QRect selected = d.SettingListBox->visualItemRect(d.SettingListBox->item(0));
    const QRect plain = d.SettingListBox->visualItemRect(d.SettingListBox->item(1));
    const int width = d.SettingListBox->viewport()->width();
    // The selected line white on navy, across the whole width; the others on light yellow.
    QCOMPARE(image.pixelColor(width - 2, selected.top() + 1), QColor(0, 0, 128));
    QCOMPARE(image.pixelColor(width - 2, plain.top() + 1), QColor(255, 255, 215));
    // The value "Вкл" stands in the column at the right, nothing between it and the label.
    const int valueLeft = TSettingLineDelegate::ValueLeft(width, QFontMetrics(d.SettingListBox->font()));
    const int labelRight =
        QFontMetrics(d.SettingListBox->font()).horizontalAdvance(QStringLiteral("Случайный порядок слов внутри блока:"));
    // Makes sure that there is a gap between the columns; otherwise the empty-strip check would
    // scan nothing and pass.
    QVERIFY(labelRight + 4 < valueLeft);
    // Looks for any pixel in the strip that differs from the background, which means that text was
    // drawn there. The right bound `to` is not included, so an empty range gives false.
    auto inkIn = [&](int from, int to, const QRect& row, const QColor& back) {
      for (int x = from; x < to; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
          if (image.pixelColor(x, y) != back) return true;
      return false;
    };
    const QColor yellow(255, 255, 215);
    QVERIFY(inkIn(0, labelRight, plain, yellow));
    // Keeps two pixels from the label and one from the value, so that a soft glyph edge is not
    // taken for something drawn in the gap.
    QVERIFY(!inkIn(labelRight + 2, valueLeft - 1, plain, yellow));
    QVERIFY(inkIn(valueLeft, width, plain, yellow));
  }

  // ---- task editor

  void editorShowsTheTask() {
    // The editor is given the task itself, so the fields are changed before it is built.
    TTaskData* t = tasks_->Get(0);
    // The line break has to come back as CRLF from the edit widget, or saving would alter the
    // text.
    t->Description = U("строка 1\r\nстрока 2");
    t->Flags = CheckOnChangingBlock | CheckByUserReqwest | KeepFiledLink;
    t->TrainingTips = 2;
    t->TrainLevel = 1;
    AddEntry(*t->Contents, "Еда", "Фрукты", "Осенние");  // no longer in the dictionary
    TTaskDataEditor e(nullptr, dict_.get(), *t);
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("Редактор данных задания"));
    QCOMPARE(e.TaskNameEdit->text(), QStringLiteral("Первое"));
    QCOMPARE(Q(e.TaskDescriptionEdit->Text()), QStringLiteral("строка 1\r\nстрока 2"));
    QCOMPARE(e.TimeLimitSpinEdit->value(), 30);
    QCOMPARE(e.TimeLimitSpinEdit->maximum(), 100000);
    // Pairs each box with the state that follows from the flags set above; both on and off are
    // covered.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {e.CheckOnChangingBlockChkBox, true}, {e.RandomSortInBlockChkBox, false},
        {e.CheckAfterAnswerChkBox, false},    {e.CheckByUserReqwestChkBox, true},
        {e.NoPreviosButtonChkBox, false}};
    // The caption of the box is the failure message, since the pointer would not tell which one
    // was wrong.
    for (const auto& [box, checked] : boxes) QVERIFY2(box->isChecked() == checked, qPrintable(box->text()));
    QVERIFY(e.TrainingTipsRGrp->findChildren<QRadioButton*>()[2]->isChecked());
    QVERIFY(e.TrainLevelRGrp->isHidden());
    // The group is hidden but still filled in, which keeps the level of the task when the editor
    // writes it back.
    QVERIFY(e.TrainLevelRGrp->findChildren<QRadioButton*>()[1]->isChecked());
    QCOMPARE(e.PageControl->currentIndex(), 0);
    QCOMPARE(e.PageControl->tabText(0), QStringLiteral("Состав"));
    QVERIFY(e.NavigatorTreeView->CascadeChecks());
    // The whole dictionary, the task's subgroup checked, its ancestors partly.
    QCOMPARE(e.NavigatorTreeView->AbsoluteCount(), 9);
    QCOMPARE(e.NavigatorTreeView->GetItemCheckState(3), csChecked);
    // "Летние" beside it is unchecked, so the group and the topic above are only partly checked.
    QCOMPARE(e.NavigatorTreeView->GetItemCheckState(1), csPartlyChecked);
    QCOMPARE(e.NavigatorTreeView->GetItemCheckState(0), csPartlyChecked);
    QCOMPARE(e.NavigatorTreeView->GetItemCheckState(2), csUnchecked);
    // The private copy holds the stale entry until "Да".
    QCOMPARE(e.Index().Count(), 2);
  }

  void editorWritesBackOnOk() {
    TTaskData* t = tasks_->Get(0);
    // Neither this value nor the level is touched in the dialog; both must survive the writing
    // back.
    t->Spare = 9;
    t->TrainLevel = 1;
    AddEntry(*t->Contents, "Еда", "Фрукты", "Осенние");
    TDataIndex* old = t->Contents;
    WhenModal<TTaskDataEditor>([](TTaskDataEditor* e) {
      // Names are cut to 255 bytes. The letter is one byte in CP1251, 0xC6, so 300 letters become
      // 255 of these.
      e->TaskNameEdit->setText(QString(300, QChar(0x0416)));  // "Ж" x 300
      e->TaskDescriptionEdit->SetText(U("новое описание"));
      // Typed into the inner line edit, past the limits that setValue would apply. On "OK" the
      // number is brought down to the maximum of 100000.
      e->TimeLimitSpinEdit->findChild<QLineEdit*>()->setText(QStringLiteral("200000"));
      e->CheckOnChangingBlockChkBox->setChecked(true);
      // Random order is cleared, the check between blocks is set, and the no-return flag is left
      // as it was, which gives the two flags expected below.
      e->RandomSortInBlockChkBox->setChecked(false);
      e->TrainingTipsRGrp->findChildren<QRadioButton*>()[0]->setChecked(true);
      TZephCheckTree* tree = e->NavigatorTreeView;
      // Checked in the reverse of tree order, to show that the saved order does not depend on the
      // order of the clicks.
      tree->ChangeNodeCheckState(tree->NodeAt(8), csChecked);  // Кухня
      tree->ChangeNodeCheckState(tree->NodeAt(2), csChecked);  // Летние
      Click(e->OkBitBtn);
    });
    QVERIFY(ExecuteTaskDataEditor(nullptr, dict_.get(), t));
    QCOMPARE(t->Name, std::string(255, '\xC6'));
    QCOMPARE(Q(t->Description), QStringLiteral("новое описание"));
    // 200000 was entered; the upper limit is what gets stored.
    QCOMPARE(t->TimeLimit, 100000);
    QCOMPARE(t->Flags, uint8_t(CheckOnChangingBlock | NoPreviosButton));
    QCOMPARE(t->TrainingTips, uint8_t(0));
    QCOMPARE(t->TrainLevel, uint8_t(1));
    QCOMPARE(t->Spare, uint8_t(9));
    // Rebuilt from the tree in tree order; the stale entry is gone.
    QCOMPARE(Dump(t->Contents), QStringLiteral("Еда/Фрукты/Летние;Еда/Фрукты/Зимние*скрыто;Дом/Мебель/Кухня;"));
    QVERIFY(t->Contents != old);
    QVERIFY(t->OwnsContents());
  }

  void editorCancelLeavesTheTask() {
    TTaskData* t = tasks_->Get(0);
    TDataIndex* old = t->Contents;
    WhenModal<TTaskDataEditor>([](TTaskDataEditor* e) {
      e->TaskNameEdit->setText(QStringLiteral("другое"));
      // Clears the only chosen subgroup, so a wrongly saved index would be empty.
      e->NavigatorTreeView->ChangeNodeCheckState(e->NavigatorTreeView->NodeAt(0), csUnchecked);
      Click(e->CancelBitBtn);
    });
    QVERIFY(!ExecuteTaskDataEditor(nullptr, dict_.get(), t));
    QCOMPARE(Q(t->Name), QStringLiteral("Первое"));
    // The index is not even replaced by an equal one; pointers taken before the dialog remain
    // valid after "Отмена".
    QCOMPARE(t->Contents, old);
    QCOMPARE(Dump(t->Contents), QStringLiteral("Еда/Фрукты/Зимние*скрыто;"));
    // Without a task the runner answers false. No timer is set up for this call, so a dialog
    // opening here would wait for input.
    QVERIFY(!ExecuteTaskDataEditor(nullptr, dict_.get(), nullptr));
  }

  void editorLeavesABorrowedIndexAlone() {
    // Declared before the task that points to it, so it is destroyed after the task.
    TDataIndex borrowed;
    AddEntry(borrowed, "Дом", "Мебель", "Кухня");
    TTaskData t;
    // Assigned directly and not through NewContents, so the task uses the index without owning it.
    t.Contents = &borrowed;
    t.TrainingTips = 5;  // past the last item: the last one
    t.TimeLimit = 3;
    WhenModal<TTaskDataEditor>([](TTaskDataEditor* e) {
      // The group has three buttons, numbered 0 to 2, so 5 is shown as 2, and 2 is also what gets
      // saved.
      QVERIFY(e->TrainingTipsRGrp->findChildren<QRadioButton*>()[2]->isChecked());
      e->TimeLimitSpinEdit->findChild<QLineEdit*>()->setText(QStringLiteral("abc"));  // no number: 0
      Click(e->OkBitBtn);
    });
    QVERIFY(ExecuteTaskDataEditor(nullptr, dict_.get(), &t));
    // The lender's index must be neither changed nor freed. The task turns to a new index of its
    // own with the same entries.
    QCOMPARE(Dump(&borrowed), QStringLiteral("Дом/Мебель/Кухня;"));
    QVERIFY(t.OwnsContents());
    QCOMPARE(Dump(t.Contents), QStringLiteral("Дом/Мебель/Кухня;"));
    QCOMPARE(t.TrainingTips, uint8_t(2));
    // Text that is no number gives 0, not the earlier limit of 3.
    QCOMPARE(t.TimeLimit, 0);
  }

  void editorSelectAllFollowsTheTree() {
    TTaskData t;
    t.NewContents();
    // Together with the two entries below these are all four subgroups, so every topic and group
    // becomes fully checked as well.
    for (const char* sub : {"Летние", "Зимние*скрыто"}) AddEntry(*t.Contents, "Еда", "Фрукты", sub);
    AddEntry(*t.Contents, "Еда", "Овощи", "Общее");
    AddEntry(*t.Contents, "Дом", "Мебель", "Кухня");
    TTaskDataEditor e(nullptr, dict_.get(), t);
    e.show();
    // The buttons may be updated a little later from the event loop, so the check is repeated for
    // a while before it fails.
    QTRY_VERIFY(!e.SelectAllBitBtn->isEnabled());  // every node checked
    QVERIFY(e.UnselectAllBitBtn->isEnabled());
    // One unchecked subgroup is enough to make "select all" useful again.
    e.NavigatorTreeView->ChangeNodeCheckState(e.NavigatorTreeView->NodeAt(5), csUnchecked);
    QTRY_VERIFY(e.SelectAllBitBtn->isEnabled());
    Click(e.UnselectAllBitBtn);
    for (int i = 0; i < e.NavigatorTreeView->AbsoluteCount(); ++i)
      QCOMPARE(e.NavigatorTreeView->GetItemCheckState(i), csUnchecked);
    // After the button's own action the state is right at once, so no waiting is needed here.
    QVERIFY(!e.UnselectAllBitBtn->isEnabled());
    Click(e.SelectAllBitBtn);
    QCOMPARE(e.NavigatorTreeView->GetItemCheckState(0), csChecked);
    QVERIFY(!e.SelectAllBitBtn->isEnabled());
    Click(e.OkBitBtn);
    // Counts subgroups only; the five topics and groups among the nine checked nodes are not
    // entries.
    QCOMPARE(e.Index().Count(), 4);
  }

  // ---- task selection dialog

  void selectWithoutCurrentTask() {
    // -1 stands for no current task, so the dialog opens with no row selected.
    tasks_->CurrentTask = -1;
    TTaskSelectDialog d(nullptr, tasks_.get());
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Выбор задания"));
    QCOMPARE(Items(d.TaskListBox), QStringList({"Первое", "Второе", "Третье"}));
    QVERIFY(d.TaskListBox->selectedItems().isEmpty());
    QVERIFY(!d.DescriptionMemo->isEnabled());
    QCOMPARE(d.Chosen(), -1);
    WhenModal<TTaskSelectDialog>([](TTaskSelectDialog* s) { Click(s->OkBitBtn); });
    // Accepting without a choice gives the same -1 as cancelling, so callers cannot tell the two
    // apart.
    QCOMPARE(ExecuteTaskSelectDialog(nullptr, tasks_.get()), -1);
  }

  void selectPicksAClickedTask() {
    // The current task is only the starting selection; the runner reports the choice and leaves
    // the caller to store it.
    tasks_->CurrentTask = 1;
    TTaskSelectDialog d(nullptr, tasks_.get());
    d.show();
    QCOMPARE(d.TaskListBox->currentRow(), 1);
    QVERIFY(d.TaskListBox->item(1)->isSelected());
    QCOMPARE(Q(d.DescriptionMemo->Text()), QStringLiteral("О доме"));
    QCOMPARE(d.Chosen(), 1);
    QCOMPARE(d.DescriptionMemo->EffectiveAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    WhenModal<TTaskSelectDialog>([](TTaskSelectDialog* s) {
      ClickItem(s->TaskListBox, 0);
      // The description follows the click while the dialog is open, before anything is accepted.
      QCOMPARE(Q(s->DescriptionMemo->Text()), QStringLiteral("О фруктах"));
      QVERIFY(s->DescriptionMemo->isEnabled());
      Click(s->OkBitBtn);
    });
    QCOMPARE(ExecuteTaskSelectDialog(nullptr, tasks_.get()), 0);
    // A double click both selects the row and accepts the dialog; no button is pressed.
    WhenModal<TTaskSelectDialog>([](TTaskSelectDialog* s) { ClickItem(s->TaskListBox, 2, true); });
    QCOMPARE(ExecuteTaskSelectDialog(nullptr, tasks_.get()), 2);
    WhenModal<TTaskSelectDialog>([](TTaskSelectDialog* s) {
      // A row is chosen first, so the -1 below shows that "Отмена" discards it and does not return
      // 0.
      ClickItem(s->TaskListBox, 0);
      Click(s->CancelBitBtn);
    });
    QCOMPARE(ExecuteTaskSelectDialog(nullptr, tasks_.get()), -1);
    QCOMPARE(tasks_->CurrentTask, 1);  // read only
  }

  void selectWithoutTasks() {
    // An empty list and a missing list differ in one point: "OK" is enabled for the first and
    // disabled for the second. Both leave the list box and the description disabled.
    TTaskList empty;
    TTaskSelectDialog none(nullptr, &empty);
    QVERIFY(!none.TaskListBox->isEnabled());
    QVERIFY(!none.DescriptionMemo->isEnabled());
    QVERIFY(none.OkBitBtn->isEnabled());
    TTaskSelectDialog noList(nullptr, nullptr);
    QVERIFY(!noList.TaskListBox->isEnabled());
    QVERIFY(!noList.DescriptionMemo->isEnabled());
    QVERIFY(!noList.OkBitBtn->isEnabled());
    QCOMPARE(noList.Chosen(), -1);
    // With a null list "Отмена" is used to close the dialog, as "OK" is disabled.
    WhenModal<TTaskSelectDialog>([](TTaskSelectDialog* s) { Click(s->CancelBitBtn); });
    QCOMPARE(ExecuteTaskSelectDialog(nullptr, nullptr), -1);
  }

  // ---- help

  void helpButtonsOpenTheirContexts() {
    TTrainDataGroupDialog list(nullptr, dict_.get(), tasks_.get());
    TTaskDataEditor editor(nullptr, dict_.get(), *tasks_->Get(0));
    TTaskSelectDialog select(nullptr, tasks_.get());
    // Each dialog has its own help context, and the number is also the name of the page.
    const std::pair<QPushButton*, int> cases[] = {
        {list.HelpBitBtn, 6}, {editor.HelpBitBtn, 7}, {select.HelpBitBtn, 8}};
    for (const auto& [button, context] : cases) {
      // The dialogs were only constructed so far; each is shown before its button is clicked.
      button->window()->show();
      Click(button);
      QVERIFY(Help::window() != nullptr);
      // The viewer uses the address with "qrc:", while QFile wants the same path starting with
      // ":". mid(3) cuts off "qrc", so "qrc:/help/zarnok/6.html" becomes ":/help/zarnok/6.html".
      const QString page = QStringLiteral("qrc:/help/zarnok/%1.html").arg(context);
      // Until its page is in the resources the viewer falls back to the contents.
      const QString expected = QFile::exists(page.mid(3)) ? page : QStringLiteral("qrc:/help/zarnok/1.html");
      QCOMPARE(Help::window()->source().toString(), expected);
    }
  }
};

// An ordinary QApplication is enough for these dialogs. The moc file is included after it because
// the test class is defined in this source file.
QTEST_MAIN(TaskDialogsTest)
#include "taskdialogs_qtest.moc"
