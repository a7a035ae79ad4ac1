/*
 * Shows the modal dialog in which subgroups are ticked for printing. The constructor builds the
 * widgets, fills the tree from the dictionary or task and ticks what the caller's index already
 * holds; OnPrintButton writes the ticks back to that index and closes with the print result. Other
 * ways out pass through reject and leave the index alone. ExecuteSetPrinterDataDialog wraps all
 * this and reduces the result to a bool.
 */
#include "printselect.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "captioned.h"
#include "checktree.h"
#include "checktreeindex.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dialogutil.h"
#include "dictnode.h"
#include "prefdialog.h"
#include "tasks.h"
#include "trainerhelp.h"

namespace {

// Handed to done() and returned by exec(); only the print value makes ExecuteSetPrinterDataDialog
// answer true.
constexpr int kResultPrint = 1;
constexpr int kResultCancel = 2;

}  // namespace

TSetPrinterDataDialog::TSetPrinterDataDialog(QWidget* owner, bool selectAll, const TDictTopicsList* dict,
                                             const TTaskData* task, TDataIndex* selection)
    : QDialog(owner), selection_(selection) {
  BindTrainerHelpKey(this, kSetPrinterDataHelpContext);
  setWindowTitle(QStringLiteral("Печатать материал"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(440, 460);

  TreePanel = new TZephPanel(this);
  TreePanel->setObjectName(QStringLiteral("TreePanel"));
  TreePanel->SetCaption(cp1251::FromUtf8("Выберете темы для печати"));
  TreePanel->SetOptions(ocNoCaption);
  NavigatorTreeView = new TZephCheckTree(TreePanel);
  NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
  NavigatorTreeView->SetCascadeChecks(true);
  NavigatorTreeView->setHeaderHidden(true);
  auto* panelLayout = new QVBoxLayout(TreePanel);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(NavigatorTreeView);

  PrintBitBtn = MakeButton(this, "PrintBitBtn", "Печать...");
  PrintBitBtn->setDefault(true);
  CancelBitBtn = MakeButton(this, "CancelBitBtn", "Отмена");
  HelpBitBtn = MakeButton(this, "HelpBitBtn", "Помощь");
  SelectAllBitBtn = MakeButton(this, "SelectAllBitBtn", "Выбрать все");
  UnselectAllBitBtn = MakeButton(this, "UnselectAllBitBtn", "Не выбирать");
  PreferancesBitBtn = MakeButton(this, "PreferancesBitBtn", "Установки...");
  connect(PrintBitBtn, &QPushButton::clicked, this, &TSetPrinterDataDialog::OnPrintButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TSetPrinterDataDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TSetPrinterDataDialog::OnGetHelp);
  connect(PreferancesBitBtn, &QPushButton::clicked, this, &TSetPrinterDataDialog::OnPreferancesButton);

  // Has no parent until addLayout below hands it to the dialog's main layout.
  auto* side = new QVBoxLayout;
  side->addWidget(PrintBitBtn);
  side->addWidget(CancelBitBtn);
  side->addWidget(HelpBitBtn);
  side->addSpacing(16);
  side->addWidget(SelectAllBitBtn);
  side->addWidget(UnselectAllBitBtn);
  side->addSpacing(16);
  side->addWidget(PreferancesBitBtn);
  side->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(TreePanel, 1);
  layout->addLayout(side);

  FillSubgroupTree(*NavigatorTreeView, dict, task);
  // The two selection buttons have no connect above; they are handed to this helper together with
  // the tree, which is already filled by now.
  Timer = new TCheckTreeSelectAll(NavigatorTreeView, SelectAllBitBtn, UnselectAllBitBtn, this);
  if (selection_ != nullptr) CheckIndexedSubgroups(*NavigatorTreeView, *selection_);
  // Comes after the index's ticks, so with `selectAll` everything ends up ticked whatever the
  // index held.
  if (selectAll) Timer->SelectAll();
  Timer->Tick();  // the buttons are right from the first paint
}

TSetPrinterDataDialog::~TSetPrinterDataDialog() = default;

// The ticks must be collected before done() ends exec(). Printing with nothing ticked still counts
// as print, so a caller has to look at the index's count itself.
void TSetPrinterDataDialog::OnPrintButton() {
  if (selection_ != nullptr) CollectCheckedSubgroups(*NavigatorTreeView, *selection_);
  done(kResultPrint);
}

// Calls done() directly because QDialog::reject would close with 0 instead of this dialog's own
// cancel value.
void TSetPrinterDataDialog::reject() { done(kResultCancel); }

void TSetPrinterDataDialog::OnPreferancesButton() { ExecutePreferanceDialog(this); }

void TSetPrinterDataDialog::OnGetHelp() {
  ShowTrainerHelp(kSetPrinterDataHelpContext);
}

bool ExecuteSetPrinterDataDialog(QWidget* owner, bool selectAll, const TDictTopicsList* dict,
                                 const TTaskData* task, TDataIndex* selection) {
  TSetPrinterDataDialog dialog(owner, selectAll, dict, task, selection);
  return dialog.exec() == kResultPrint;
}
