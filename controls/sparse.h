// Sparse storage of the string grid's cells: nothing is reserved for rows or
// cells that were never written.
//
// TSparsePointerArray is a two-level array of pointers. Index i lives in
// section i >> SectionShift at slot i & SlotMask; a section (16 or 256 slots,
// zero-filled) is made when a pointer is first stored in it and kept until the
// array is cleared or destroyed. The directory holds at most 65535 sections, so
// indexes stay below 65535 * 16 (small) or 65535 * 256 (large).
// TSparseList puts a position count over it; TStringSparseList is a list of
// strings with objects over a TSparseList.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tstrings.h"

enum class TSPAQuantum { SPASmall, SPALarge };

// Called for every stored pointer in ascending index order; a non-zero answer stops the walk.
using TSPAApply = std::function<int(int32_t index, void* item)>;

class TSparsePointerArray {
 public:
  explicit TSparsePointerArray(TSPAQuantum quantum);
  ~TSparsePointerArray();
  TSparsePointerArray(const TSparsePointerArray&) = delete;
  TSparsePointerArray& operator=(const TSparsePointerArray&) = delete;

  // Null for every index that holds nothing (negative ones included); allocates nothing.
  void* Get(int32_t index) const;
  // Storing null where nothing is stored does nothing. Raises EListError for an
  // index the directory cannot reach, before anything changes.
  void Put(int32_t index, void* item);
  // Answers the first non-zero answer of `apply`, or 0 after a full walk.
  int ForAll(const TSPAApply& apply) const;

  int32_t HighBound() const { return highestIndex_; }
  uint16_t DirCount() const { return static_cast<uint16_t>(sectionDir_.size()); }
  uint16_t SectionSize() const { return sectionSize_; }
  // The largest index this quantum can store.
  int32_t MaxIndex() const;

  static constexpr uint32_t kMaxSections = 65535;  // the directory index is 16 bits

 private:
  // The slot of `index`, made with its section when missing.
  void** MakeAt(int32_t index);
  void ResetHighestIndex();

  std::vector<std::unique_ptr<void*[]>> sectionDir_;  // null entry: section not made
  uint16_t slotMask_;
  uint16_t sectionShift_;
  uint16_t sectionSize_;
  int32_t highestIndex_ = -1;            // highest index holding a pointer, -1 when none
  mutable int32_t lastIndex_ = -1;       // index of the last read, -1 when nothing is cached
  mutable void* lastPointer_ = nullptr;  // what the last read answered
};

class TSparseList {
 public:
  explicit TSparseList(TSPAQuantum quantum);
  virtual ~TSparseList();
  TSparseList(const TSparseList&) = delete;
  TSparseList& operator=(const TSparseList&) = delete;

  void* Get(int32_t index) const;
  // Sets the count to the array's highest index + 1.
  void Put(int32_t index, void* item);
  // Moves the entries from index up one place; an index past the end extends the count.
  void Insert(int32_t index, void* item);
  // Ignores an index outside 0..Count-1.
  void Delete(int32_t index);
  void Exchange(int32_t index1, int32_t index2);
  void Move(int32_t curIndex, int32_t newIndex);
  void Clear();
  int ForAll(const TSPAApply& apply) const;

  int32_t Count() const { return positionCount_; }
  const TSparsePointerArray& Array() const { return *list_; }

 protected:
  // Raises EListError ("List index out of bounds (%d)").
  virtual void IndexError(int32_t index) const;

 private:
  bool IndexReachable(int32_t index) const;

  std::unique_ptr<TSparsePointerArray> list_;
  int32_t positionCount_ = 0;  // number of positions
  TSPAQuantum quantum_;
};

class EStringSparseListError : public std::runtime_error {
 public:
  explicit EStringSparseListError(const std::string& message) : std::runtime_error(message) {}
};

class TStringSparseList : public TStrings {
 public:
  explicit TStringSparseList(TSPAQuantum quantum);
  ~TStringSparseList() override;

  int32_t GetCount() const override;
  std::string Get(int32_t index) const override;
  // An empty text without an object removes the position's item.
  void Put(int32_t index, const std::string& s) override;
  void* GetObject(int32_t index) const override;
  void PutObject(int32_t index, void* object) override;
  void Insert(int32_t index, const std::string& s) override;
  void Delete(int32_t index) override;
  // Swaps the entries; no change notification.
  void Exchange(int32_t index1, int32_t index2) override;
  // Moves the entry itself, so an empty position stays without an item.
  void Move(int32_t curIndex, int32_t newIndex) override;
  void Clear() override;

  // Optional; nothing in the system assigns it.
  std::function<void(TStringSparseList* sender)> OnChange;

 protected:
  virtual void ChangeNotify();
  // Raises EStringSparseListError ("PutObject to undefined item").
  virtual void PutObjectError();

 private:
  struct TStrItem {
    std::string FString;
    void* FObject;
  };
  TStrItem* Item(int32_t index) const { return static_cast<TStrItem*>(list_->Get(index)); }
  // Stores `item` (may be null) at index and disposes what was there.
  void Replace(int32_t index, std::unique_ptr<TStrItem> item);
  void DisposeAll();

  std::unique_ptr<TSparseList> list_;
};
