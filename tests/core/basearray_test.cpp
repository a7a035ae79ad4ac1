/*
 * Exercises an array of untyped pointers, its owning variant and its sorted variant. Removal
 * either releases an item through the virtual FreeItem or detaches it and hands it back to the
 * caller. The sorted variant places items through Find, which relies on Compare, so equality means
 * equal keys and not equal pointers. Helper types count live objects and log releases to make
 * ownership and order visible.
 */
#include "basearray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts live objects so a test can prove an owning list frees everything.
struct Counted {
  static int live;
  int key;
  explicit Counted(int k) : key(k) { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

class TCountedList : public TOwningArray<Counted> {};

class TKeyList : public TOwningArray<Counted, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override {
    return static_cast<const Counted*>(a)->key - static_cast<const Counted*>(b)->key;
  }
};

// Records the order FreeItem sees items, and whether the item had left the list.
class TLoggingList : public TBaseArray {
 public:
  std::vector<std::pair<int, int>> log;  // (value, count at release)
  // Clear has to run in this destructor: once it has finished, virtual calls no longer reach the
  // FreeItem below.
  ~TLoggingList() override { Clear(); }
  void FreeItem(void* item) override { log.emplace_back(*static_cast<int*>(item), Count()); }
};

}  // namespace

TEST(BaseArray, GetItemOutOfRangeIsNil) {
  TBaseArray a;
  int x = 1;
  EXPECT_EQ(a.GetItem(0), nullptr);
  EXPECT_EQ(a.Items(), nullptr);
  a.Add(&x);
  EXPECT_EQ(a.GetItem(-1), nullptr);
  EXPECT_EQ(a.GetItem(1), nullptr);
  EXPECT_EQ(a.GetItem(0), &x);
  EXPECT_EQ(a.IndexOf(nullptr), -1);
}

TEST(BaseArray, InsertTable) {
  struct Case { int index; bool taken; std::vector<int> after; };
  const Case cases[] = {
      {-1, false, {1, 2}},
      {0, true, {9, 1, 2}},
      {1, true, {1, 9, 2}},
      {2, true, {1, 2, 9}},  // Count appends
      {3, false, {1, 2}},    // Count + 1
  };
  for (const Case& c : cases) {
    int one = 1, two = 2, nine = 9;
    TBaseArray a;
    a.Add(&one);
    a.Add(&two);
    EXPECT_EQ(a.Insert(c.index, &nine), c.taken) << c.index;
    std::vector<int> got;
    for (int i = 0; i < a.Count(); ++i) got.push_back(*static_cast<int*>(a.GetItem(i)));
    EXPECT_EQ(got, c.after) << c.index;
    // The slot array fits the count exactly, with no spare capacity, after both accepted and
    // refused inserts.
    EXPECT_EQ(a.AllocBytes(), a.Count() * static_cast<int>(sizeof(void*)));
  }
}

TEST(BaseArray, ErrorCodesReachTheHook) {
  struct TErrList : TBaseArray {
    std::vector<int> codes;
    void Error(int32_t code, int32_t) override { codes.push_back(code); }
  } a;
  int x = 0;
  a.Insert(-1, &x);
  a.Insert(5, &x);
  // A negative index reports -1 and one beyond Count reports -2; neither adds the item.
  EXPECT_EQ(a.codes, (std::vector<int>{-1, -2}));
  EXPECT_EQ(a.Count(), 0);
}

TEST(BaseArray, RemovingTheLastItemFreesTheSlotArray) {
  TBaseArray a;
  int x = 0, y = 0;
  a.Add(&x);
  a.Add(&y);
  a.DetachAt(0);
  EXPECT_EQ(a.AllocBytes(), static_cast<int>(sizeof(void*)));
  a.DetachAt(7);  // ignored
  a.DetachAt(0);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Items(), nullptr);
  EXPECT_EQ(a.AllocBytes(), 0);
}

TEST(BaseArray, ClearReleasesFirstToLastWhileHoldingAll_DeleteAtAfterLeaving) {
  int v[3] = {10, 20, 30};
  TLoggingList a;
  for (int& x : v) a.Add(&x);
  a.DeleteAt(1);
  ASSERT_EQ(a.log.size(), 1u);
  EXPECT_EQ(a.log[0], std::make_pair(20, 2));  // already out of the list
  a.log.clear();
  a.Clear();
  // Both releases see a count of 2, so Clear empties the list only after the last FreeItem. An
  // override may still look at the whole list, unlike with DeleteAt.
  EXPECT_EQ(a.log, (std::vector<std::pair<int, int>>{{10, 2}, {30, 2}}));
  a.log.clear();
  a.Clear();
  EXPECT_TRUE(a.log.empty());
}

TEST(BaseArray, DetachLeavesTheItemWithTheCaller) {
  Counted::live = 0;
  {
    TCountedList a;
    auto* c = new Counted(1);
    a.Add(c);
    auto* two = new Counted(2);
    a.Add(two);
    EXPECT_EQ(a.Detach(c), c);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(Counted::live, 2);
    delete c;
    auto* d = new Counted(3);
    a.Add(d);
    // Forgets the items without freeing them, so objects 2 and 3 are deleted by hand below. Only
    // object 4, added later, is left for the list's destructor.
    a.DetachAll();
    EXPECT_EQ(a.Count(), 0);
    delete d;
    delete two;
    a.Add(new Counted(4));
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(BaseArray, OwningListsFreeEverything) {
  Counted::live = 0;
  {
    TCountedList a;
    for (int i = 0; i < 100; ++i) a.Add(new Counted(i));
    a.DeleteAt(0);
    EXPECT_EQ(Counted::live, 99);
    TKeyList s;
    for (int i = 0; i < 50; ++i) s.Add(new Counted(i));
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(SortedArray, FindOverTenTwentyThirty) {
  TKeyList s;
  for (int k : {30, 10, 20}) ASSERT_TRUE(s.Add(new Counted(k)));
  struct Case { int key; bool found; int index; };
  for (const Case& c : {Case{20, true, 1}, Case{25, false, 2}, Case{5, false, 0}, Case{35, false, 3},
                        Case{10, true, 0}, Case{30, true, 2}}) {
    Counted key(c.key);
    // The odd start value shows that Find writes the index on a miss too.
    int32_t index = -9;
    EXPECT_EQ(s.Find(&key, index), c.found) << c.key;
    // On a miss the index is where the key would be inserted: 25 belongs between 20 and 30, so 2,
    // and 35 goes to the end, so 3.
    EXPECT_EQ(index, c.index) << c.key;
  }
}

TEST(SortedArray, DuplicateAddIsRefusedAndTheItemStaysTheCallers) {
  Counted::live = 0;
  {
    TKeyList s;
    for (int k : {10, 20, 30}) s.Add(new Counted(k));
    auto* dup = new Counted(20);
    EXPECT_FALSE(s.Add(dup));
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.IndexOf(dup), 1);  // found by key, not by pointer
    void* detached = s.Detach(dup);
    // Detach also searches by key, so it returns the stored 20 and not dup. Two separate objects
    // are then in the caller's hands, and both need deleting.
    EXPECT_NE(detached, dup);
    EXPECT_EQ(static_cast<Counted*>(detached)->key, 20);
    delete static_cast<Counted*>(detached);
    delete dup;
  }
  EXPECT_EQ(Counted::live, 0);
}

// Without a Compare override nothing matches, not even an item with itself, so no add is refused
// as a duplicate and each new item lands at index 0.
TEST(SortedArray, PlainSortedArrayFindsNothingAndReversesInsertionOrder) {
  TSortedArray s;
  int v[3] = {1, 2, 3};
  for (int& x : v) EXPECT_TRUE(s.Add(&x));
  EXPECT_EQ(s.GetItem(0), &v[2]);
  EXPECT_EQ(s.GetItem(1), &v[1]);
  EXPECT_EQ(s.GetItem(2), &v[0]);
  EXPECT_EQ(s.IndexOf(&v[0]), -1);
}

TEST(SortedArray, FindAltUsesTheSecondOrder) {
  struct TAlt : TKeyList {
    int32_t CompareAlt(const void* a, const void* b) const override {
      // Whole tens are compared: 25 / 10 and 20 / 10 are both 2, so key 25 matches the item at
      // index 1, while the exact order of Find has no match.
      return (static_cast<const Counted*>(a)->key / 10) - (static_cast<const Counted*>(b)->key / 10);
    }
  } s;
  for (int k : {10, 20, 30}) s.Add(new Counted(k));
  Counted key(25);
  int32_t index = 0;
  EXPECT_TRUE(s.FindAlt(&key, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(s.Find(&key, index));
}
