// The main window's views: the node shown in the grid, the sample pane, the
// scroll bar, the tips and sounds of the grid, the view modes and find.
#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "cp1251.h"
#include "dictsearch.h"
#include "finddialog.h"
#include "gridcolumns.h"
#include "mainform.h"
#include "mainform_internal.h"
#include "preferences.h"
#include "qtext.h"
#include "samplepane.h"
#include "searchtree.h"
#include "sounds.h"
#include "stringgrid.h"
#include "texthelpers.h"
#include "tipswindow.h"
#include "trainerboxes.h"
#include "treefill.h"
#include "treeselect.h"

namespace {

constexpr const char* kNotFound = "Слово или фраза в словаре не найденo.";

// The longest pause of the timer between tries of a sound that failed to play, in ticks.
constexpr int kMaxSoundBackOffTicks = 25;

// The format is UTF-8 with one %s for the count; the result is CP1251, the encoding SetStatusText
// takes.
std::string CountText(const char* utf8Format, int32_t count) {
  return cp1251::FromUtf8(FormatText(utf8Format, std::to_string(count)));
}

// The right mouse button and the timer both build their lookup word here, so one translation gives
// the same key on either path.
std::string SoundKey(std::string_view word) { return StripArticle(StripParens(word)); }

}  // namespace

void TMainForm::SetStatusText(const std::string& cp1251Text) { StatusText->setText(ToQString(cp1251Text)); }

// Brings the views to the state with no node shown. ShownItems is emptied before the grid is
// filled, so FillDataGrid leaves the headings and one blank row.
void TMainForm::ClearViews() {
  TipsShown = false;
  TipsWindow->HideTips();
  ShownItems.Clear();
  FillDataGrid(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, &ShownItems);
  ZephDataStringsGrid->SetCaption(cp1251::FromUtf8("Содержимое раздела"));
  SampleRichEdit->clear();
  ShownSample = -1;
  shownNode_ = nullptr;
  GridScrollBar->setEnabled(false);
  SetStatusText(cp1251::FromUtf8("Импортируйте или загрузите урок"));
  // Two empty words compare equal, so OnTimer returns at its first test and plays nothing.
  // Clearing the tried word as well makes the next word start with a fresh failure count.
  PendingSoundWord.clear();
  LastSoundWord.clear();
  soundTriedWord_.clear();
  if (Finder != nullptr) {
    Finder->Clear();
    Finder->Current = 0;
  }
}

// Gathers the words below the chosen node into ShownItems, then brings the caption, status, grid,
// sample and scroll bar into line with them. An item without a record, or of another kind, leaves
// the old contents on view.
void TMainForm::NavigatorTreeViewChange(QTreeWidgetItem* node) {
  // Stays null on each early return; it is set again only after the grid and the sample pane show
  // the new node.
  shownNode_ = nullptr;
  TDictNode* record = TreeItemNode(node);
  if (record == nullptr) return;
  std::string caption;
  std::string status;
  switch (record->Kind) {
    case dkTopic:
      // A topic shows just the subgroups that belong to the current task, while a group or
      // subgroup shows its words whatever the task.
      ShownItems.Clear();
      if (TDictGroupsList* groups = record->Groups())
        for (TDictNode* group : *groups)
          if (TDictSubGroupsList* subs = group->SubGroups())
            for (TDictNode* sub : *subs)
              if (TaskList.CurrentTaskContains(record->Name, group->Name, sub->Name, -1))
                sub->Words()->AppendTo(&ShownItems);
      caption = cp1251::FromUtf8("Содержимое группы: ") + record->Name.str();
      status = CountText(" В группе находится %s элемент(ов)", ShownItems.Count());
      break;
    case dkGroup:
      ShownItems.Clear();
      if (TDictSubGroupsList* subs = record->SubGroups())
        for (TDictNode* sub : *subs) sub->Words()->AppendTo(&ShownItems);
      caption = cp1251::FromUtf8("Содержимое группы: ") + record->Name.str();
      status = CountText(" В группе находится %s элемент(ов)", ShownItems.Count());
      break;
    case dkSubGroup:
      ShownItems.Clear();
      if (TLessonDataList* words = record->Words()) words->AppendTo(&ShownItems);
      caption = cp1251::FromUtf8("Содержимое раздела: ") + record->Name.str();
      status = CountText(" В подгруппе находится %s элемент(ов)", ShownItems.Count());
      break;
    default:
      return;
  }
  ZephDataStringsGrid->SetCaption(caption);
  SetStatusText(status);
  FillDataGrid(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, &ShownItems);
  // Word 0 of the new list may follow word 0 of the old one; without the reset ShowItemSample
  // would take them for the same sample and keep the old text.
  ShownSample = -1;
  ShowItemSample(0);
  shownNode_ = node;
  // A topic's contents depend on the task, so the task used for the filling is noted beside the
  // node.
  shownNodeTask_ = TaskList.CurrentTask;

  const int32_t visible = ZephDataStringsGrid->VisibleRowCount();
  const int32_t rows = ZephDataStringsGrid->RowCount();
  // RowCount includes the heading row. With 10 visible rows, 30 rows give a range of 0 to 20 and a
  // page step of 10, while 11 rows turn the bar off.
  if (visible + 1 < rows) {
    GridScrollBar->setRange(0, rows - visible);
    GridScrollBar->setPageStep(visible);
    GridScrollBar->setValue(0);
    GridScrollBar->setEnabled(true);
  } else {
    GridScrollBar->setEnabled(false);
  }
}

// Row 0 holds the headings and word i goes to row i + 1, in the columns that KeyCol and TransCol
// name at that moment. A null list leaves the grid as it is.
void TMainForm::FillDataGrid(const std::string& nativeHeading, const std::string& foreignHeading,
                             const TLessonDataList* list) {
  if (list == nullptr) return;
  TZephStringsGrid* grid = ZephDataStringsGrid;
  // Raised for the whole refill, the change of the current row included, and lowered after
  // painting is allowed again.
  fillingGrid_ = true;
  grid->setUpdatesEnabled(false);
  const int32_t count = list->Count();
  // There are at least two rows: 3 words take 4, and an empty list keeps one data row, which is
  // blanked below so that no former word stays in it.
  grid->SetRowCount(count > 0 ? count + 1 : 2);
  if (count == 0) {
    grid->SetCells(0, 1, std::string());
    grid->SetCells(1, 1, std::string());
  }
  grid->SetCells(KeyCol, 0, nativeHeading);
  grid->SetCells(TransCol, 0, foreignHeading);
  for (int32_t i = 0; i < count; ++i) {
    const TLessonData* w = list->Word(i);
    grid->SetCells(KeyCol, i + 1, w->KeyWord.str());
    grid->SetCells(TransCol, i + 1, w->Translation.str());
  }
  grid->SetTopRow(1);
  // The current row is the first word, so the sample pane and the grid agree.
  grid->SetRow(1);
  grid->setUpdatesEnabled(true);
  fillingGrid_ = false;
  grid->viewport()->update();
}

// The index counts words in ShownItems, so it is the grid row less one. Asking again for the
// sample already shown returns at once; code that replaces ShownItems must therefore set
// ShownSample to -1 first.
void TMainForm::ShowItemSample(int32_t index) {
  if (index == ShownSample) return;
  if (index < 0 || index >= ShownItems.Count()) {
    SampleRichEdit->clear();
    return;
  }
  LoadSamplePane(*SampleRichEdit, ShownItems.Word(index)->Sample, std::string_view());
  ShownSample = index;
}

void TMainForm::OnChangeCurrentCell() {
  const int32_t row = ZephDataStringsGrid->Row();
  ShowItemSample(row - 1);
  if (GridScrollBar->isEnabled()) {
    // The bar follows the current row in proportion: row 15 of 30 with a range of 0 to 20 gives
    // 0.5 * 20 = 10.
    const double share = static_cast<double>(row) / ZephDataStringsGrid->RowCount();
    GridScrollBar->setValue(static_cast<int>(std::lround(share * (GridScrollBar->maximum() - GridScrollBar->minimum()))));
  }
}

// Top row 1 is the first word, the heading being row 0, so upward moves stop at 1. Downward line
// and page moves stop at r - v, where the last rows fill the view.
void TMainForm::GridScrollBarScroll(TScrollCode code, int position) {
  TZephStringsGrid* grid = ZephDataStringsGrid;
  const int32_t v = grid->VisibleRowCount();
  const int32_t t = grid->TopRow();
  const int32_t r = grid->RowCount();
  switch (code) {
    case scLineUp:
      if (t > 1) grid->SetTopRow(t - 1);
      break;
    case scLineDown:
      if (v + t < r) grid->SetTopRow(t + 1);
      break;
    case scPageUp: grid->SetTopRow(t - v >= 1 ? t - v : 1); break;
    // With v = 10 and r = 30, top row 5 goes to 15 because 25 < 30; top row 15 would pass the end,
    // so it goes to 20.
    case scPageDown: grid->SetTopRow(2 * v + t < r ? t + v : r - v); break;
    case scPosition: grid->SetTopRow(position >= 1 ? position : 1); break;
    case scTop: grid->SetTopRow(1); break;
    case scBottom: grid->SetTopRow(r - v); break;
    // Dragging alone does not move the grid; scPosition does.
    case scTrack:
    case scEndScroll: break;
  }
}

// The right button selects the cell under the pointer and plays its translation. Any other button
// shows the tip of the grid's current cell and ignores x and y, which lets TransListMouseMove pass
// zeros.
void TMainForm::TransListMouseDown(Qt::MouseButton button, int x, int y) {
  TZephStringsGrid* grid = ZephDataStringsGrid;
  const int32_t i = grid->Row() - 1;
  // An empty list still has a current row 1, giving i = 0 and Count() = 0, so the blank row brings
  // neither tip nor sound.
  if (i < 0 || i >= ShownItems.Count()) return;

  if (button == Qt::RightButton) {
    if ((Preferances.SoundFlags & 2) == 0) return;
    const TGridCoord cell = grid->MouseCoord(x, y);
    // Leaves out the heading row and points beyond the words; cell.Y - 1 is then a valid word
    // index.
    if (cell.Y <= 0 || cell.X < 0 || cell.Y - 1 >= ShownItems.Count()) return;
    grid->SetRow(cell.Y);
    grid->SetCol(cell.X);
    // Painted at once, not queued, so the new selection is visible before the sound is started.
    grid->viewport()->repaint();
    ShowItemSample(cell.Y - 1);
    if (Runners.PlaySound)
      Runners.PlaySound(*MainMediaPlayer, SoundKey(ShownItems.Word(cell.Y - 1)->Translation), true);
    return;
  }

  const int32_t c = grid->Col();
  const TLessonData* w = ShownItems.Word(i);
  const bool keyColumn = c == KeyCol;
  // Bit 1 asks for the word of the opposite column and bit 2 for the transcription. With neither
  // set the method ends here, so no sound is queued either.
  const uint8_t flags = keyColumn ? Preferances.InputTips : Preferances.OutputTips;
  if (flags == 0) return;

  TipsShown = true;
  ShowItemSample(i);
  std::string line1, line2;
  uint8_t mode;
  if (keyColumn) {
    if (flags & 1) line1 = w->Translation.str();
    if (flags & 2) line2 = w->Transcription.str();
    mode = 1;
  } else {
    if (flags & 1) line1 = w->KeyWord.str();
    if (flags & 2) line2 = w->Transcription.str();
    mode = 0;
  }
  TipsWindow->SetTipsText(mode, line1, line2);
  int width = grid->ColWidths(c);
  int height = grid->RowHeights(grid->Row());
  TipsWindow->AdjustTipsSize(mode, width, height);
  // Just below the cell, inside the window.
  const QRect r = grid->CellRect(c, grid->Row());
  const QPoint at = grid->viewport()->mapTo(this, QPoint(r.left(), r.bottom() + 1));
  int left = at.x();
  // Keeps the right edge inside the window: a tip 200 wide at x = 500 in a window of 640 moves to
  // 440.
  if (left + width > this->width()) left = this->width() - width;
  TipsWindow->ShowTipsAt(left, at.y(), width, height);
  grid->viewport()->update();
  BackGroundImage->update();

  if (Preferances.SoundFlags & 1) {
    // The sound is left to OnTimer. Clearing LastSoundWord makes the two words differ, so pressing
    // on the same word again replays it.
    PendingSoundWord = w->Translation.str();
    LastSoundWord.clear();
  }
}

// While a tip is visible it follows the current cell by repeating the left-button path. That path
// clears LastSoundWord, so the value is put back; otherwise each move would start the same word
// anew.
void TMainForm::TransListMouseMove() {
  if (!TipsWindow->isVisible()) return;
  const std::string last = LastSoundWord;
  TransListMouseDown(Qt::LeftButton, 0, 0);
  LastSoundWord = last;
}

void TMainForm::TransListMouseUp() {
  TipsShown = false;
  TipsWindow->HideTips();
  ZephDataStringsGrid->viewport()->update();
}

void TMainForm::OnTimer() {
  if (PendingSoundWord == LastSoundWord) return;
  // A different word drops the waiting time left by the previous one and is tried in this same
  // tick.
  if (PendingSoundWord != soundTriedWord_) {
    soundTriedWord_ = PendingSoundWord;
    soundFailures_ = 0;
    soundSkipTicks_ = 0;
  }
  // A sound that exists but fails to play is tried less and less often, so a
  // broken device does not copy the word out five times a second.
  if (soundSkipTicks_ > 0) {
    --soundSkipTicks_;
    return;
  }
  if (!Runners.PlaySound) return;
  // Just a playing sound marks the word as done. An answer other than playing or failed changes no
  // counter, so the word is tried again at the next tick.
  const int result = Runners.PlaySound(*MainMediaPlayer, SoundKey(PendingSoundWord), false);
  if (result == kSoundPlaying) {
    LastSoundWord = PendingSoundWord;
    soundFailures_ = 0;
  } else if (result == kSoundFailed) {
    soundFailures_ = std::min(soundFailures_ + 1, 8);
    // Successive failures skip 1, 3, 7 and 15 ticks, then 25, as 31 is cut to the limit. The
    // failure count stops at 8, which keeps the shift small.
    soundSkipTicks_ = std::min((1 << soundFailures_) - 1, kMaxSoundBackOffTicks);
  }
}

// The mode changes no cell text, so a repaint is enough. An unknown sender changes nothing.
void TMainForm::OnChangeViewMode(QAction* sender) {
  if (sender == BothColumnsItem)
    ViewMode = 0;
  else if (sender == OnlyForeignItem)
    ViewMode = 1;
  else if (sender == OnlyNativeItem)
    ViewMode = 2;
  else
    return;
  sender->setChecked(true);
  ZephDataStringsGrid->viewport()->update();
}

// The column numbers must be swapped before FillDataGrid, which reads them to place headings and
// words. ShownItems keeps its contents and order.
void TMainForm::OnInvertDiction() {
  InvertDictionItem->setChecked(!InvertDictionItem->isChecked());
  if (InvertDictionItem->isChecked()) {
    TransCol = 0;
    KeyCol = 1;
    InputFontCol = 1;
  } else {
    TransCol = 1;
    KeyCol = 0;
    InputFontCol = 0;
  }
  FillDataGrid(DictTopics.NativeLanguage, DictTopics.ForeignLanguage, &ShownItems);
  // The refill made row 1 current: the pane and the scroll bar follow it.
  ShowItemSample(ZephDataStringsGrid->Row() - 1);
  if (GridScrollBar->isEnabled()) GridScrollBar->setValue(0);
}

void TMainForm::SelectFinderResult(const std::string& text) {
  // The focus moves to the tree only when the path leads to a node.
  if (SelectTreeNodeByPath(FinderResultPath(text), NavigatorTreeView)) NavigatorTreeView->setFocus();
}

void TMainForm::OnDictFindMenuItem() {
  // No dialog runner, or a dialog that was not confirmed, ends the command without a search or a
  // message.
  if (!Runners.DictFind || !Runners.DictFind(this)) return;
  const TTreeWidgetSearchTree tree(NavigatorTreeView);
  std::string first;
  if (SearchDictionary(DictTopics, &tree, FindOptions, first))
    SelectFinderResult(first);
  else
    ShowInfoBox(this, kNotFound);
}

void TMainForm::OnDictFindNextMenuItem() {
  // Current is the index of the result last shown. With 3 results it goes 0, 1, 2; the next call
  // finds 3 < 3 false, shows the message and stays at 2.
  if (Finder != nullptr && Finder->Current + 1 < Finder->Count()) {
    Finder->Current += 1;
    SelectFinderResult(Finder->Item(Finder->Current)->Text);
  } else {
    ShowInfoBox(this, kNotFound);
  }
}
