// The background-trainer material dialog: a check tree of the dictionary (or
// of the current task's subgroups) on which the learner picks the subgroups
// whose words the main window writes as a training list for Brivel. The
// choice lives in the selection index the print selection shares.
#pragma once

#include <QDialog>

class QPushButton;
class TDataIndex;
class TDictTopicsList;
class TTaskData;
class TZephCheckTree;
class TZephPanel;

constexpr int kBkDataHelpContext = 10;

class TBkDataDialog : public QDialog {
  Q_OBJECT
 public:
  // Everything is borrowed; `task` and `selection` may be null. The tree shows
  // the task's subgroups when a task is given, else the whole dictionary, and
  // the subgroups of `selection` come up checked.
  TBkDataDialog(QWidget* owner, const TDictTopicsList* dict, const TTaskData* task, TDataIndex* selection);

  TZephPanel* TreePanel;  // without a caption bar
  TZephCheckTree* NavigatorTreeView;
  QPushButton* SaveBitBtn;    // "Сохранить...", result 1
  QPushButton* CancelBitBtn;  // result 2
  QPushButton* HelpBitBtn;

  // Result 1; the selection is rebuilt from the checked subgroups.
  void OnSaveButton();
  // Result 2; the selection is untouched.
  void reject() override;

 private:
  void OnGetHelp();

  TDataIndex* selection_;
};

// True on "Сохранить...", with `selection` holding the checked subgroups.
// `flag` is the caller's and is not used.
bool ExecuteBkDataDialog(QWidget* owner, int flag, TDictTopicsList* dict, TTaskData* task, TDataIndex* selection);
