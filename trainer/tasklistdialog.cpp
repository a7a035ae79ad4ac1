/*
 * Builds the list dialog and applies each command straight to the borrowed task list, so the
 * handlers must keep row i of the list box matched to task i of the list. A command changes the
 * list first, then its row with the box's signals blocked, then calls OnChangeTask once to refresh
 * the right-hand panes and the move buttons. Deleting and moving also correct the list's
 * CurrentTask, which is an index and would otherwise point at another task. The settings pane is
 * fed with joined label and value strings that the delegate splits again while painting.
 */
#include "tasklistdialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "captioned.h"
#include "checktree.h"
#include "cp1251.h"
#include "dialogutil.h"
#include "dictnode.h"
#include "messages.h"
#include "preferences.h"
#include "qtext.h"
#include "taskeditor.h"
#include "tasks.h"
#include "treefill.h"
#include "zephlabel.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
// Differs from QDialog::Rejected, which is 0; reject() is overridden so that Esc ends with this
// value as well.
constexpr int kResultCancel = 2;
const QColor kLightYellow(255, 255, 215);
const QColor kSelectedBack(0, 0, 128);

QString Caption(const TTaskData* task) {
  QString caption = QStringLiteral("Разбивка на задания");
  if (task != nullptr) caption += QStringLiteral(": ") + ToQString(task->Name);
  return caption;
}

QString OnOff(uint8_t flags, uint8_t bit) {
  return (flags & bit) != 0 ? QStringLiteral("Вкл") : QStringLiteral("Выкл");
}

TZephLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new TZephLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->SetCaption(cp1251::FromUtf8(caption));
  return label;
}

// Changes only the Base role on a copy of the palette and sets the copy back. The settings
// delegate later reads that role from its view, so the colour set here also becomes its row
// background.
void SetBaseColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
}

}  // namespace

// Joins each label and value with kSettingSeparator, so a time limit of 30 gives the label, three
// backslashes and "30". TSettingLineDelegate::paint cuts at the first separator, so a label must
// not contain one.
std::vector<QString> TaskSettingLines(const TTaskData& task) {
  const QString sep = QString::fromLatin1(kSettingSeparator);
  const uint8_t f = task.Flags;
  return {
      QStringLiteral("Ограничение по времени:") + sep + QString::number(task.TimeLimit),
      QStringLiteral("Случайный порядок слов внутри блока:") + sep + OnOff(f, RandomSortInBlock),
      QStringLiteral("Контроль после каждого ответа:") + sep + OnOff(f, CheckAfterAnswer),
      QStringLiteral("Контроль при переходе с блока на блок:") + sep + OnOff(f, CheckOnChangingBlock),
      QStringLiteral("Контроль по требованию пользователя:") + sep + OnOff(f, CheckByUserReqwest),
      QStringLiteral("Возврат назад запрещен:") + sep + OnOff(f, NoPreviosButton),
  };
}

// Subtracts the width of "ВыклWW" from the row width. If that text measures 60 pixels, a row 300
// wide puts the value at 240. The same metrics must be used for drawing, or the column no longer
// fits.
int TSettingLineDelegate::ValueLeft(int width, const QFontMetrics& metrics) {
  // The longer of the two values by character count, plus room for "WW".
  const QString on = QStringLiteral("Вкл");
  const QString off = QStringLiteral("Выкл");
  const QString& longer = on.size() > off.size() ? on : off;
  return width - metrics.horizontalAdvance(longer + QStringLiteral("WW"));
}

// Paints the whole row itself without calling the base class, so background, selection and text
// all come from here.
void TSettingLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The line spans the view's whole width, whatever width the layout gave it.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  QRect rect = option.rect;
  // QRect's right edge is inclusive, hence the minus one: a viewport 200 wide gives right 199, and
  // a row starting at 0 is then 200 wide.
  if (view != nullptr) rect.setRight(view->viewport()->width() - 1);
  // An empty rectangle would give a null pixmap, on which no painter can begin.
  if (rect.isEmpty()) return;

  // A disabled list shows its selected row like the others, black on the base colour.
  const bool selected = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Enabled);
  const QColor back = option.widget != nullptr ? option.widget->palette().color(QPalette::Base)
                                               : option.palette.color(QPalette::Base);
  QPixmap image(rect.size());
  image.fill(selected ? kSelectedBack : back);
  {
    // The inner block destroys this painter before the finished image is drawn into the view.
    QPainter p(&image);
    p.setFont(option.font);
    p.setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
    const QFontMetrics metrics(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int at = text.indexOf(QString::fromLatin1(kSettingSeparator));
    const QString label = at < 0 ? text : text.left(at);
    // The 3 is the length of kSettingSeparator and must change with it. With the separator at
    // position 10, the label is characters 0 to 9 and the value starts at 13. Text without a
    // separator is drawn as a label alone.
    const QString value = at < 0 ? QString() : text.mid(at + 3);
    const int top = (rect.height() - metrics.height()) / 2;
    // drawText takes the baseline, not the top. In a row 20 high, with a font height of 16 and an
    // ascent of 12, top is 2 and the baseline 14. Coordinates are relative to the image, not to
    // the view.
    const int baseline = top + metrics.ascent();
    p.drawText(0, baseline, label);
    p.drawText(ValueLeft(rect.width(), metrics), baseline, value);
  }
  painter->drawPixmap(rect.topLeft(), image);
}

// Creates the widgets, connects them, lays them out and only then fills the list box, because
// OnChangeTask touches nearly all of them.
TTrainDataGroupDialog::TTrainDataGroupDialog(QWidget* owner, const TDictTopicsList* dict, TTaskList* list)
    : QDialog(owner), dict_(dict), list_(list) {
  BindTrainerHelpKey(this, kTaskListHelpContext);
  setWindowTitle(Caption(nullptr));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(640, 440);

  TaskZephListBox = new TZephListBox(this);
  TaskZephListBox->setObjectName(QStringLiteral("TaskZephListBox"));
  TaskZephListBox->SetOptions(ocSmallCaption);
  TaskZephListBox->SetCaptionColor(clMaroon);
  TaskZephListBox->SetCaptionTextColor(clWhite);
  TaskZephListBox->SetCaption(cp1251::FromUtf8("Список заданий"));
  SetBaseColour(TaskZephListBox, kLightYellow);

  DescriptionLabel = MakeLabel(this, "DescriptionLabel", "Описание задания:");
  ContentsLabel = MakeLabel(this, "ContentsLabel", "Состав задания:");
  SettingsLabel = MakeLabel(this, "SettingsLabel", "Дополнительные настройки:");

  TaskDescriptionMemo = new TZephMemo(this);
  TaskDescriptionMemo->setObjectName(QStringLiteral("TaskDescriptionMemo"));
  TaskDescriptionMemo->setReadOnly(true);
  TaskDescriptionMemo->SetAlignment(taCenter);
  TaskDescriptionMemo->setMaximumHeight(64);
  SetBaseColour(TaskDescriptionMemo, kLightYellow);

  TaskContentsTreeView = new TZephCustomTreeView(this);
  TaskContentsTreeView->setObjectName(QStringLiteral("TaskContentsTreeView"));
  TaskContentsTreeView->setHeaderHidden(true);
  TaskContentsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

  SettingListBox = new QListWidget(this);
  SettingListBox->setObjectName(QStringLiteral("SettingListBox"));
  // The view does not take ownership of a delegate; the parent given here is what frees it.
  SettingListBox->setItemDelegate(new TSettingLineDelegate(SettingListBox));
  // The delegate fits each line to the viewport width, so there is nothing to scroll sideways to.
  SettingListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SettingListBox->setUniformItemSizes(true);
  SetBaseColour(SettingListBox, kLightYellow);

  DeleteBitBtn = MakeButton(this, "DeleteBitBtn", "Удалить...");
  NewBitBtn = MakeButton(this, "NewBitBtn", "Новое...");
  EditBitBtn = MakeButton(this, "EditBitBtn", "Изменить...");
  TaskUpBitBtn = MakeButton(this, "TaskUpBitBtn", "\u25B2");
  TaskDownBitBtn = MakeButton(this, "TaskDownBitBtn", "\u25BC");
  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);

  // Emitted for row changes made by code as well as by the user, which is why the handlers block
  // the box's signals while they rebuild rows.
  connect(TaskZephListBox, &QListWidget::currentRowChanged, this, &TTrainDataGroupDialog::OnChangeTask);
  connect(NewBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnNewTask);
  connect(EditBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnEditTask);
  connect(DeleteBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnDeleteTask);
  connect(TaskUpBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnTaskUp);
  connect(TaskDownBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnTaskDown);
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TTrainDataGroupDialog::OnGetHelp);

  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(TaskUpBitBtn);
  moves->addWidget(TaskDownBitBtn);
  moves->addStretch();
  auto* commands = new QHBoxLayout;
  commands->addWidget(DeleteBitBtn);
  commands->addWidget(NewBitBtn);
  commands->addWidget(EditBitBtn);
  auto* left = new QGridLayout;
  left->addWidget(TaskZephListBox, 0, 0);
  left->addLayout(moves, 0, 1);
  left->addLayout(commands, 1, 0, 1, 2);

  auto* right = new QVBoxLayout;
  right->addWidget(DescriptionLabel);
  right->addWidget(TaskDescriptionMemo);
  right->addWidget(ContentsLabel);
  right->addWidget(TaskContentsTreeView, 1);
  right->addWidget(SettingsLabel);
  right->addWidget(SettingListBox, 1);

  auto* closing = ClosingRow(OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* panes = new QHBoxLayout;
  panes->addLayout(left, 1);
  panes->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(closing);

  {
    // Without the blocker, setting the first row would run OnChangeTask here and then a second
    // time below.
    const QSignalBlocker block(TaskZephListBox);
    TaskZephListBox->clear();
    // A null list is treated like an empty one.
    const int count = list_ != nullptr ? list_->Count() : 0;
    for (int i = 0; i < count; ++i) TaskZephListBox->addItem(ToQString(list_->Get(i)->Name));
    if (count == 0)
      TaskZephListBox->setEnabled(false);
    else
      TaskZephListBox->setCurrentRow(0);
  }
  // Needed for an empty list too: it disables the panes and the buttons that act on a task.
  OnChangeTask();
}

// Is -1 when no row is current; callers must allow for that.
int TTrainDataGroupDialog::SelectedIndex() const { return TaskZephListBox->currentRow(); }

void TTrainDataGroupDialog::OnChangeTask() {
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so each set needs one restore. The guard does it on every way
    // out of the block.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ShowCurrentTask();
  }
  const int count = TaskZephListBox->count();
  const int index = SelectedIndex();
  // With three tasks, row 0 allows only down, row 1 both and row 2 only up. With no current row
  // both buttons are off.
  if (count > 1) {
    TaskUpBitBtn->setEnabled(index > 0);
    TaskDownBitBtn->setEnabled(index >= 0 && index < count - 1);
  } else {
    TaskUpBitBtn->setEnabled(false);
    TaskDownBitBtn->setEnabled(false);
  }
}

void TTrainDataGroupDialog::ShowCurrentTask() {
  const int index = SelectedIndex();
  TTaskData* task = list_ != nullptr ? list_->Get(index) : nullptr;
  // A disabled list box counts as "no task", so a caller that has just added the first task must
  // enable the box before coming here.
  const bool shown = task != nullptr && TaskZephListBox->isEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{TaskDescriptionMemo, TaskContentsTreeView, SettingListBox,
                                                    DeleteBitBtn, EditBitBtn})
    w->setEnabled(shown);
  if (!shown) {
    // Leaves the dialog in its empty state, in which a new task can still be made; OnNewTask
    // enables the box again.
    TaskZephListBox->setEnabled(false);
    TaskDescriptionMemo->SetText(std::string());
    TaskContentsTreeView->clear();
    SettingListBox->clear();
    setWindowTitle(Caption(nullptr));
    return;
  }
  setWindowTitle(Caption(task));
  TaskDescriptionMemo->SetText(task->Description);
  // Holds back repainting so that the clear and the added lines appear in one step.
  SettingListBox->setUpdatesEnabled(false);
  SettingListBox->clear();
  for (const QString& line : TaskSettingLines(*task)) SettingListBox->addItem(line);
  SettingListBox->setUpdatesEnabled(true);
  // Without a dictionary the contents tree stays empty, while description and settings are still
  // shown.
  if (dict_ != nullptr)
    FillTreeForTask(*dict_, TaskContentsTreeView, *task);
  else
    TaskContentsTreeView->clear();
  if (TaskContentsTreeView->topLevelItemCount() > 0)
    TaskContentsTreeView->setCurrentItem(TaskContentsTreeView->topLevelItem(0));
}

// The new task belongs to the unique_ptr until the list has accepted it, so cancelling the editor
// or a refused Add frees it on return.
void TTrainDataGroupDialog::OnNewTask() {
  if (list_ == nullptr) return;
  auto task = std::make_unique<TTaskData>();
  task->NewContents();
  // The global preferences supply the starting settings, set before the editor takes its copy of
  // the task.
  task->TimeLimit = Preferances.TimeLimit;
  task->Flags = Preferances.TrainingFlags;
  task->TrainingTips = Preferances.TrainingTips;
  task->TrainLevel = Preferances.TrainLevel;
  task->Spare = Preferances.Spare;
  if (!ExecuteTaskDataEditor(this, dict_, task.get())) return;
  if (!list_->Add(task.get())) return;  // not taken: freed here
  // Released only after Add succeeded; earlier, a failure would leak the task, and without the
  // release it would be freed while the list still holds it.
  TTaskData* added = task.release();
  // Must come before OnChangeTask, since ShowCurrentTask takes a disabled box for an empty list.
  TaskZephListBox->setEnabled(true);
  {
    const QSignalBlocker block(TaskZephListBox);
    // Adding the row last relies on Add having put the task at the end of the list.
    TaskZephListBox->addItem(ToQString(added->Name));
    TaskZephListBox->setCurrentRow(TaskZephListBox->count() - 1);
  }
  OnChangeTask();
}

// The task is edited in place, so its index and CurrentTask stay valid; only the row text and the
// panes need refreshing.
void TTrainDataGroupDialog::OnEditTask() {
  const int index = SelectedIndex();
  TTaskData* task = list_ != nullptr ? list_->Get(index) : nullptr;
  if (task == nullptr || index >= TaskZephListBox->count()) return;
  if (!ExecuteTaskDataEditor(this, dict_, task)) return;
  TaskZephListBox->item(index)->setText(ToQString(task->Name));
  OnChangeTask();
}

void TTrainDataGroupDialog::OnDeleteTask() {
  const int index = SelectedIndex();
  if (list_ == nullptr || list_->Get(index) == nullptr || index >= TaskZephListBox->count()) return;
  // The converted strings are temporaries that live until the call returns, so their pointers are
  // valid for the whole question.
  const int answer =
      QuestionMessageExt(this, cp1251::FromUtf8("Внимание").c_str(),
                         cp1251::FromUtf8("Вы действительно хотите удалить текущее задание из списка?").c_str(), 1);
  if (answer == 1) {
    // With CurrentTask at 4, deleting task 2 makes it 3, deleting task 4 makes it -1, and deleting
    // task 6 leaves it alone.
    list_->DeleteAt(index);
    // The current task stays the same task; the deleted one leaves none current.
    if (list_->CurrentTask == index)
      list_->CurrentTask = -1;
    else if (list_->CurrentTask > index)
      --list_->CurrentTask;
    const QSignalBlocker block(TaskZephListBox);
    // takeItem hands the item over to the caller, who has to delete it.
    delete TaskZephListBox->takeItem(index);
    const int count = TaskZephListBox->count();
    if (count == 0)
      TaskZephListBox->setEnabled(false);
    else
      TaskZephListBox->setCurrentRow(index < count ? index : 0);
  }
  OnChangeTask();
}

void TTrainDataGroupDialog::OnTaskUp() {
  const int index = SelectedIndex();
  if (index > 0) MoveTask(index, index - 1);
}

void TTrainDataGroupDialog::OnTaskDown() {
  const int index = SelectedIndex();
  if (index >= 0 && index < TaskZephListBox->count() - 1) MoveTask(index, index + 1);
}

// Takes the task out and inserts it at the new place. Moving C from 2 to 3 in A B C D leaves A B
// D, then gives A B D C.
void TTrainDataGroupDialog::MoveTask(int from, int to) {
  if (list_ == nullptr) return;
  TTaskData* task = list_->Get(from);
  if (task == nullptr || list_->Get(to) == nullptr) return;
  // From here the list no longer holds the task, so every path has to insert it again or delete
  // it.
  list_->DetachAt(from);
  if (!list_->Insert(to, task)) {
    // Not taken: put it back where it was, so no task is lost.
    if (!list_->Insert(from, task)) delete task;
    return;
  }
  // The two neighbours trade places: when moving 2 to 3, a CurrentTask of 2 becomes 3, 3 becomes
  // 2, and others stay. For places further apart this exchange would be wrong.
  if (list_->CurrentTask == from)
    list_->CurrentTask = to;
  else if (list_->CurrentTask == to)
    list_->CurrentTask = from;

  TaskZephListBox->setUpdatesEnabled(false);
  {
    const QSignalBlocker block(TaskZephListBox);
    delete TaskZephListBox->takeItem(from);
    TaskZephListBox->insertItem(to, ToQString(task->Name));
    TaskZephListBox->setCurrentRow(to);
  }
  // Brings the keyboard focus back from the clicked move button to the list.
  TaskZephListBox->setFocus();
  OnChangeTask();
  TaskZephListBox->setUpdatesEnabled(true);
  TaskZephListBox->viewport()->update();
}

void TTrainDataGroupDialog::reject() { done(kResultCancel); }

void TTrainDataGroupDialog::OnGetHelp() {
  ShowTrainerHelp(kTaskListHelpContext);
}

// Any result other than kResultOk, Esc included, gives false, but nothing is rolled back in the
// list.
bool ExecuteTrainDataGroupDialog(QWidget* owner, const TDictTopicsList* dict, TTaskList* list) {
  TTrainDataGroupDialog dialog(owner, dict, list);
  return dialog.exec() == kResultOk;
}
