// The task selection dialog: picks the current task from the task list.
#pragma once

#include <QDialog>
#include <cstdint>

class QPushButton;
class TTaskList;
class TZephLabel;
class TZephListBox;
class TZephMemo;

constexpr int kTaskSelectHelpContext = 8;

class TTaskSelectDialog : public QDialog {
  Q_OBJECT
 public:
  // `list` is borrowed and only read; null disables the dialog's choice.
  TTaskSelectDialog(QWidget* owner, const TTaskList* list);
  TTaskSelectDialog(const TTaskSelectDialog&) = delete;
  TTaskSelectDialog& operator=(const TTaskSelectDialog&) = delete;

  // The index chosen: the list's CurrentTask at first, the task shown after
  // a click, the selected item (-1 none) after "Да".
  int32_t Chosen() const { return chosen_; }

  TZephLabel* ListLabel;
  TZephListBox* TaskListBox;
  TZephLabel* DescriptionLabel;
  TZephMemo* DescriptionMemo;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;

  // Esc and "Отмена": result 2.
  void reject() override;

 private:
  void OnChange();
  // "Да" and a double click: the selected item becomes the choice, result 1.
  void OnOk();
  void OnGetHelp();

  const TTaskList* list_;
  int32_t chosen_;
};

// The index of the task chosen when the dialog closed with "Да" (or a double
// click in the list; -1 when no item was selected), -1 otherwise.
int32_t ExecuteTaskSelectDialog(QWidget* owner, const TTaskList* list);
