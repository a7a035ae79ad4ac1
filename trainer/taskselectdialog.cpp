/*
 * Shows the task names with the description of the selected one and returns the index picked,
 * without changing the list. Row i stands for task i, so the current row serves directly as the
 * answer. OnChange keeps chosen_ in step while the user browses, and OnOk settles it from the
 * selection just before closing.
 */
#include "taskselectdialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "captioned.h"
#include "cp1251.h"
#include "dialogutil.h"
#include "qtext.h"
#include "tasks.h"
#include "zephlabel.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
const QColor kLightYellow(255, 255, 215);

void SetBaseColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
}

}  // namespace

// chosen_ starts as the list's CurrentTask, or -1 for a null list. Connections are made before
// filling, so the filling runs with the box's signals blocked.
TTaskSelectDialog::TTaskSelectDialog(QWidget* owner, const TTaskList* list)
    : QDialog(owner), list_(list), chosen_(list != nullptr ? list->CurrentTask : -1) {
  BindTrainerHelpKey(this, kTaskSelectHelpContext);
  setWindowTitle(QStringLiteral("Выбор задания"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(420, 320);

  ListLabel = new TZephLabel(this);
  ListLabel->SetCaption(cp1251::FromUtf8("Список заданий:"));
  TaskListBox = new TZephListBox(this);
  TaskListBox->setObjectName(QStringLiteral("TaskListBox"));
  SetBaseColour(TaskListBox, kLightYellow);
  DescriptionLabel = new TZephLabel(this);
  DescriptionLabel->SetCaption(cp1251::FromUtf8("Описание задания:"));
  DescriptionMemo = new TZephMemo(this);
  DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
  DescriptionMemo->setReadOnly(true);
  DescriptionMemo->SetAlignment(taCenter);
  SetBaseColour(DescriptionMemo, kLightYellow);

  OkBitBtn = MakeButton(this, "OkBitBtn", "Да");
  OkBitBtn->setDefault(true);
  CancelBitBtn = MakeButton(this, "CancelBitBtn", "Отмена");
  HelpBitBtn = MakeButton(this, "HelpBitBtn", "Помощь");
  connect(OkBitBtn, &QPushButton::clicked, this, &TTaskSelectDialog::OnOk);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TTaskSelectDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TTaskSelectDialog::OnGetHelp);
  // A click on the row that is already current changes no row, so itemClicked is needed beside
  // currentRowChanged, which covers the keyboard.
  connect(TaskListBox, &QListWidget::itemClicked, this, &TTaskSelectDialog::OnChange);
  connect(TaskListBox, &QListWidget::currentRowChanged, this, &TTaskSelectDialog::OnChange);
  connect(TaskListBox, &QListWidget::itemDoubleClicked, this, &TTaskSelectDialog::OnOk);

  auto* panes = new QVBoxLayout;
  panes->addWidget(ListLabel);
  panes->addWidget(TaskListBox, 2);
  panes->addWidget(DescriptionLabel);
  panes->addWidget(DescriptionMemo, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OkBitBtn);
  buttons->addWidget(CancelBitBtn);
  buttons->addWidget(HelpBitBtn);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);

  if (list_ == nullptr) {
    TaskListBox->setEnabled(false);
    DescriptionMemo->setEnabled(false);
    OkBitBtn->setEnabled(false);
    return;
  }
  const QSignalBlocker block(TaskListBox);
  for (int i = 0; i < list_->Count(); ++i) TaskListBox->addItem(ToQString(list_->Get(i)->Name));
  // OkBitBtn stays enabled for an empty list; OnOk then finds no row and chooses -1.
  if (TaskListBox->count() == 0) {
    TaskListBox->setEnabled(false);
    DescriptionMemo->setEnabled(false);
    return;
  }
  const int current = list_->CurrentTask;
  // A CurrentTask outside the rows, such as -1 or 7 in a list of five, leaves no row current.
  if (current >= 0 && current < TaskListBox->count())
    TaskListBox->setCurrentRow(current);
  else
    TaskListBox->setCurrentRow(-1);
  // Called directly because the blocker is still in force.
  OnChange();
}

void TTaskSelectDialog::OnChange() {
  const int index = TaskListBox->currentRow();
  const TTaskData* task = list_ != nullptr ? list_->Get(index) : nullptr;
  // The order of the tests matters: currentItem() is null when no row is current, and this relies
  // on Get answering null for -1 to stop before it is used.
  if (task != nullptr && index < TaskListBox->count() && TaskListBox->currentItem()->isSelected()) {
    DescriptionMemo->setEnabled(true);
    DescriptionMemo->SetText(task->Description);
    chosen_ = index;
  } else {
    // chosen_ is left as it was here; OnOk works it out afresh.
    DescriptionMemo->SetText(std::string());
    DescriptionMemo->setEnabled(false);
  }
}

void TTaskSelectDialog::OnOk() {
  const int index = TaskListBox->currentRow();
  const bool selected = index >= 0 && TaskListBox->currentItem() != nullptr && TaskListBox->currentItem()->isSelected();
  // A row can be current without being selected; that counts as no choice.
  chosen_ = selected ? index : -1;
  done(kResultOk);
}

void TTaskSelectDialog::reject() { done(kResultCancel); }

void TTaskSelectDialog::OnGetHelp() {
  ShowTrainerHelp(kTaskSelectHelpContext);
}

// -1 stands both for a cancelled dialog and for "Да" with nothing selected, so the caller cannot
// tell them apart.
int32_t ExecuteTaskSelectDialog(QWidget* owner, const TTaskList* list) {
  TTaskSelectDialog dialog(owner, list);
  return dialog.exec() == kResultOk ? dialog.Chosen() : -1;
}
