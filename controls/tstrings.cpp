/*
 * Builds the editing operations of a string list on the primitives a subclass supplies: count,
 * read, insert, delete and clear. Exchange, Move and Assign bracket their steps with BeginUpdate
 * and EndUpdate, even when a step throws, so the nesting depth stays balanced.
 */
#include "tstrings.h"

#include "cp1251.h"

EListError EListError::OutOfBounds(int32_t index) {
  return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Put(int32_t index, const std::string& s) {
  // Read before Delete, which removes the position the object belongs to.
  void* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

void* TStrings::GetObject(int32_t) const { return nullptr; }

void TStrings::PutObject(int32_t, void*) {}

void TStrings::Exchange(int32_t index1, int32_t index2) {
  BeginUpdate();
  try {
    std::string s = Get(index1);
    void* o = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int32_t TStrings::Add(const std::string& s) {
  int32_t at = GetCount();
  Insert(at, s);
  return at;
}

void TStrings::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    std::string s = Get(curIndex);
    void* o = GetObject(curIndex);
    // From here newIndex counts in the shortened list: moving 1 to 3 in A B C D leaves A C D, then
    // gives A C D B.
    Delete(curIndex);
    InsertObject(newIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
  if (&source == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int32_t i = 0; i < source.GetCount(); ++i) AddObject(source.Get(i), source.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int32_t TStrings::AddObject(const std::string& s, void* object) {
  int32_t at = Add(s);
  // An overriding Add may answer a negative position; no object is stored then.
  if (at >= 0) PutObject(at, object);
  return at;
}

void TStrings::InsertObject(int32_t index, const std::string& s, void* object) {
  Insert(index, s);
  PutObject(index, object);
}

int32_t TStrings::IndexOf(const std::string& s) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (AnsiSameText(Get(i), s)) return i;
  return -1;
}

void TStrings::BeginUpdate() {
  // Called before the depth rises, so a throw here leaves the depth unchanged.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // A surplus EndUpdate is ignored, so the depth cannot go negative.
  if (updateCount_ <= 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}
