/*
 * Edits a training task through private copies, so that a cancelled dialog leaves the task
 * untouched. The constructor copies the settings into data_ and the contents into index_, builds
 * the three pages, and then shows both copies in the controls. OnOkButton does the reverse,
 * reading the controls and the checked subgroups back into those copies. ExecuteTaskDataEditor
 * alone writes to the caller's task, and does so after the dialog has closed with result 1.
 */
#include "taskeditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include "captioned.h"
#include "checktree.h"
#include "checktreeindex.h"
#include "cp1251.h"
#include "dialogutil.h"
#include "dictnode.h"
#include "preferences.h"
#include "qtext.h"
#include "spinedit.h"
#include "tasks.h"
#include "treefill.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
constexpr int kMaxTimeLimit = 100000;

// A group box of exclusive radio buttons whose ids are their item indexes.
QButtonGroup* MakeRadioGroup(QGroupBox* box, std::initializer_list<const char*> captions) {
  auto* items = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  int id = 0;
  for (const char* caption : captions) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), box);
    // The ids count from 0 in caption order and are the very values stored in the task, so
    // reordering the captions would change the meaning of saved tasks.
    items->addButton(button, id++);
    layout->addWidget(button);
  }
  layout->addStretch();
  return items;
}

// A radio group's item index: values past the last item select the last one.
void SetItemIndex(QButtonGroup* items, int index) {
  const int count = static_cast<int>(items->buttons().size());
  // With three items a stored 7 selects item 2. An empty group turns the index into -1, for which
  // no button is found, and nothing is checked.
  if (index >= count) index = count - 1;
  if (QAbstractButton* button = items->button(index)) button->setChecked(true);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

TTaskDataEditor::TTaskDataEditor(QWidget* owner, const TDictTopicsList* dict, const TTaskData& task)
    : QDialog(owner), dict_(dict) {
  BindTrainerHelpKey(this, kTaskEditorHelpContext);
  // The fields are copied one by one, while the contents go to an index of the dialog's own; the
  // task's index is not shared.
  data_.Name = task.Name;
  data_.Description = task.Description;
  data_.TimeLimit = task.TimeLimit;
  data_.Flags = task.Flags;
  data_.TrainingTips = task.TrainingTips;
  data_.TrainLevel = task.TrainLevel;
  // Has no control in the dialog; it is carried along so that the write-back returns it unchanged.
  data_.Spare = task.Spare;
  // A task without contents leaves index_ empty, and the tree then opens with no subgroup checked
  // from it.
  if (task.Contents != nullptr) task.Contents->AppendTo(&index_);

  setWindowTitle(QStringLiteral("Редактор данных задания"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(560, 480);

  auto* nameLabel = new QLabel(QStringLiteral("Имя задания:"), this);
  TaskNameEdit = new QLineEdit(this);
  TaskNameEdit->setObjectName(QStringLiteral("TaskNameEdit"));
  nameLabel->setBuddy(TaskNameEdit);
  auto* descriptionLabel = new QLabel(QStringLiteral("Описание задания"), this);
  TaskDescriptionEdit = new TZephMemo(this);
  TaskDescriptionEdit->setObjectName(QStringLiteral("TaskDescriptionEdit"));
  // The description is stored as plain text, so pasted formatting is not accepted.
  TaskDescriptionEdit->setAcceptRichText(false);
  TaskDescriptionEdit->setMaximumHeight(72);
  descriptionLabel->setBuddy(TaskDescriptionEdit);

  auto* prefLabel = new QLabel(QStringLiteral("Предпочтения"), this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  // "Состав": the contents.
  auto* contentsPage = new QWidget(PageControl);
  NavigatorTreeView = new TZephCheckTree(contentsPage);
  NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
  // Checking a parent is to carry over to its children, so whole branches can be chosen at once.
  NavigatorTreeView->SetCascadeChecks(true);
  NavigatorTreeView->setHeaderHidden(true);
  SelectAllBitBtn = MakeButton(contentsPage, "SelectAllBitBtn", "Выбрать все");
  UnselectAllBitBtn = MakeButton(contentsPage, "UnselectAllBitBtn", "Сбросить все");
  auto* contentsButtons = new QHBoxLayout;
  contentsButtons->addWidget(SelectAllBitBtn);
  contentsButtons->addWidget(UnselectAllBitBtn);
  contentsButtons->addStretch();
  auto* contentsLayout = new QVBoxLayout(contentsPage);
  contentsLayout->addWidget(NavigatorTreeView, 1);
  contentsLayout->addLayout(contentsButtons);
  PageControl->addTab(contentsPage, QStringLiteral("Состав"));

  // "Ограничения": time limit and training flags.
  auto* limitsPage = new QWidget(PageControl);
  auto* general = new QGroupBox(QStringLiteral(" Общие "), limitsPage);
  auto* timeLabel = new QLabel(QStringLiteral("Ограничения по времени:"), general);
  TimeLimitSpinEdit = new TSpinEdit(general);
  TimeLimitSpinEdit->setObjectName(QStringLiteral("TimeLimitSpinEdit"));
  // The range is in place before ShowSettings puts the task's value into the field. Zero is part
  // of it because it means no limit.
  TimeLimitSpinEdit->setRange(0, kMaxTimeLimit);
  timeLabel->setBuddy(TimeLimitSpinEdit);
  auto* minutes = new QLabel(QStringLiteral("(мин)"), general);
  auto* note = new QLabel(QStringLiteral("0 - без ограничения по времени"), general);
  CheckOnChangingBlockChkBox =
      MakeCheckBox(general, "CheckOnChangingBlockChkBox", "Контроль при переходе с блока на блок");
  RandomSortInBlockChkBox = MakeCheckBox(general, "RandomSortInBlockChkBox", "Случайный порядок слов внутри блока");
  CheckAfterAnswerChkBox = MakeCheckBox(general, "CheckAfterAnswerChkBox", "Контроль после каждого ответа");
  CheckByUserReqwestChkBox = MakeCheckBox(general, "CheckByUserReqwestChkBox", "Контроль по требованию пользователя");
  NoPreviosButtonChkBox = MakeCheckBox(general, "NoPreviosButtonChkBox", "Возврат назад запрещен");
  auto* generalLayout = new QGridLayout(general);
  generalLayout->addWidget(timeLabel, 0, 0);
  generalLayout->addWidget(TimeLimitSpinEdit, 0, 1);
  generalLayout->addWidget(minutes, 0, 2);
  generalLayout->addWidget(note, 1, 0, 1, 3);
  // Rows 0 and 1 hold the time limit and its note, so the five boxes take rows 2 to 6.
  int row = 2;
  for (QCheckBox* box : {CheckOnChangingBlockChkBox, RandomSortInBlockChkBox, CheckAfterAnswerChkBox,
                         CheckByUserReqwestChkBox, NoPreviosButtonChkBox})
    generalLayout->addWidget(box, row++, 0, 1, 3);
  // The empty last column takes up the spare width and keeps the number field and its unit
  // together.
  generalLayout->setColumnStretch(3, 1);
  auto* limitsLayout = new QVBoxLayout(limitsPage);
  limitsLayout->addWidget(general);
  limitsLayout->addStretch();
  PageControl->addTab(limitsPage, QStringLiteral("Ограничения"));

  // "Уровень": hint mode and (hidden) training level.
  auto* levelPage = new QWidget(PageControl);
  TrainingTipsRGrp = new QGroupBox(QStringLiteral(" Подсказки "), levelPage);
  TrainingTipsRGrp->setObjectName(QStringLiteral("TrainingTipsRGrp"));
  tipsItems_ = MakeRadioGroup(TrainingTipsRGrp, {"Сжимающийся список", "Список", "Без подсказок"});
  TrainLevelRGrp = new QGroupBox(QStringLiteral(" Стадия обучения "), levelPage);
  TrainLevelRGrp->setObjectName(QStringLiteral("TrainLevelRGrp"));
  levelItems_ = MakeRadioGroup(TrainLevelRGrp, {"Начальный ", "Совершенствующийся"});
  // Hidden but still filled and read like the other group, which lets the stored level pass
  // through the editor; a value above 1 comes back as 1.
  TrainLevelRGrp->setVisible(false);
  auto* levelLayout = new QVBoxLayout(levelPage);
  levelLayout->addWidget(TrainingTipsRGrp);
  levelLayout->addWidget(TrainLevelRGrp);
  levelLayout->addStretch();
  PageControl->addTab(levelPage, QStringLiteral("Уровень"));
  PageControl->setCurrentIndex(0);

  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);
  connect(OkBitBtn, &QPushButton::clicked, this, &TTaskDataEditor::OnOkButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TTaskDataEditor::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TTaskDataEditor::OnGetHelp);

  auto* buttons = ClosingRow(OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nameLabel);
  layout->addWidget(TaskNameEdit);
  layout->addWidget(descriptionLabel);
  layout->addWidget(TaskDescriptionEdit);
  layout->addWidget(prefLabel);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);

  // Values go in once all the pages exist, since ShowSettings touches controls on two of them.
  TaskNameEdit->setText(ToQString(data_.Name));
  TaskDescriptionEdit->SetText(data_.Description);
  ShowSettings();
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if filling the tree throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The tree must be filled before the checks are set, because they are placed on its items.
    // Without a dictionary it stays empty.
    if (dict_ != nullptr) FillCheckTree(*dict_, NavigatorTreeView);
    CheckIndexedSubgroups(*NavigatorTreeView, index_);
  }
  // Created after the tree has its items and checks; the dialog is its parent and deletes it.
  Timer = new TCheckTreeSelectAll(NavigatorTreeView, SelectAllBitBtn, UnselectAllBitBtn, this);
}

TTaskDataEditor::~TTaskDataEditor() = default;

void TTaskDataEditor::ShowSettings() {
  TimeLimitSpinEdit->SetValue(data_.TimeLimit);
  // Each box stands for one bit of Flags, tested by mask; ReadSettings uses the same five pairs in
  // reverse, so a new flag needs a line in both methods.
  CheckOnChangingBlockChkBox->setChecked((data_.Flags & CheckOnChangingBlock) != 0);
  RandomSortInBlockChkBox->setChecked((data_.Flags & RandomSortInBlock) != 0);
  CheckAfterAnswerChkBox->setChecked((data_.Flags & CheckAfterAnswer) != 0);
  CheckByUserReqwestChkBox->setChecked((data_.Flags & CheckByUserReqwest) != 0);
  NoPreviosButtonChkBox->setChecked((data_.Flags & NoPreviosButton) != 0);
  SetItemIndex(tipsItems_, data_.TrainingTips);
  SetItemIndex(levelItems_, data_.TrainLevel);
}

void TTaskDataEditor::ReadSettings() {
  data_.TimeLimit = TimeLimitSpinEdit->Value();
  // Built up from zero, so a cleared box clears its bit. Bits without a box are not carried over.
  uint8_t flags = 0;
  if (CheckOnChangingBlockChkBox->isChecked()) flags |= CheckOnChangingBlock;
  if (RandomSortInBlockChkBox->isChecked()) flags |= RandomSortInBlock;
  if (CheckAfterAnswerChkBox->isChecked()) flags |= CheckAfterAnswer;
  if (CheckByUserReqwestChkBox->isChecked()) flags |= CheckByUserReqwest;
  if (NoPreviosButtonChkBox->isChecked()) flags |= NoPreviosButton;
  data_.Flags = flags;
  // checkedId gives -1 when no button is checked, and the mask makes that 255, which SetItemIndex
  // would show as the last item. Otherwise the id is the item's index and passes unchanged.
  data_.TrainingTips = static_cast<uint8_t>(tipsItems_->checkedId() & 0xFF);
  data_.TrainLevel = static_cast<uint8_t>(levelItems_->checkedId() & 0xFF);
}

void TTaskDataEditor::OnOkButton() {
  // The old contents must go before the checked subgroups are collected; otherwise a subgroup the
  // user has just unchecked would remain in the task.
  index_.Clear();
  // Name and description are each cut to 255 after conversion from the control's text.
  data_.Name = CutTo(FromQString(TaskNameEdit->text()), 255);
  data_.Description = CutTo(TaskDescriptionEdit->Text(), 255);
  ReadSettings();
  // Reads the tree while the dialog is still open, so that index_ is complete when done ends the
  // exec call.
  CollectCheckedSubgroups(*NavigatorTreeView, index_);
  done(kResultOk);
}

// Replaces QDialog's own result 0 with 2; the caller compares with 1, so Escape and the close
// button count as a cancel too.
void TTaskDataEditor::reject() { done(kResultCancel); }

void TTaskDataEditor::OnGetHelp() {
  ShowTrainerHelp(kTaskEditorHelpContext);
}

bool ExecuteTaskDataEditor(QWidget* owner, const TDictTopicsList* dict, TTaskData* task) {
  // Without a task there is nothing to edit, and the dialog is not shown.
  if (task == nullptr) return false;
  TTaskDataEditor editor(owner, dict, *task);
  if (editor.exec() != kResultOk) return false;
  // A reference into the editor, valid because the editor lives until this function returns.
  const TTaskSettingsCopy& data = editor.Data();
  task->Name = data.Name;
  task->Description = data.Description;
  task->TimeLimit = data.TimeLimit;
  task->Flags = data.Flags;
  task->TrainingTips = data.TrainingTips;
  task->TrainLevel = data.TrainLevel;
  task->Spare = data.Spare;
  // A new index is filled from the editor's and then handed over, so the task owns its contents
  // and keeps nothing that dies with the dialog. It replaces the contents as a whole, even when no
  // subgroup was checked.
  auto contents = std::make_unique<TDataIndex>();
  editor.Index().AppendTo(contents.get());
  task->SetOwnContents(std::move(contents));
  return true;
}
