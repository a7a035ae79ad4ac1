/*
 * Shows a check tree of subgroups with Save, Cancel and Help buttons, and carries the choice in
 * and out through a borrowed selection index. The constructor fills the tree and checks what the
 * index holds. Saving collects the checked subgroups back into the index and ends with 1; any
 * route through reject ends with 2 and leaves the index alone. ExecuteBkDataDialog wraps this in
 * one modal call.
 */
#include "bkdatadialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "captioned.h"
#include "checktree.h"
#include "checktreeindex.h"
#include "dataindex.h"
#include "dialogutil.h"
#include "dictnode.h"
#include "tasks.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
// Differs from QDialog::Rejected, which is 0, so a cancelled dialog also returns a nonzero code.
constexpr int kResultCancel = 2;

}  // namespace

TBkDataDialog::TBkDataDialog(QWidget* owner, const TDictTopicsList* dict, const TTaskData* task,
                             TDataIndex* selection)
    : QDialog(owner), selection_(selection) {
  BindTrainerHelpKey(this, kBkDataHelpContext);
  setWindowTitle(QStringLiteral("Материал для фонового тренинга..."));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  TreePanel = new TZephPanel(this);
  TreePanel->setObjectName(QStringLiteral("TreePanel"));
  TreePanel->SetOptions(ocNoCaption);
  TreePanel->SetBevelOuter(bvNone);
  NavigatorTreeView = new TZephCheckTree(TreePanel);
  NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
  NavigatorTreeView->SetCascadeChecks(true);
  NavigatorTreeView->setHeaderHidden(true);
  auto* treeLayout = new QVBoxLayout(TreePanel);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->addWidget(NavigatorTreeView);

  SaveBitBtn = MakeButton(this, "SaveBitBtn", "Сохранить...");
  SaveBitBtn->setDefault(true);
  CancelBitBtn = MakeButton(this, "CancelBitBtn", "Отмена");
  HelpBitBtn = MakeButton(this, "HelpBitBtn", "Помощь");
  connect(SaveBitBtn, &QPushButton::clicked, this, &TBkDataDialog::OnSaveButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TBkDataDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TBkDataDialog::OnGetHelp);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SaveBitBtn);
  buttons->addWidget(CancelBitBtn);
  buttons->addWidget(HelpBitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TreePanel, 1);
  layout->addLayout(buttons);
  resize(380, 420);

  FillSubgroupTree(*NavigatorTreeView, dict, task);
  // The tree must be filled first, as there are no items to check before that.
  if (selection_ != nullptr) CheckIndexedSubgroups(*NavigatorTreeView, *selection_);
}

void TBkDataDialog::OnSaveButton() {
  // Without a selection index the dialog still ends with 1, but the checked subgroups are not kept
  // anywhere.
  if (selection_ != nullptr) CollectCheckedSubgroups(*NavigatorTreeView, *selection_);
  done(kResultOk);
}

// Qt also sends Esc and the closing of the window here, so both count as Cancel.
void TBkDataDialog::reject() { done(kResultCancel); }

void TBkDataDialog::OnGetHelp() {
  ShowTrainerHelp(kBkDataHelpContext);
}

bool ExecuteBkDataDialog(QWidget* owner, int /*flag*/, TDictTopicsList* dict, TTaskData* task, TDataIndex* selection) {
  TBkDataDialog dialog(owner, dict, task, selection);
  // Compared with 1 explicitly: the cancel code 2 would also convert to true.
  return dialog.exec() == kResultOk;
}
