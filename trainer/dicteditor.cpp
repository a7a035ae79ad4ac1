/*
 * Edits a private copy of a dictionary in a dialog: a navigator tree of topics, groups and
 * subgroups, a grid of the selected subgroup's words, and fields for one word. Tree items hold raw
 * pointers into the copy, so records and items must be removed or rebuilt in a fixed order. A
 * navigator change refills the grid, a row change loads the fields, and UpdateControls then sets
 * the buttons. Each edit raises a modified flag, which a successful save or export clears and
 * which makes closing ask about saving. The caller's dictionary is never written; edits leave the
 * dialog only through files.
 */
#include "dicteditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "captioned.h"
#include "checktree.h"
#include "cp1251.h"
#include "dialogutil.h"
#include "dictfile.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "folders.h"
#include "inputquery.h"
#include "qtext.h"
#include "sampa.h"
#include "stringgrid.h"
#include "trainerboxes.h"
#include "treefill.h"
#include "treeroles.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
// QDialog's own rejected code is 0, so done() turns every result other than 1 into this one.
constexpr int kResultCancel = 2;
// New object names are cut to this length, and the three one-line word fields accept no more
// characters than this.
constexpr size_t kFieldMax = 255;
// Length of the status string given to a new word, or to a changed word that had none. Only its
// first character is read or set in this editor.
constexpr size_t kStatusLength = 30;

const char* const kWriteFailed = "Ошибка записи файла. Возможно на устройстве-приемние нет свободного места.";
// The %s takes the chosen file's name in OnImport.
const char* const kImportFailed = "Ошибка импорта данных из файла %s.";
const char* const kSaveQuestion = "Изменения в словаре не сохранены. Сохранить их в файл?";

QPushButton* MakeArrowButton(QWidget* parent, const char* name, bool up, const char* tip) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(parent->style()->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  button->setToolTip(QString::fromUtf8(tip));
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setBuddy(buddy);
  return label;
}

// Depth in the tree: 1 for a root node.
int ItemLevel(const QTreeWidgetItem* item) {
  int level = 0;
  // A null item gives 0, a topic 1, a group 2 and a subgroup 3. The commands below rely on these
  // numbers.
  for (; item != nullptr; item = item->parent()) ++level;
  return level;
}

QTreeWidgetItem* TopLevelAncestor(QTreeWidgetItem* item) {
  while (item != nullptr && item->parent() != nullptr) item = item->parent();
  return item;
}

// A name typed for a new object: trimmed, cut to what a record holds.
std::string NewObjectName(const QString& text) { return CutTo(Trim(FromQString(text)), kFieldMax); }

// SAMPA key -> IPA glyph and back, as the transcription drawing maps them.
const std::unordered_map<char16_t, char>& IpaToSampaTable() {
  // Built on first use by drawing every printable ASCII character, then kept for the life of the
  // program.
  static const std::unordered_map<char16_t, char> table = [] {
    std::unordered_map<char16_t, char> t;
    for (int c = 0x20; c < 0x7F; ++c) {
      const char sampa = static_cast<char>(c);
      const QString ipa = SampaToIpa(std::string_view(&sampa, 1));
      // Only keys drawn as one different glyph are kept; a key that draws as itself needs no way
      // back and goes through the cp1252 table. If two keys gave the same glyph, the later one
      // would win.
      if (ipa.size() == 1 && ipa[0].unicode() != static_cast<char16_t>(c)) t[ipa[0].unicode()] = sampa;
    }
    return t;
  }();
  return table;
}

const std::unordered_map<char16_t, char>& Cp1252Table() {
  static const std::unordered_map<char16_t, char> table = [] {
    std::unordered_map<char16_t, char> t;
    for (int b = 0; b < 256; ++b) {
      const auto u = static_cast<char16_t>(cp1251::Cp1252ToUnicode(static_cast<uint8_t>(b)));
      // emplace keeps the first byte for a character, so a repeated code point would not replace
      // the earlier entry.
      t.emplace(u, static_cast<char>(b));
    }
    return t;
  }();
  return table;
}

// The bytes of a shown transcription: IPA glyphs back to their SAMPA keys
// (only where the IPA drawing is used), everything else as cp1252.
std::string TranscriptionBytes(const QString& shown, bool ipa) {
  std::string out;
  out.reserve(static_cast<size_t>(shown.size()));
  for (QChar ch : shown) {
    if (ipa) {
      const auto& back = IpaToSampaTable();
      // The glyph table is tried first, so a character found in both tables becomes its SAMPA key
      // and not its cp1252 byte.
      if (auto it = back.find(ch.unicode()); it != back.end()) {
        out += it->second;
        continue;
      }
    }
    const auto& cp = Cp1252Table();
    auto it = cp.find(ch.unicode());
    // A character in neither table becomes a question mark, so the result has exactly one byte for
    // each QChar shown.
    out += it != cp.end() ? it->second : '?';
  }
  return out;
}

}  // namespace

// ---- TTranscriptionEdit

TTranscriptionEdit::TTranscriptionEdit(QWidget* parent) : QLineEdit(parent) {
  QFont face = font();
  face.setPixelSize(13);
  // The pixel size is set on the font first, since TranscriptionFont receives that face to work
  // from.
  setFont(TranscriptionFont(face));
  // textEdited is sent for the user's typing but not for setText, so SetBytes and the redraw in
  // OnEdited do not call the handler again.
  connect(this, &QLineEdit::textEdited, this, &TTranscriptionEdit::OnEdited);
}

std::string TTranscriptionEdit::Bytes() const {
  // While the text still shows what was loaded, the loaded bytes are returned untouched.
  // Converting the drawing back could change them, for example where a character has no way back
  // and would turn into a question mark.
  if (text() == TranscriptionText(loaded_)) return loaded_;
  return TranscriptionBytes(text(), !SampaFontAvailable());
}

void TTranscriptionEdit::SetBytes(const std::string& bytes) {
  // Kept beside the drawn text so that Bytes() can tell an unedited field from an edited one.
  loaded_ = bytes;
  setText(TranscriptionText(bytes));
}

// Typed SAMPA keys are redrawn at once; each character maps to one, so the
// caret keeps its place.
void TTranscriptionEdit::OnEdited() {
  // The shown text may mix glyphs already drawn with a key just typed. Going back to bytes and
  // drawing again brings both to the same form.
  const QString shown = TranscriptionText(TranscriptionBytes(text(), !SampaFontAvailable()));
  if (shown == text()) return;
  // setText moves the caret to the end, so its place is read before and put back after.
  const int caret = cursorPosition();
  setText(shown);
  setCursorPosition(caret);
}

// ---- TDictDataEditor

TDictDataEditor::TDictDataEditor(QWidget* owner, const TDictTopicsList* dict)
    : QDialog(owner), copy_(std::make_unique<TDictTopicsList>()) {
  BindTrainerHelpKey(this, kDictEditorHelpContext);
  // All editing is done on this copy, so dropping the edits needs no undo of the caller's data.
  copy_->CopyFrom(dict);

  setWindowTitle(QStringLiteral("Редактор данных словаря"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The navigator and the structure commands.
  NavigatorPanel = new TZephPanel(this);
  NavigatorPanel->setObjectName(QStringLiteral("NavigatorPanel"));
  NavigatorPanel->SetOptions(ocNoDragUsingCaption);
  NavigatorPanel->SetCaption(cp1251::FromUtf8("Навигатор"));
  NavigatorPanel->SetBevelOuter(bvNone);
  NavigatorTreeView = new TZephCustomTreeView(NavigatorPanel);
  NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
  NavigatorTreeView->setHeaderHidden(true);
  NavigatorTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NavigatorTreeView->SetHideSelection(false);
  auto* navigatorLayout = new QVBoxLayout(NavigatorPanel);
  navigatorLayout->setContentsMargins(0, 0, 0, 0);
  navigatorLayout->addWidget(NavigatorTreeView);

  NewTopicBitBtn = MakeButton(this, "NewTopicBitBtn", "Новый раздел...");
  NewGroupBitBtn = MakeButton(this, "NewGroupBitBtn", "Новая группа...");
  NewSubGroupBitBtn = MakeButton(this, "NewSubGroupBitBtn", "Новая подгруппа...");
  RenameBitBtn = MakeButton(this, "RenameBitBtn", "Переименовать...");
  DeleteBitBtn = MakeButton(this, "DeleteBitBtn", "Удалить");
  GroupUpSBtn = MakeArrowButton(this, "GroupUpSBtn", true, "Переместить объект вверх");
  GroupDownSBtn = MakeArrowButton(this, "GroupDownSBtn", false, "Переместить объект вниз");
  ExportBitBtn = MakeButton(this, "ExportBitBtn", "Экспорт...");
  ImportBitBtn = MakeButton(this, "ImportBitBtn", "Импорт...");

  auto* structureButtons = new QGridLayout;
  structureButtons->addWidget(NewTopicBitBtn, 0, 0);
  structureButtons->addWidget(NewGroupBitBtn, 0, 1);
  structureButtons->addWidget(NewSubGroupBitBtn, 1, 0);
  structureButtons->addWidget(RenameBitBtn, 1, 1);
  structureButtons->addWidget(DeleteBitBtn, 2, 0);
  auto* moveButtons = new QHBoxLayout;
  moveButtons->addWidget(GroupUpSBtn);
  moveButtons->addWidget(GroupDownSBtn);
  structureButtons->addLayout(moveButtons, 2, 1);
  structureButtons->addWidget(ExportBitBtn, 3, 0);
  structureButtons->addWidget(ImportBitBtn, 3, 1);

  auto* leftColumn = new QVBoxLayout;
  leftColumn->addWidget(NavigatorPanel, 1);
  leftColumn->addLayout(structureButtons);

  // The word list, or the notice that a topic or group has no words of its own.
  DataStack = new QStackedWidget(this);
  DataPanel = new TZephPanel(DataStack);
  DataPanel->setObjectName(QStringLiteral("DataPanel"));
  DataPanel->SetOptions(ocNoDragUsingCaption);
  DataPanel->SetCaption(cp1251::FromUtf8("Текущий набор данных"));
  DataPanel->SetBevelOuter(bvNone);
  DataStringGrid = new TStringGrid(DataPanel);
  DataStringGrid->setObjectName(QStringLiteral("DataStringGrid"));
  DataStringGrid->SetColCount(2);
  DataStringGrid->SetFixedCols(0);
  DataStringGrid->SetRowCount(2);
  // One fixed heading row with the words below it, so grid row 1 shows word 0. FillGrid keeps at
  // least one row under the heading.
  DataStringGrid->SetFixedRows(1);
  DataStringGrid->SetDefaultRowHeight(16);
  DataStringGrid->SetColWidths(0, 153);
  DataStringGrid->SetColWidths(1, 145);
  DataStringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
  DataStringGrid->SetScrollBars(ssVertical);
  // Wide enough for both columns, their grid lines and the vertical scroll bar. With a 1-pixel
  // line and a 16-pixel bar this gives 153 + 145 + 2 + 16 + 8 = 324.
  DataStringGrid->setMinimumWidth(153 + 145 + 2 * DataStringGrid->GridLineWidth() +
                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
  DataUpSBtn = MakeArrowButton(DataPanel, "DataUpSBtn", true, "Переместить слово вверх");
  DataDownSBtn = MakeArrowButton(DataPanel, "DataDownSBtn", false, "Переместить слово вниз");
  auto* wordMoves = new QVBoxLayout;
  wordMoves->addWidget(DataUpSBtn);
  wordMoves->addWidget(DataDownSBtn);
  wordMoves->addStretch();
  auto* dataLayout = new QHBoxLayout(DataPanel);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(DataStringGrid, 1);
  dataLayout->addLayout(wordMoves);

  NoDataPanel = new TZephPanel(DataStack);
  NoDataPanel->setObjectName(QStringLiteral("NoDataPanel"));
  NoDataPanel->SetBevelOuter(bvLowered);
  auto* noData = new QLabel(QStringLiteral("Данные для редактирования отсутствуют"), NoDataPanel);
  noData->setAlignment(Qt::AlignCenter);
  noData->setWordWrap(true);
  auto* noDataLayout = new QVBoxLayout(NoDataPanel);
  noDataLayout->addWidget(noData);
  DataStack->addWidget(DataPanel);
  DataStack->addWidget(NoDataPanel);

  // The word editor, covered by a blank panel for a topic or a group.
  EditorStack = new QStackedWidget(this);
  EditorPanel = new TZephPanel(EditorStack);
  EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
  EditorPanel->SetOptions(ocNoDragUsingCaption);
  EditorPanel->SetCaption(cp1251::FromUtf8("Текущие данные"));
  EditorPanel->SetBevelOuter(bvNone);
  KeyWordEdit = new QLineEdit(EditorPanel);
  KeyWordEdit->setObjectName(QStringLiteral("KeyWordEdit"));
  KeyWordEdit->setMaxLength(static_cast<int>(kFieldMax));
  TranslateEdit = new QLineEdit(EditorPanel);
  TranslateEdit->setObjectName(QStringLiteral("TranslateEdit"));
  TranslateEdit->setMaxLength(static_cast<int>(kFieldMax));
  TranscriptionEdit = new TTranscriptionEdit(EditorPanel);
  TranscriptionEdit->setObjectName(QStringLiteral("TranscriptionEdit"));
  TranscriptionEdit->setMaxLength(static_cast<int>(kFieldMax));
  SampleMemo = new TZephMemo(EditorPanel);
  SampleMemo->setObjectName(QStringLiteral("SampleMemo"));
  // Pasted text loses its formatting, as a word's sample is stored as plain text.
  SampleMemo->setAcceptRichText(false);
  FirstLevelCheckBox = new QCheckBox(QStringLiteral("Начальный уровень"), EditorPanel);
  FirstLevelCheckBox->setObjectName(QStringLiteral("FirstLevelCheckBox"));
  AddDataBitBtn = MakeButton(EditorPanel, "AddDataBitBtn", "Добавить");
  ChangeDataBitBtn = MakeButton(EditorPanel, "ChangeDataBitBtn", "Изменить");
  DeleteDataBitBtn = MakeButton(EditorPanel, "DeleteDataBitBtn", "Удалить");
  auto* fields = new QGridLayout;
  fields->addWidget(MakeLabel(EditorPanel, "Ключевое слово:", KeyWordEdit), 0, 0);
  fields->addWidget(KeyWordEdit, 0, 1);
  fields->addWidget(MakeLabel(EditorPanel, "Перевод:", TranslateEdit), 1, 0);
  fields->addWidget(TranslateEdit, 1, 1);
  fields->addWidget(MakeLabel(EditorPanel, "Транскрипция:", TranscriptionEdit), 2, 0);
  fields->addWidget(TranscriptionEdit, 2, 1);
  fields->addWidget(MakeLabel(EditorPanel, "Данные:", SampleMemo), 3, 0, Qt::AlignTop);
  fields->addWidget(SampleMemo, 3, 1);
  fields->setRowStretch(3, 1);
  auto* wordButtons = new QHBoxLayout;
  wordButtons->addWidget(FirstLevelCheckBox);
  wordButtons->addStretch();
  wordButtons->addWidget(AddDataBitBtn);
  wordButtons->addWidget(ChangeDataBitBtn);
  wordButtons->addWidget(DeleteDataBitBtn);
  auto* editorLayout = new QVBoxLayout(EditorPanel);
  editorLayout->addLayout(fields, 1);
  editorLayout->addLayout(wordButtons);
  BlankPanel = new QWidget(EditorStack);
  BlankPanel->setObjectName(QStringLiteral("BlankPanel"));
  EditorStack->addWidget(EditorPanel);
  EditorStack->addWidget(BlankPanel);

  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(DataStack, 1);
  rightColumn->addWidget(EditorStack, 1);

  SaveAsBitBtn = MakeButton(this, "SaveAsBitBtn", "Сохранить как...");
  // The closing buttons are laid out by hand below instead of by ClosingRow, because the save
  // button shares their row at the left end.
  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn, "Отменить");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(SaveAsBitBtn);
  bottom->addStretch();
  bottom->addWidget(OkBitBtn);
  bottom->addWidget(CancelBitBtn);
  bottom->addWidget(HelpBitBtn);

  auto* columns = new QHBoxLayout;
  columns->addLayout(leftColumn, 1);
  columns->addLayout(rightColumn, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(bottom);
  resize(760, 560);

  connect(NewTopicBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnNewTopic);
  connect(NewGroupBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnNewGroup);
  connect(NewSubGroupBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnNewSubGroup);
  connect(RenameBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnRename);
  connect(DeleteBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnDeleteObject);
  connect(GroupUpSBtn, &QPushButton::clicked, this, &TDictDataEditor::OnObjectUp);
  connect(GroupDownSBtn, &QPushButton::clicked, this, &TDictDataEditor::OnObjectDown);
  connect(AddDataBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnAddData);
  connect(ChangeDataBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnChangeData);
  connect(DeleteDataBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnDeleteData);
  connect(DataUpSBtn, &QPushButton::clicked, this, &TDictDataEditor::OnDataUp);
  connect(DataDownSBtn, &QPushButton::clicked, this, &TDictDataEditor::OnDataDown);
  connect(ExportBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnExport);
  connect(ImportBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnImport);
  connect(SaveAsBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnSaveAs);
  // Both closing buttons go through the overridden done(), so either one may lead to the question
  // about unsaved edits.
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(kResultCancel); });
  connect(HelpBitBtn, &QPushButton::clicked, this, &TDictDataEditor::OnGetHelp);
  connect(NavigatorTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnNavigatorChange(current); });
  // The grid is still asking whether the row may be selected, so the new row is passed on
  // explicitly rather than read back from Row().
  DataStringGrid->OnSelectCell = [this](QObject*, int32_t, int32_t row, bool& canSelect) {
    canSelect = true;
    OnSelectCell(row);
    UpdateControls(row);
  };
  // Without an argument UpdateControls takes the grid's current row.
  DataStringGrid->OnClick = [this](QObject*) { UpdateControls(); };

  FillTree(*copy_, NavigatorTreeView);
  // Called directly so that the panels and buttons are right even when the fill leaves no current
  // item and no change signal came.
  OnNavigatorChange(NavigatorTreeView->currentItem());
}

TDictDataEditor::~TDictDataEditor() {
  // The tree's nodes point into the copy: empty the tree before the copy goes.
  NavigatorTreeView->blockSignals(true);
  // The tree is a child widget, destroyed by the base class only after copy_ is gone, hence the
  // early clear. Signals are blocked first because clearing would otherwise run OnNavigatorChange
  // in the middle of destruction.
  NavigatorTreeView->clear();
}

QTreeWidgetItem* TDictDataEditor::SelectedItem() const { return NavigatorTreeView->currentItem(); }

TDictNode* TDictDataEditor::SelectedNode() const { return TreeItemNode(SelectedItem()); }

int TDictDataEditor::SelectedLevel() const { return ItemLevel(SelectedItem()); }

TDictNodeList* TDictDataEditor::ParentList(QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  // A root item's siblings are the topics, and the copy itself is their list.
  if (item->parent() == nullptr) return copy_.get();
  TDictNode* parent = TreeItemNode(item->parent());
  if (parent == nullptr) return nullptr;
  // Level 2 is a group held by its topic; what remains is a subgroup held by its group.
  if (ItemLevel(item) == 2) return parent->Groups();
  return parent->SubGroups();
}

int32_t TDictDataEditor::SiblingIndex(QTreeWidgetItem* item) const {
  TDictNodeList* list = ParentList(item);
  TDictNode* node = TreeItemNode(item);
  // A result of -1 stands for nothing selected or no record; the move and delete commands test for
  // a negative index and do nothing.
  if (list == nullptr || node == nullptr) return -1;
  return list->IndexOf(node);
}

TLessonDataList* TDictDataEditor::SelectedWords() const {
  // Topics and groups give null here, and the word commands use that null as their sign to stop.
  if (SelectedLevel() != 3) return nullptr;
  TDictNode* node = SelectedNode();
  return node != nullptr ? node->Words() : nullptr;
}

void TDictDataEditor::OnNavigatorChange(QTreeWidgetItem* current) {
  TDictNode* node = TreeItemNode(current);
  // The word panels appear only for a subgroup with a word list; a null item, as after the last
  // topic is deleted, gets the notice and the blank panel.
  if (node == nullptr || ItemLevel(current) != 3 || node->Words() == nullptr) {
    DataStack->setCurrentWidget(NoDataPanel);
    EditorStack->setCurrentWidget(BlankPanel);
    EditorPanel->setEnabled(false);
  } else {
    DataStack->setCurrentWidget(DataPanel);
    EditorStack->setCurrentWidget(EditorPanel);
    EditorPanel->setEnabled(true);
    FillGrid();
    DataStringGrid->SetRow(1);
    // Loads the first word directly, so the fields are right even if SetRow finds row 1 already
    // current. An empty subgroup gets cleared fields.
    OnSelectCell(1);
  }
  UpdateControls();
}

void TDictDataEditor::OnSelectCell(int32_t row) {
  const TLessonDataList* words = SelectedWords();
  // Grid rows count from 1 below the heading and words from 0: row 3 shows word 2.
  const TLessonData* word = words != nullptr ? words->Word(row - 1) : nullptr;
  if (word == nullptr) {
    KeyWordEdit->clear();
    TranslateEdit->clear();
    TranscriptionEdit->SetBytes(std::string());
    SampleMemo->SetText(std::string());
    return;
  }
  KeyWordEdit->setText(ToQString(word->KeyWord));
  TranslateEdit->setText(ToQString(word->Translation));
  // Goes through SetBytes rather than setText, so the original bytes come back unchanged if the
  // field is not edited.
  TranscriptionEdit->SetBytes(word->Transcription);
  SampleMemo->SetText(word->Sample);
  // The first status character is '0' for the first level; anything else, or an empty status,
  // shows the box unchecked. OnAddData and OnChangeData write the same coding.
  FirstLevelCheckBox->setChecked(!word->Status.empty() && word->Status[0] == '0');
}

void TDictDataEditor::FillGrid() {
  const TLessonDataList* words = SelectedWords();
  const int32_t count = words != nullptr ? words->Count() : 0;
  // Rows dropped by a smaller count must not bring old texts back later.
  for (int32_t row = 1; row < DataStringGrid->RowCount(); ++row)
    for (int32_t col = 0; col < 2; ++col) DataStringGrid->SetCells(col, row, std::string());
  // An empty list still keeps one blank row under the heading: 0 words give 2 rows and 3 words
  // give 4.
  DataStringGrid->SetRowCount(std::max<int32_t>(count, 1) + 1);
  for (int32_t i = 0; i < count; ++i) {
    const TLessonData* word = words->Word(i);
    DataStringGrid->SetCells(0, i + 1, word->KeyWord);
    DataStringGrid->SetCells(1, i + 1, word->Translation);
  }
}

void TDictDataEditor::UpdateControls(int32_t row) {
  // A negative row asks for the grid's current one; the cell handler passes the row that is about
  // to be selected.
  if (row < 0) row = DataStringGrid->Row();
  QTreeWidgetItem* item = SelectedItem();
  const int level = SelectedLevel();
  NewTopicBitBtn->setEnabled(true);
  // A group can be added from any selected node, since OnNewGroup climbs to its topic. A subgroup
  // needs a selected group or subgroup.
  NewGroupBitBtn->setEnabled(level >= 1);
  NewSubGroupBitBtn->setEnabled(level >= 2);
  RenameBitBtn->setEnabled(level >= 1);
  DeleteBitBtn->setEnabled(level >= 1);

  const TLessonDataList* words = SelectedWords();
  const bool subgroup = words != nullptr;
  AddDataBitBtn->setEnabled(subgroup);
  // Compares with the word count and not the row count, because the blank row of an empty subgroup
  // is no word: row 1 with 0 words keeps both buttons disabled.
  const bool wordThere = subgroup && row >= 1 && words->Count() >= row;
  ChangeDataBitBtn->setEnabled(wordThere);
  DeleteDataBitBtn->setEnabled(wordThere);
  DataUpSBtn->setEnabled(subgroup && row > 1);
  // With 3 words there are 4 rows, so row 3 is the last and cannot go down.
  DataDownSBtn->setEnabled(subgroup && row < DataStringGrid->RowCount() - 1);

  const int32_t index = SiblingIndex(item);
  const TDictNodeList* siblings = ParentList(item);
  GroupUpSBtn->setEnabled(index > 0);
  // The index test also covers an empty selection: -1 disables both move buttons.
  GroupDownSBtn->setEnabled(index >= 0 && siblings != nullptr && index < siblings->Count() - 1);
}

void TDictDataEditor::AddTreeNode(QTreeWidgetItem* parent, TDictNode* node) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, ToQString(node->ShownName()));
  // The item only borrows the record, which stays owned by its list in copy_. QVariant stores the
  // exact pointer type, so a reader must ask for a void pointer too.
  item->setData(0, TreeNodeDataRole, QVariant::fromValue(static_cast<void*>(node)));
  if (parent != nullptr) {
    parent->addChild(item);
    parent->setExpanded(true);
  } else {
    NavigatorTreeView->addTopLevelItem(item);
  }
  // Making the item current runs OnNavigatorChange, which reads the record from the item, so the
  // data must be set before this line.
  NavigatorTreeView->setCurrentItem(item);
}

// ---- structure commands

void TDictDataEditor::OnNewTopic() {
  QString text;
  if (ExecuteInputQuery(this, QStringLiteral("Имя объекта"),
                        QStringLiteral("Определите имя нового объекта. Оно должно быть уникально в пределах проекта."),
                        text)) {
    // The record is added to the copy first, since the tree item needs its pointer.
    TDictNode* topic = copy_->AddNode(NewObjectName(text));
    modified_ = true;
    AddTreeNode(nullptr, topic);
  }
  UpdateControls();
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::OnNewGroup() {
  // Works from any depth: with a subgroup selected, the new group still goes into the topic at the
  // top of that branch.
  QTreeWidgetItem* topicItem = TopLevelAncestor(SelectedItem());
  TDictNode* topic = TreeItemNode(topicItem);
  if (topic == nullptr || topic->Groups() == nullptr) return;
  QString text;
  if (ExecuteInputQuery(this, QStringLiteral("Имя группы"),
                        QStringLiteral("Определите имя новой группы. Оно должно быть уникально в пределах темы."),
                        text)) {
    TDictNode* group = topic->Groups()->AddNode(NewObjectName(text));
    modified_ = true;
    AddTreeNode(topicItem, group);
  }
  UpdateControls();
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::OnNewSubGroup() {
  QTreeWidgetItem* groupItem = SelectedItem();
  // A selected subgroup stands for its group, so the new one becomes its sibling. A topic, or no
  // selection, fails the level test below and nothing happens.
  if (ItemLevel(groupItem) == 3) groupItem = groupItem->parent();
  if (ItemLevel(groupItem) != 2) return;
  TDictNode* group = TreeItemNode(groupItem);
  if (group == nullptr || group->SubGroups() == nullptr) return;
  QString text;
  if (ExecuteInputQuery(this, QStringLiteral("Имя подгруппы"),
                        QStringLiteral("Определите имя новой подгруппы. Оно должно быть уникально в пределах группы."),
                        text)) {
    TDictNode* sub = group->SubGroups()->AddNode(NewObjectName(text));
    modified_ = true;
    AddTreeNode(groupItem, sub);
  }
  UpdateControls();
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::OnRename() {
  QTreeWidgetItem* item = SelectedItem();
  TDictNode* node = TreeItemNode(item);
  if (node == nullptr) return;
  QString text = item->text(0);
  if (ExecuteInputQuery(this, QStringLiteral("Изменить имя объекта"),
                        QStringLiteral("Измените имя выделенного объекта. Оно должно быть уникально в пределах темы."),
                        text) &&
      !Trim(FromQString(text)).empty()) {
    // As typed, not trimmed; hidden text of the old name goes unless typed again.
    node->Name = FromQString(text);
    // The item shows the same bytes now stored in the record, converted back to text.
    item->setText(0, ToQString(node->Name));
    modified_ = true;
  }
  UpdateControls();
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::OnDeleteObject() {
  QTreeWidgetItem* item = SelectedItem();
  TDictNodeList* list = ParentList(item);
  // List and index are both found through the item, so they must be read before the item is
  // deleted.
  const int32_t index = SiblingIndex(item);
  if (list == nullptr || index < 0) return;
  // The tree lets go of the record (and of everything below it) before it is freed.
  delete item;
  list->DeleteAt(index);
  modified_ = true;
  // Deleting the item may already have run this handler while the list still held the record. With
  // siblings A and B, deleting B would leave the down button enabled for A, as the list still
  // counted 2, so the state is worked out again.
  OnNavigatorChange(SelectedItem());
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::MoveObject(bool up) {
  QTreeWidgetItem* item = SelectedItem();
  TDictNodeList* list = ParentList(item);
  const int32_t index = SiblingIndex(item);
  if (list == nullptr || index < 0) return;
  // The first sibling cannot go up and the last cannot go down; nothing is marked modified in
  // these cases.
  if (up ? index < 1 : index >= list->Count() - 1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  if (up)
    list->MoveUp(index);
  else
    list->MoveDown(index);
  modified_ = true;
  // The move changes only the list, so the tree is rebuilt from the copy to show the new order.
  RefillNavigator();
}

void TDictDataEditor::OnObjectUp() { MoveObject(true); }

void TDictDataEditor::OnObjectDown() { MoveObject(false); }

void TDictDataEditor::RefillNavigator() {
  // Hidden during the refill so that the steps are not painted. Hiding also takes away keyboard
  // focus, which is why it is set again at the end.
  NavigatorTreeView->hide();
  FillTree(*copy_, NavigatorTreeView);
  NavigatorTreeView->show();
  OnNavigatorChange(SelectedItem());
  NavigatorTreeView->setFocus();
}

// ---- word commands

void TDictDataEditor::ReadWordFields(TLessonData& word) const {
  // Overwrites these four fields only; kind and status are left to the callers.
  word.KeyWord = FromQString(KeyWordEdit->text());
  word.Translation = FromQString(TranslateEdit->text());
  word.Transcription = TranscriptionEdit->Bytes();
  // The memo's lines come back joined by CR LF, as the sample markup wants them.
  word.Sample = SampleMemo->Text();
}

void TDictDataEditor::OnAddData() {
  TLessonDataList* words = SelectedWords();
  if (words == nullptr) return;
  TLessonData word;
  word.Kind = dkWord;
  ReadWordFields(word);
  std::string status(kStatusLength, '0');
  // A checked box gives thirty '0' characters; an unchecked one gives '1' followed by twenty-nine
  // '0'.
  status[0] = FirstLevelCheckBox->isChecked() ? '0' : '1';
  word.Status = status;
  words->AddWord(std::move(word));
  modified_ = true;
  FillGrid();
  // The new word is appended, so it sits in the last row: a third word makes 4 rows and is
  // selected in row 3.
  const int32_t last = DataStringGrid->RowCount() - 1;
  DataStringGrid->SetRow(last);
  OnSelectCell(last);
  UpdateControls();
}

void TDictDataEditor::OnChangeData() {
  TLessonDataList* words = SelectedWords();
  const int32_t row = DataStringGrid->Row();
  TLessonData* word = words != nullptr ? words->Word(row - 1) : nullptr;
  if (word == nullptr) return;
  // The word is changed in place, so it keeps its position and the grid keeps its row.
  ReadWordFields(*word);
  const char level = FirstLevelCheckBox->isChecked() ? '0' : '1';
  // An existing status keeps everything after its first character; an empty one is first filled to
  // full length, so writing status[0] always has a character to replace.
  std::string status = word->Status.empty() ? std::string(kStatusLength, '0') : word->Status.str();
  status[0] = level;
  word->Status = status;
  modified_ = true;
  FillGrid();
  UpdateControls();
}

void TDictDataEditor::OnDeleteData() {
  TLessonDataList* words = SelectedWords();
  const int32_t row = DataStringGrid->Row();
  if (words == nullptr || words->Word(row - 1) == nullptr) return;
  words->DeleteAt(row - 1);
  modified_ = true;
  FillGrid();
  // The row number now shows the word that followed the deleted one. Deleting row 3 of 3 words
  // leaves 3 rows, so the selection steps back to row 2; after the only word it stays on the blank
  // row 1.
  const int32_t next = std::min(row, DataStringGrid->RowCount() - 1);
  DataStringGrid->SetRow(next);
  OnSelectCell(next);
  UpdateControls();
}

void TDictDataEditor::OnDataUp() {
  TLessonDataList* words = SelectedWords();
  const int32_t row = DataStringGrid->Row();
  // Row 1 is the first word and has nothing above it to change places with.
  if (words == nullptr || row <= 1 || words->Word(row - 1) == nullptr) return;
  words->MoveUp(row - 1);
  modified_ = true;
  FillGrid();
  // The selection follows the moved word: from row 3, word 2 becomes word 1 and is shown in row 2.
  DataStringGrid->SetRow(row - 1);
  OnSelectCell(row - 1);
  UpdateControls();
}

void TDictDataEditor::OnDataDown() {
  TLessonDataList* words = SelectedWords();
  const int32_t row = DataStringGrid->Row();
  // Word(row) is the word after the selected one, as rows are one ahead of word indexes; when
  // there is none, the selected word is already last.
  if (words == nullptr || words->Word(row) == nullptr) return;
  words->MoveDown(row - 1);
  modified_ = true;
  FillGrid();
  // Follows the moved word one row down, held within the rows of the refilled grid.
  const int32_t next = std::min(row + 1, DataStringGrid->RowCount() - 1);
  DataStringGrid->SetRow(next);
  OnSelectCell(next);
  UpdateControls();
}

// ---- files

bool TDictDataEditor::OnSaveAs() {
  const QString file = prompts::Ask({prompts::Kind::SaveFile, this, QStringLiteral("Сохранить словарь как..."),
                                     QStringLiteral("Пользовательские словари (*.utd)|*.utd"), QStringLiteral("utd"),
                                     QString::fromStdString(ProgramFolder() + "Data/")});
  // False tells done() that nothing was saved, so a cancelled prompt also stops the dialog from
  // closing.
  if (file.isEmpty()) return false;
  // The dictionary alone: a user dictionary has no task list.
  if (!SaveDictionaryFile(std::filesystem::path(file.toStdString()), *copy_)) {
    ShowErrorBox(this, kWriteFailed);
    return false;
  }
  // Cleared only after a successful write; the failure path above leaves the edits marked as
  // unsaved.
  modified_ = false;
  return true;
}

bool TDictDataEditor::OnExport() {
  const QString file =
      prompts::Ask({prompts::Kind::SaveFile, this, QStringLiteral("Сохранить словарь как..."),
                    QStringLiteral("Текстовые файлы (*.txt)|*.txt"), QStringLiteral("txt"),
                    QString::fromStdString(ProgramFolder())});
  if (file.isEmpty()) return false;
  if (!copy_->ExportToText(std::filesystem::path(file.toStdString()))) {
    ShowErrorBox(this, kWriteFailed);
    return false;
  }
  // A successful text export clears the flag as a save does, so closing straight afterwards asks
  // nothing.
  modified_ = false;
  return true;
}

void TDictDataEditor::OnImport() {
  const QString file = prompts::Ask({prompts::Kind::OpenFile, this, QStringLiteral("Импортировать из"),
                                     QStringLiteral("Text files (*.txt)|*.TXT"), QString(), QString()});
  if (file.isEmpty()) return;
  // Read into a separate list, so a failed import leaves the edited dictionary and the tree as
  // they were.
  auto imported = std::make_unique<TDictTopicsList>();
  if (imported->ImportFromText(std::filesystem::path(file.toStdString())) != 0) {
    ShowErrorBox(this, FormatText(kImportFailed, file.toStdString()));
    return;
  }
  // The import replaces the whole edited dictionary, language names included.
  copy_.swap(imported);
  modified_ = true;
  // After the swap the old records live on in the local pointer until this function ends. The tree
  // still points to them and must be refilled before then.
  FillTree(*copy_, NavigatorTreeView);
  OnNavigatorChange(SelectedItem());
  NavigatorTreeView->setFocus();
}

void TDictDataEditor::done(int result) {
  // Escape arrives here through QDialog::reject with 0 and leaves as 2, so callers see only 1 or
  // 2.
  if (result != kResultOk) result = kResultCancel;
  if (modified_ && !closing_) {
    // Marks that the question is already being asked: a second done() while a box or prompt is
    // open skips it and closes directly.
    closing_ = true;
    const auto reset = qScopeGuard([this] { closing_ = false; });
    // A cancelled or failed save keeps the editor open with its edits.
    if (AskQuestionBox(this, kSaveQuestion) && !OnSaveAs()) return;
  }
  // Reached with nothing unsaved, after a successful save, or when the question was declined.
  // Declining drops the edits but keeps the result, so the OK button still returns 1.
  QDialog::done(result);
}

void TDictDataEditor::OnGetHelp() {
  ShowTrainerHelp(kDictEditorHelpContext);
}

bool ExecuteDictDataEditor(QWidget* owner, const TDictTopicsList* dict) {
  // Declared outside the block so that the editor outlives the wait cursor, which covers only the
  // copying and the tree fill and is gone before exec() shows the dialog.
  std::unique_ptr<TDictDataEditor> editor;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    editor = std::make_unique<TDictDataEditor>(owner, dict);
  }
  // True means the editor was closed with its OK button, not that a file was written.
  return editor->exec() == kResultOk;
}
