/*
 * Stores pointers by index in sections made on demand, and builds two lists on top of that. A
 * write goes down from TStringSparseList, which owns its text items, through TSparseList, which
 * keeps a position count, to TSparsePointerArray, which finds the slot. The lower two hold bare
 * pointers and free nothing those point to. The position count may run past the highest stored
 * pointer, because empty positions at the end store nothing. TSparseList checks its ranges before
 * the first change, so a refused call leaves it as it was.
 */
#include "sparse.h"

#include <algorithm>

// ---- TSparsePointerArray

TSparsePointerArray::TSparsePointerArray(TSPAQuantum quantum)
    : slotMask_(quantum == TSPAQuantum::SPALarge ? 255 : 15),
      sectionShift_(quantum == TSPAQuantum::SPALarge ? 8 : 4),
      sectionSize_(static_cast<uint16_t>(slotMask_ + 1)) {}

TSparsePointerArray::~TSparsePointerArray() = default;

int32_t TSparsePointerArray::MaxIndex() const {
  // 65535 * 16 - 1 = 1048559 for small sections and 65535 * 256 - 1 = 16776959 for large ones;
  // both fit an int32_t.
  return static_cast<int32_t>(kMaxSections * sectionSize_ - 1);
}

void* TSparsePointerArray::Get(int32_t index) const {
  // Repeated reads of one index are answered from a one-entry cache. -1 marks the cache as empty,
  // so a request for -1 takes the full lookup, which answers null.
  if (index == lastIndex_ && index != -1) return lastPointer_;
  void* found = nullptr;
  uint32_t u = static_cast<uint32_t>(index);
  // With 16 slots, index 37 gives section 2, slot 5. A negative index has become a huge unsigned
  // one, so its section lies past the directory and the answer stays null.
  uint32_t section = u >> sectionShift_;
  if (section < sectionDir_.size() && sectionDir_[section]) found = sectionDir_[section][u & slotMask_];
  lastIndex_ = index;
  lastPointer_ = found;
  return found;
}

void** TSparsePointerArray::MakeAt(int32_t index) {
  if (index < 0 || index > MaxIndex()) throw EListError::OutOfBounds(index);
  uint32_t section = static_cast<uint32_t>(index) >> sectionShift_;
  if (section >= sectionDir_.size() || !sectionDir_[section]) {
    // Make the section first: if growing the directory fails, nothing changed.
    auto made = std::make_unique<void*[]>(sectionSize_);
    if (section >= sectionDir_.size()) sectionDir_.resize(section + 1);
    sectionDir_[section] = std::move(made);
  }
  if (index > highestIndex_) highestIndex_ = index;
  // The caller writes through the returned slot, so a cached answer for this index would go stale.
  lastIndex_ = -1;
  lastPointer_ = nullptr;
  return &sectionDir_[section][static_cast<uint32_t>(index) & slotMask_];
}

void TSparsePointerArray::Put(int32_t index, void* item) {
  // Tested before MakeAt, so clearing an empty place makes no section and does not raise, even for
  // an index out of range.
  if (item == nullptr && Get(index) == nullptr) return;
  *MakeAt(index) = item;
  // The cleared slot may have been the highest one, and only a fresh scan finds the next pointer
  // below it.
  if (item == nullptr) ResetHighestIndex();
}

void TSparsePointerArray::ResetHighestIndex() {
  // Runs downwards and stops at the first pointer found. The signed counter lets the loop end
  // below 0, and start there when the directory is empty.
  for (int64_t s = static_cast<int64_t>(sectionDir_.size()) - 1; s >= 0; --s) {
    const auto& section = sectionDir_[s];
    if (!section) continue;
    for (int slot = slotMask_; slot >= 0; --slot)
      if (section[slot] != nullptr) {
        highestIndex_ = static_cast<int32_t>((s << sectionShift_) + slot);
        return;
      }
  }
  highestIndex_ = -1;
}

int TSparsePointerArray::ForAll(const TSPAApply& apply) const {
  for (size_t s = 0; s < sectionDir_.size(); ++s) {
    const auto& section = sectionDir_[s];
    if (!section) continue;
    for (uint32_t slot = 0; slot < sectionSize_; ++slot) {
      if (section[slot] == nullptr) continue;
      int answer = apply(static_cast<int32_t>((s << sectionShift_) + slot), section[slot]);
      if (answer != 0) return answer;
    }
  }
  return 0;
}

// ---- TSparseList

TSparseList::TSparseList(TSPAQuantum quantum)
    : list_(std::make_unique<TSparsePointerArray>(quantum)), quantum_(quantum) {}

TSparseList::~TSparseList() = default;

// An override may return normally, so the callers in this class stop after the call without
// changing the list.
void TSparseList::IndexError(int32_t index) const { throw EListError::OutOfBounds(index); }

bool TSparseList::IndexReachable(int32_t index) const { return index >= 0 && index <= list_->MaxIndex(); }

void* TSparseList::Get(int32_t index) const {
  if (index < 0) {
    IndexError(index);
    return nullptr;
  }
  return list_->Get(index);
}

void TSparseList::Put(int32_t index, void* item) {
  // Null may go to any index from 0 up, because the array ignores a null for a place it cannot
  // reach.
  if (index < 0 || (item != nullptr && !IndexReachable(index))) {
    IndexError(index);
    return;
  }
  list_->Put(index, item);
  positionCount_ = list_->HighBound() + 1;
}

void TSparseList::Insert(int32_t index, void* item) {
  if (index < 0) {
    IndexError(index);
    return;
  }
  // Everything stored from index on moves up one place: check the highest
  // place that will be reached before moving anything.
  int32_t top = index;
  // With pointers up to index 4, an insert at 2 pushes the last one to 5, so 5 must be reachable.
  // An insert at 9 moves none of them and needs only 9.
  if (list_->HighBound() >= index) top = std::max(top, list_->HighBound() + 1);
  if (!IndexReachable(top)) {
    IndexError(top);
    return;
  }
  // Works from the end down so that each entry is copied before it is overwritten. It writes to
  // the array directly, since this class's Put would reset the count.
  for (int32_t i = positionCount_ - 1; i >= index; --i) list_->Put(i + 1, list_->Get(i));
  list_->Put(index, item);
  // With 3 positions, an insert at 7 makes the count 8 and leaves 3 to 6 empty; an insert at 1
  // makes it 4.
  if (positionCount_ < index) positionCount_ = index;
  ++positionCount_;
}

void TSparseList::Delete(int32_t index) {
  if (index < 0 || index >= positionCount_) return;
  for (int32_t i = index; i < positionCount_ - 1; ++i) list_->Put(i, list_->Get(i + 1));
  // The last entry has been copied down one place, so its old slot must be emptied or the pointer
  // would be stored twice.
  list_->Put(positionCount_ - 1, nullptr);
  --positionCount_;
}

void TSparseList::Exchange(int32_t index1, int32_t index2) {
  void* first = Get(index1);
  void* second = Get(index2);
  if (index1 < 0 || index2 < 0) return;  // IndexError chose not to raise
  // Both directions are checked before either Put; a failure between the two would lose the first
  // pointer and store the second one twice.
  if ((first && !IndexReachable(index2)) || (second && !IndexReachable(index1))) {
    IndexError(first ? index2 : index1);
    return;
  }
  Put(index1, second);
  Put(index2, first);
}

void TSparseList::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  void* item = Get(curIndex);
  if (curIndex < 0) return;  // IndexError chose not to raise
  // Check the insert before the delete, so a refused move loses nothing.
  int32_t hb = list_->HighBound();
  // Taking out an entry at or below the highest pointer lowers that bound by one. With the bound
  // at 5, a move from 2 to 4 needs index 5 at most.
  bool shrinks = curIndex < positionCount_ && curIndex <= hb;
  int32_t hbAfter = shrinks ? hb - 1 : hb;  // an upper bound is enough
  int32_t top = newIndex;
  if (newIndex >= 0 && hbAfter >= newIndex) top = std::max(top, hbAfter + 1);
  if (!IndexReachable(top)) {
    IndexError(top);
    return;
  }
  // newIndex counts positions after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
  Delete(curIndex);
  Insert(newIndex, item);
}

void TSparseList::Clear() {
  // Drops the pointers only; whoever owns the items must free them first.
  list_ = std::make_unique<TSparsePointerArray>(quantum_);
  positionCount_ = 0;
}

int TSparseList::ForAll(const TSPAApply& apply) const { return list_->ForAll(apply); }

// ---- TStringSparseList

TStringSparseList::TStringSparseList(TSPAQuantum quantum) : list_(std::make_unique<TSparseList>(quantum)) {}

TStringSparseList::~TStringSparseList() { DisposeAll(); }

// Frees the items but leaves their pointers in the list, so the list must be cleared or destroyed
// right afterwards.
void TStringSparseList::DisposeAll() {
  list_->ForAll([](int32_t, void* p) {
    delete static_cast<TStrItem*>(p);
    return 0;
  });
}

int32_t TStringSparseList::GetCount() const { return list_->Count(); }

std::string TStringSparseList::Get(int32_t index) const {
  TStrItem* item = Item(index);
  return item ? item->FString : std::string();
}

void* TStringSparseList::GetObject(int32_t index) const {
  TStrItem* item = Item(index);
  return item ? item->FObject : nullptr;
}

void TStringSparseList::Replace(int32_t index, std::unique_ptr<TStrItem> item) {
  TStrItem* old = Item(index);
  list_->Put(index, item.get());  // may raise: `item` is still ours then
  item.release();
  delete old;
}

void TStringSparseList::Put(int32_t index, const std::string& s) {
  TStrItem* old = Item(index);
  void* object = old ? old->FObject : nullptr;
  std::unique_ptr<TStrItem> item;
  // The position's object survives a new text, so an empty text still needs an item when there is
  // an object to hold.
  if (!s.empty() || object != nullptr) item.reset(new TStrItem{s, object});
  Replace(index, std::move(item));
  ChangeNotify();
}

void TStringSparseList::PutObject(int32_t index, void* object) {
  TStrItem* item = Item(index);
  if (item != nullptr) {
    item->FObject = object;
  } else if (object != nullptr) {
    Replace(index, std::unique_ptr<TStrItem>(new TStrItem{std::string(), object}));
  }
  ChangeNotify();
}

void TStringSparseList::Insert(int32_t index, const std::string& s) {
  std::unique_ptr<TStrItem> item(new TStrItem{s, nullptr});
  list_->Insert(index, item.get());
  // A refusing IndexError override may return without storing the item.
  if (index >= 0 && list_->Get(index) == item.get()) item.release();
  ChangeNotify();
}

void TStringSparseList::Delete(int32_t index) {
  // The range test matches the one in the list's Delete, and it keeps a negative index away from
  // Item, which would raise.
  if (index >= 0 && index < list_->Count()) delete Item(index);
  list_->Delete(index);
  ChangeNotify();
}

void TStringSparseList::Exchange(int32_t index1, int32_t index2) { list_->Exchange(index1, index2); }

void TStringSparseList::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  list_->Move(curIndex, newIndex);
  ChangeNotify();
}

void TStringSparseList::Clear() {
  // The items must go first, while the list still knows their pointers.
  DisposeAll();
  list_->Clear();
  ChangeNotify();
}

void TStringSparseList::ChangeNotify() {
  if (OnChange) OnChange(this);
}

void TStringSparseList::PutObjectError() { throw EStringSparseListError("PutObject to undefined item"); }
