// The task list dialog: the tasks of the open dictionary with the selected
// one's description, contents and settings, and the commands new, edit,
// delete and move up/down. Every command changes the caller's list at once;
// "Да" or "Отмена" only tells the caller whether to save the task file.
#pragma once

#include <QDialog>
#include <QString>
#include <QStyledItemDelegate>
#include <vector>

class QListWidget;
class QPushButton;
class TDictTopicsList;
class TTaskData;
class TTaskList;
class TZephCustomTreeView;
class TZephLabel;
class TZephListBox;
class TZephMemo;

constexpr int kTaskListHelpContext = 6;

// The separator between label and value in a settings line: three backslashes.
inline constexpr const char* kSettingSeparator = "\\\\\\";

// The six settings lines of a task, in display order, UTF-8.
std::vector<QString> TaskSettingLines(const TTaskData& task);

// Draws a settings line: the label at the left, the value in a column at the
// right wide enough for "Выкл"; white on navy when selected.
class TSettingLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Where the value starts in an item `width` pixels wide drawn in `metrics`.
  static int ValueLeft(int width, const QFontMetrics& metrics);
};

class TTrainDataGroupDialog : public QDialog {
  Q_OBJECT
 public:
  // `dict` and `list` are borrowed; `list` is edited in place. Either may be null.
  TTrainDataGroupDialog(QWidget* owner, const TDictTopicsList* dict, TTaskList* list);
  TTrainDataGroupDialog(const TTrainDataGroupDialog&) = delete;
  TTrainDataGroupDialog& operator=(const TTrainDataGroupDialog&) = delete;

  TZephListBox* TaskZephListBox;
  TZephLabel* DescriptionLabel;
  TZephLabel* ContentsLabel;
  TZephLabel* SettingsLabel;
  TZephMemo* TaskDescriptionMemo;
  TZephCustomTreeView* TaskContentsTreeView;
  QListWidget* SettingListBox;
  QPushButton* DeleteBitBtn;
  QPushButton* NewBitBtn;
  QPushButton* EditBitBtn;
  QPushButton* TaskUpBitBtn;
  QPushButton* TaskDownBitBtn;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;

  // The selection handler: shows the selected task and sets the move buttons.
  void OnChangeTask();
  void OnNewTask();
  void OnEditTask();
  void OnDeleteTask();
  void OnTaskUp();
  void OnTaskDown();

  // Esc and "Отмена": result 2.
  void reject() override;

 private:
  void ShowCurrentTask();
  int SelectedIndex() const;
  // Moves the selected task from `from` to `to` (neighbouring places).
  void MoveTask(int from, int to);
  void OnGetHelp();

  const TDictTopicsList* dict_;
  TTaskList* list_;
};

// True when the dialog closed with "Да". The list keeps the edits either way.
bool ExecuteTrainDataGroupDialog(QWidget* owner, const TDictTopicsList* dict, TTaskList* list);
