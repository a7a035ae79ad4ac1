// The print selection: a check tree of the dictionary (or of a task's
// subgroups) in which the learner ticks the subgroups to print. "Печать..."
// rewrites the caller's selection index with the ticked subgroups.
#pragma once

#include <QDialog>

class QPushButton;
class TCheckTreeSelectAll;
class TDataIndex;
class TDictTopicsList;
class TTaskData;
class TZephCheckTree;
class TZephPanel;

constexpr int kSetPrinterDataHelpContext = 9;

class TSetPrinterDataDialog : public QDialog {
  Q_OBJECT
 public:
  // Fills the tree (the task's subgroups when a task is given, else the whole
  // dictionary), ticks the subgroups `selection` holds and, with `selectAll`,
  // every node. Everything passed is borrowed; any of it may be null.
  TSetPrinterDataDialog(QWidget* owner, bool selectAll, const TDictTopicsList* dict, const TTaskData* task,
                        TDataIndex* selection);
  ~TSetPrinterDataDialog() override;
  TSetPrinterDataDialog(const TSetPrinterDataDialog&) = delete;
  TSetPrinterDataDialog& operator=(const TSetPrinterDataDialog&) = delete;

  TZephPanel* TreePanel;
  TZephCheckTree* NavigatorTreeView;
  QPushButton* PrintBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;
  QPushButton* SelectAllBitBtn;
  QPushButton* UnselectAllBitBtn;
  QPushButton* PreferancesBitBtn;
  // The select-all polling and its 200 ms timer.
  TCheckTreeSelectAll* Timer;

  // Esc, closing and "Отмена": result 2, the selection untouched.
  void reject() override;

 private:
  void OnPrintButton();
  void OnPreferancesButton();
  void OnGetHelp();

  TDataIndex* selection_;
};

// True when closed with "Печать...": `selection` (when given) then holds one
// entry per ticked subgroup, in tree order, tag -1.
bool ExecuteSetPrinterDataDialog(QWidget* owner, bool selectAll, const TDictTopicsList* dict,
                                 const TTaskData* task, TDataIndex* selection);
