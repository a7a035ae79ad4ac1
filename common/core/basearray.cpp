/*
 * Keeps untyped item pointers in a vector and routes their release through the virtual FreeItem,
 * which does nothing here. Removing either detaches the pointer, leaving it to the caller, or
 * detaches and then frees it. The sorted list replaces IndexOf and Add with versions built on one
 * binary search, whose result is both the match position and the insertion point. Its order holds
 * only while items enter through Add, because Insert takes any position from 0 to Count.
 */
#include "basearray.h"

#include <cstddef>
#include <new>
#include <stdexcept>

TBaseArray::~TBaseArray() = default;

void* TBaseArray::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TBaseArray::ShrinkIfEmpty() {
  // Swapping with a fresh vector gives the memory back, which erase alone does not do.
  if (items_.empty()) std::vector<void*>().swap(items_);
}

void TBaseArray::DetachAt(int32_t index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  ShrinkIfEmpty();
}

void TBaseArray::DeleteAt(int32_t index) {
  if (index < 0 || index >= Count()) return;
  void* item = GetItem(index);
  // The slot goes first, so FreeItem runs when the list no longer holds the pointer.
  DetachAt(index);
  FreeItem(item);
}

bool TBaseArray::Insert(int32_t index, void* item) {
  if (index < 0) {
    Error(-1, 0);
    return false;
  }
  if (index > Count()) {
    Error(-2, 0);
    return false;
  }
  try {
    // Both exceptions can only come from growing the vector; moving raw pointers cannot throw, so
    // the old contents survive.
    items_.insert(items_.begin() + index, item);
  } catch (const std::bad_alloc&) {
    Error(-3, 0);
    return false;
  } catch (const std::length_error&) {
    Error(-3, 0);
    return false;
  }
  return true;
}

void* TBaseArray::Detach(void* item) {
  int32_t i = IndexOf(item);
  if (i < 0) return nullptr;
  void* found = GetItem(i);
  DetachAt(i);
  return found;
}

void TBaseArray::DetachAll() { std::vector<void*>().swap(items_); }

void TBaseArray::Error(int32_t, int32_t) {}

void TBaseArray::Clear() {
  if (items_.empty()) return;
  for (int32_t i = 0; i < Count(); ++i) FreeItem(GetItem(i));
  std::vector<void*>().swap(items_);
}

void TBaseArray::FreeItem(void*) {}

int32_t TBaseArray::IndexOf(void* item) const {
  if (item == nullptr || items_.empty()) return -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItem(i) == item) return i;
  return -1;
}

bool TBaseArray::Add(void* item) { return Insert(Count(), item); }

// ---- TSortedArray

int32_t TSortedArray::Compare(const void*, const void*) const { return 1; }
int32_t TSortedArray::CompareAlt(const void* a, const void* b) const { return Compare(a, b); }
const void* TSortedArray::KeyOf(const void* item) const { return item; }

template <class Cmp>
bool TSortedArray::Search(const void* key, int32_t& index, Cmp cmp) const {
  // Invariant: keys before lo order below the key, keys after hi order above it. With 10, 20, 30
  // and key 25, mid 1 gives lo = 2, then mid 2 gives hi = 1, and the loop ends with index 2, just
  // before 30.
  int32_t lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    int32_t c = cmp(KeyOf(GetItem(mid)), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // On a match lo carries the position out, since index is set from lo either way.
        lo = mid;
        break;
      }
    }
  }
  index = lo;
  return found;
}

bool TSortedArray::Find(const void* key, int32_t& index) const {
  return Search(key, index, [this](const void* a, const void* b) { return Compare(a, b); });
}

bool TSortedArray::FindAlt(const void* key, int32_t& index) const {
  return Search(key, index, [this](const void* a, const void* b) { return CompareAlt(a, b); });
}

int32_t TSortedArray::IndexOf(void* item) const {
  if (item == nullptr) return -1;
  int32_t index = 0;
  if (Find(KeyOf(item), index) && index < Count()) return index;
  return -1;
}

bool TSortedArray::Add(void* item) {
  int32_t index = 0;
  // The failed search has already set index to the place that keeps the order, so Insert needs no
  // second search.
  if (Find(KeyOf(item), index)) return false;
  return Insert(index, item);
}
