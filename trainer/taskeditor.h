// The task editor: name, description, contents (a check tree of the whole
// dictionary) and training settings of one task. It works on a private copy;
// the runner writes the copy back only when the editor closed with "Да".
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "dataindex.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCheckTreeSelectAll;
class TDictTopicsList;
class TSpinEdit;
class TTaskData;
class TZephCheckTree;
class TZephMemo;

constexpr int kTaskEditorHelpContext = 7;

// The editable part of a task record, in record order (the contents live in
// the editor's own index).
struct TTaskSettingsCopy {
  std::string Name;
  std::string Description;
  int32_t TimeLimit = 0;
  uint8_t Flags = 0;
  uint8_t TrainingTips = 0;
  uint8_t TrainLevel = 0;
  uint8_t Spare = 0;
};

class TTaskDataEditor : public QDialog {
  Q_OBJECT
 public:
  // Copies the record and its contents (through AppendTo: no duplicates, no
  // empty names), then builds the form on the copy. `dict` is borrowed (may be null).
  TTaskDataEditor(QWidget* owner, const TDictTopicsList* dict, const TTaskData& task);
  ~TTaskDataEditor() override;
  TTaskDataEditor(const TTaskDataEditor&) = delete;
  TTaskDataEditor& operator=(const TTaskDataEditor&) = delete;

  // The copy and the contents index; after "Да" they hold what the form showed.
  const TTaskSettingsCopy& Data() const { return data_; }
  const TDataIndex& Index() const { return index_; }

  QLineEdit* TaskNameEdit;
  TZephMemo* TaskDescriptionEdit;
  QTabWidget* PageControl;
  TZephCheckTree* NavigatorTreeView;
  QPushButton* SelectAllBitBtn;
  QPushButton* UnselectAllBitBtn;
  TSpinEdit* TimeLimitSpinEdit;
  QCheckBox* CheckOnChangingBlockChkBox;
  QCheckBox* RandomSortInBlockChkBox;
  QCheckBox* CheckAfterAnswerChkBox;
  QCheckBox* CheckByUserReqwestChkBox;
  QCheckBox* NoPreviosButtonChkBox;
  QGroupBox* TrainingTipsRGrp;  // items: shrinking list, list, no hints
  QGroupBox* TrainLevelRGrp;    // hidden; items: initial, improving
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;
  // The select-all polling and its 200 ms timer.
  TCheckTreeSelectAll* Timer;

  // Esc and "Отмена": result 2.
  void reject() override;

 private:
  void ShowSettings();
  void ReadSettings();
  void OnOkButton();
  void OnGetHelp();

  TTaskSettingsCopy data_;
  TDataIndex index_;  // the contents being edited
  const TDictTopicsList* dict_;
  QButtonGroup* tipsItems_;   // ids are the item indexes of TrainingTipsRGrp
  QButtonGroup* levelItems_;  // ids are the item indexes of TrainLevelRGrp
};

// True when the editor closed with "Да": the task then holds the edited name,
// description and settings and a new contents index of its own (the old one
// freed when the task owned it). Otherwise the task is untouched. A null task: false.
bool ExecuteTaskDataEditor(QWidget* owner, const TDictTopicsList* dict, TTaskData* task);
