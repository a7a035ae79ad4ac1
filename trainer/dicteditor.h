// The dictionary editor: topics, groups and subgroups (add, rename, delete,
// move), the words of a subgroup (add, change, delete, move), text import and
// export, and "save as" a user dictionary. It edits a private copy; the
// caller's dictionary never changes.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidgetItem;
class TDictNode;
class TDictNodeList;
class TDictTopicsList;
class TLessonData;
class TStringGrid;
class TZephCustomTreeView;
class TZephMemo;
class TZephPanel;

constexpr int kDictEditorHelpContext = 5;

// A line edit for a transcription: SAMPA bytes drawn as the rest of the
// system draws them (the "Sampa" face, or IPA where that face is missing;
// SAMPA keys typed are shown the same way).
class TTranscriptionEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TTranscriptionEdit(QWidget* parent = nullptr);

  // The bytes to store. A text left as it was loaded gives back exactly the
  // bytes it was loaded with.
  std::string Bytes() const;
  void SetBytes(const std::string& bytes);

 private:
  void OnEdited();

  std::string loaded_;  // the bytes last set
};

class TDictDataEditor : public QDialog {
  Q_OBJECT
 public:
  // Builds the form on a deep copy of `dict` (null: an empty dictionary).
  TDictDataEditor(QWidget* owner, const TDictTopicsList* dict);
  ~TDictDataEditor() override;
  TDictDataEditor(const TDictDataEditor&) = delete;
  TDictDataEditor& operator=(const TDictDataEditor&) = delete;

  // The copy being edited.
  const TDictTopicsList& Copy() const { return *copy_; }
  // The copy holds changes not yet saved or exported.
  bool Modified() const { return modified_; }

  TZephPanel* NavigatorPanel;  // "Навигатор"
  TZephCustomTreeView* NavigatorTreeView;
  QStackedWidget* DataStack;     // the word list, or the "no data" panel
  TZephPanel* DataPanel;         // "Текущий набор данных"
  TStringGrid* DataStringGrid;
  TZephPanel* NoDataPanel;       // "Данные для редактирования отсутствуют"
  QStackedWidget* EditorStack;   // the word editor, or the blank panel over it
  TZephPanel* EditorPanel;       // "Текущие данные"
  QWidget* BlankPanel;
  QLineEdit* KeyWordEdit;
  QLineEdit* TranslateEdit;
  TTranscriptionEdit* TranscriptionEdit;
  TZephMemo* SampleMemo;
  QCheckBox* FirstLevelCheckBox;
  QPushButton* AddDataBitBtn;     // "Добавить"
  QPushButton* ChangeDataBitBtn;  // "Изменить"
  QPushButton* DeleteDataBitBtn;  // "Удалить" (word)
  QPushButton* DataUpSBtn;
  QPushButton* DataDownSBtn;
  QPushButton* NewTopicBitBtn;     // "Новый раздел..."
  QPushButton* NewGroupBitBtn;     // "Новая группа..."
  QPushButton* NewSubGroupBitBtn;  // "Новая подгруппа..."
  QPushButton* RenameBitBtn;       // "Переименовать..."
  QPushButton* DeleteBitBtn;       // "Удалить" (structure)
  QPushButton* GroupUpSBtn;
  QPushButton* GroupDownSBtn;
  QPushButton* ExportBitBtn;
  QPushButton* ImportBitBtn;
  QPushButton* SaveAsBitBtn;
  QPushButton* OkBitBtn;      // "Да", result 1
  QPushButton* CancelBitBtn;  // "Отменить", result 2
  QPushButton* HelpBitBtn;

  // The commands, as their buttons run them.
  void OnNewTopic();
  void OnNewGroup();
  void OnNewSubGroup();
  void OnRename();
  void OnDeleteObject();
  void OnObjectUp();
  void OnObjectDown();
  void OnAddData();
  void OnChangeData();
  void OnDeleteData();
  void OnDataUp();
  void OnDataDown();
  // False when nothing was written (cancelled prompt or a failed write).
  bool OnSaveAs();
  bool OnExport();
  void OnImport();

  // "Да" (1) and "Отменить"/Esc (2) close through here: unsaved changes are
  // offered for saving first.
  void done(int result) override;

 private:
  void OnNavigatorChange(QTreeWidgetItem* current);
  void OnSelectCell(int32_t row);
  void FillGrid();
  // `row`: the grid row to judge the word buttons by (-1: the current one).
  void UpdateControls(int32_t row = -1);
  void OnGetHelp();
  void RefillNavigator();
  void MoveObject(bool up);

  // The selected tree node and its record (nullptr when none).
  QTreeWidgetItem* SelectedItem() const;
  TDictNode* SelectedNode() const;
  // 1 topic, 2 group, 3 subgroup, 0 nothing selected.
  int SelectedLevel() const;
  // The list that holds the selected record, and its index there by identity
  // (-1 when not found).
  TDictNodeList* ParentList(QTreeWidgetItem* item) const;
  int32_t SiblingIndex(QTreeWidgetItem* item) const;
  // The words of the selected subgroup (nullptr when a subgroup is not selected).
  class TLessonDataList* SelectedWords() const;
  // The four edits and the check box into `word`; the status is left alone.
  void ReadWordFields(TLessonData& word) const;
  // Appends a node for `node` under `parent` (top level when null) and selects it.
  void AddTreeNode(QTreeWidgetItem* parent, TDictNode* node);

  std::unique_ptr<TDictTopicsList> copy_;
  bool modified_ = false;
  bool closing_ = false;  // inside done(): the save question is being answered
};

// Runs the editor on a copy of `dict`; true when it was closed with "Да".
// `dict` itself is never changed.
bool ExecuteDictDataEditor(QWidget* owner, const TDictTopicsList* dict);
