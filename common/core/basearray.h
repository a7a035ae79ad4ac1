// The two list classes every data list of the system is built on: an array of
// untyped item pointers released through an overridable hook, and a sorted
// descendant with binary search and no duplicate keys.
//
// C++ does not dispatch a derived FreeItem from a base destructor, so an
// owning descendant must call Clear() in its own destructor; TOwningArray does
// that for the common "delete T" case.
#pragma once

#include <cstdint>
#include <vector>

class TBaseArray {
 public:
  TBaseArray() = default;
  // Frees the slot array only; the items belong to the descendant's FreeItem.
  virtual ~TBaseArray();
  TBaseArray(const TBaseArray&) = delete;
  TBaseArray& operator=(const TBaseArray&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Byte size of the slot array: always Count slots, 0 while empty.
  int32_t AllocBytes() const { return Count() * static_cast<int32_t>(sizeof(void*)); }
  // The slot array, nullptr while the list is empty.
  void* const* Items() const { return items_.empty() ? nullptr : items_.data(); }

  // The item at `index`, nullptr outside 0..Count-1.
  virtual void* GetItem(int32_t index) const;
  // Removes the slot without releasing the item; an index out of range is ignored.
  virtual void DetachAt(int32_t index);
  // Removes the item, then releases it through FreeItem.
  virtual void DeleteAt(int32_t index);
  // Inserts before slot `index` (0..Count). On a bad index (-1 below 0, -2 above
  // Count) or no memory (-3) calls Error, answers false and leaves the list and
  // the item untouched: the caller still owns the item.
  virtual bool Insert(int32_t index, void* item);
  // Detaches the item IndexOf finds and answers the pointer detached (on a
  // sorted list that may be another object with an equal key), or nullptr.
  virtual void* Detach(void* item);
  virtual void DetachAll();
  virtual void Error(int32_t code, int32_t info);
  // Releases every item, first to last, while the list still holds them all.
  virtual void Clear();
  virtual void FreeItem(void* item);
  virtual int32_t IndexOf(void* item) const;
  // Appends; answers false when the item was not taken (see Insert).
  virtual bool Add(void* item);

 private:
  void ShrinkIfEmpty();
  // Grows geometrically so building a list of n items costs O(n), while
  // AllocBytes still reports exactly Count slots.
  std::vector<void*> items_;
};

class TSortedArray : public TBaseArray {
 public:
  // Negative when a orders before b, 0 when equal; 1 here.
  virtual int32_t Compare(const void* a, const void* b) const;
  virtual int32_t CompareAlt(const void* a, const void* b) const;
  virtual const void* KeyOf(const void* item) const;
  // Binary search: true and the position of an equal item, or false and the
  // position at which the key would be inserted (0..Count).
  bool Find(const void* key, int32_t& index) const;
  bool FindAlt(const void* key, int32_t& index) const;

  int32_t IndexOf(void* item) const override;
  // Inserts in key order; answers false when an equal key is present (the
  // item stays the caller's).
  bool Add(void* item) override;

 private:
  template <class Cmp>
  bool Search(const void* key, int32_t& index, Cmp cmp) const;
};

// An owning list of T*: FreeItem deletes, the destructor clears.
template <class T, class Base = TBaseArray>
class TOwningArray : public Base {
 public:
  ~TOwningArray() override { this->Clear(); }
  T* Get(int32_t index) const { return static_cast<T*>(this->GetItem(index)); }
  void FreeItem(void* item) override { delete static_cast<T*>(item); }
};
