// Sparse cell storage: the two-level array, the list over it and the string list.
#include "sparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes a distinguishable fake pointer from a number. The tests compare these pointers and do not
// follow them. Stored values start at 1 because P(0) would be null, which means an empty cell.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

// Records index and value in the order ForAll visits them. The callback returns 0 so that the walk
// goes on; a nonzero result would end it early.
std::vector<std::pair<int32_t, intptr_t>> Walk(const TSparsePointerArray& a) {
  std::vector<std::pair<int32_t, intptr_t>> seen;
  a.ForAll([&](int32_t i, void* p) {
    seen.emplace_back(i, reinterpret_cast<intptr_t>(p));
    return 0;
  });
  return seen;
}

TEST(SparsePointerArray, ReadsAllocateNothing) {
  TSparsePointerArray a(TSPAQuantum::SPASmall);
  EXPECT_EQ(a.Get(0), nullptr);
  EXPECT_EQ(a.Get(100000), nullptr);
  // The bare array answers null for a negative index, while TSparseList raises for one.
  EXPECT_EQ(a.Get(-1), nullptr);
  EXPECT_EQ(a.Get(INT32_MIN), nullptr);
  a.Put(5000, nullptr);  // null where nothing is stored: nothing made either
  EXPECT_EQ(a.DirCount(), 0);
  EXPECT_EQ(a.HighBound(), -1);
  a.Put(3, P(1));
  // With 16 cells to a section, index 1000 belongs to section 62, far past the single directory
  // entry made for index 3. The read must not grow the directory to get there.
  EXPECT_EQ(a.Get(1000), nullptr);
  EXPECT_EQ(a.DirCount(), 1);
}

// dirCount is the directory length expected after one Put into an empty array: index divided by
// the section size, plus 1. A small section has 16 cells and a large one 256, so small index 32
// gives 32 / 16 + 1 = 3 and large index 511 gives 1 + 1 = 2.
struct Boundary {
  TSPAQuantum quantum;
  int32_t index;
  uint16_t dirCount;
};

TEST(SparsePointerArray, SectionBoundaries) {
  const Boundary table[] = {
      {TSPAQuantum::SPASmall, 0, 1},   {TSPAQuantum::SPASmall, 15, 1},  {TSPAQuantum::SPASmall, 16, 2},
      {TSPAQuantum::SPASmall, 31, 2},  {TSPAQuantum::SPASmall, 32, 3},  {TSPAQuantum::SPALarge, 15, 1},
      {TSPAQuantum::SPALarge, 16, 1},  {TSPAQuantum::SPALarge, 255, 1}, {TSPAQuantum::SPALarge, 256, 2},
      {TSPAQuantum::SPALarge, 511, 2}, {TSPAQuantum::SPALarge, 512, 3},
  };
  for (const Boundary& b : table) {
    SCOPED_TRACE(b.index);
    TSparsePointerArray a(b.quantum);
    a.Put(b.index, P(7));
    EXPECT_EQ(a.DirCount(), b.dirCount);
    EXPECT_EQ(a.Get(b.index), P(7));
    // The neighbours also cross the edges: for index 0 this reads -1, and for small index 16 it
    // reads cell 15, in a section that was never written.
    EXPECT_EQ(a.Get(b.index - 1), nullptr);
    EXPECT_EQ(a.Get(b.index + 1), nullptr);
    EXPECT_EQ(a.HighBound(), b.index);
  }
}

TEST(SparsePointerArray, PutNullLowersHighestIndexAcrossSections) {
  TSparsePointerArray a(TSPAQuantum::SPASmall);
  a.Put(2, P(1));
  a.Put(17, P(2));
  a.Put(40, P(3));
  // Clearing the highest cell makes the array look for the next one down. The search leaves
  // section 2 for index 17 in section 1, later reaches index 2 in section 0, and ends at -1 when
  // no cell is left.
  a.Put(40, nullptr);
  EXPECT_EQ(a.HighBound(), 17);
  EXPECT_EQ(a.DirCount(), 3);  // sections stay until the array is cleared
  a.Put(17, nullptr);
  EXPECT_EQ(a.HighBound(), 2);
  a.Put(2, nullptr);
  EXPECT_EQ(a.HighBound(), -1);
}

TEST(SparsePointerArray, CachedReadFollowsWrites) {
  TSparsePointerArray a(TSPAQuantum::SPASmall);
  EXPECT_EQ(a.Get(4), nullptr);  // caches the null answer
  a.Put(4, P(9));
  EXPECT_EQ(a.Get(4), P(9));
  EXPECT_EQ(a.Get(4), P(9));
  // Replacing one stored pointer with another must refresh the cached answer too, not just the
  // change from null.
  a.Put(4, P(10));
  EXPECT_EQ(a.Get(4), P(10));
}

TEST(SparsePointerArray, WalkIsAscendingAndStops) {
  TSparsePointerArray a(TSPAQuantum::SPASmall);
  // Written out of order, so the ascending result has to come from the walk itself.
  a.Put(300, P(3));
  a.Put(1, P(1));
  a.Put(16, P(2));
  EXPECT_EQ(Walk(a), (std::vector<std::pair<int32_t, intptr_t>>{{1, 1}, {16, 2}, {300, 3}}));
  int calls = 0;
  // The comma operator counts the call and then yields the result. Index 1 returns 0, index 16
  // returns 42, and ForAll hands back the 42 without visiting 300, hence two calls.
  EXPECT_EQ(a.ForAll([&](int32_t i, void*) { return ++calls, i == 16 ? 42 : 0; }), 42);
  EXPECT_EQ(calls, 2);
}

TEST(SparsePointerArray, DirectoryLimitRaisesBeforeChanging) {
  for (TSPAQuantum q : {TSPAQuantum::SPASmall, TSPAQuantum::SPALarge}) {
    TSparsePointerArray a(q);
    // The directory holds at most 65535 sections, so the last index is 1048559 for small sections
    // and 16776959 for large ones.
    const int32_t last = q == TSPAQuantum::SPASmall ? 65535 * 16 - 1 : 65535 * 256 - 1;
    EXPECT_EQ(a.MaxIndex(), last);
    a.Put(last, P(1));
    EXPECT_EQ(a.DirCount(), 65535);
    EXPECT_EQ(a.Get(last), P(1));
    try {
      a.Put(last + 1, P(2));
      FAIL() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(last + 1) + ")");
    }
    EXPECT_THROW(a.Put(-3, P(2)), EListError);
    // The refused writes must leave both the directory and the highest index as they were.
    EXPECT_EQ(a.DirCount(), 65535);
    EXPECT_EQ(a.HighBound(), last);
  }
}

// ---- TSparseList

TEST(SparseList, InsertBeyondEndExtendsCount) {
  TSparseList l(TSPAQuantum::SPASmall);
  l.Insert(10, P(5));
  EXPECT_EQ(l.Count(), 11);
  EXPECT_EQ(l.Get(10), P(5));
  EXPECT_EQ(l.Get(9), nullptr);
  l.Insert(0, P(4));  // moves 10 to 11
  EXPECT_EQ(l.Count(), 12);
  EXPECT_EQ(l.Get(11), P(5));
  EXPECT_EQ(l.Get(0), P(4));
}

TEST(SparseList, PutSetsCountFromHighestIndex) {
  TSparseList l(TSPAQuantum::SPASmall);
  l.Put(3, P(1));
  l.Put(7, P(2));
  EXPECT_EQ(l.Count(), 8);
  // Put recounts from the highest cell still filled: with 7 cleared that is 3, so the count falls
  // from 8 to 4, not to 7.
  l.Put(7, nullptr);
  EXPECT_EQ(l.Count(), 4);
  l.Put(3, nullptr);
  EXPECT_EQ(l.Count(), 0);
}

TEST(SparseList, DeleteShiftsDownAndIgnoresOutside) {
  TSparseList l(TSPAQuantum::SPASmall);
  for (int i = 0; i < 4; ++i) l.Put(i, P(i + 1));
  l.Delete(4);
  l.Delete(-1);
  EXPECT_EQ(l.Count(), 4);
  l.Delete(1);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Get(0), P(1));
  EXPECT_EQ(l.Get(1), P(3));
  EXPECT_EQ(l.Get(2), P(4));
  EXPECT_EQ(l.Get(3), nullptr);
  // The array underneath must shrink as well, or the vacated slot 3 would still hold the last
  // pointer.
  EXPECT_EQ(l.Array().HighBound(), 2);
}

// Reads up to Count and shows an empty cell as 0, so comparing with an expected vector checks the
// length as well as the order.
std::vector<intptr_t> Contents(const TSparseList& l) {
  std::vector<intptr_t> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(reinterpret_cast<intptr_t>(l.Get(i)));
  return v;
}

TEST(SparseList, MoveAndExchange) {
  struct Case {
    const char* name;
    void (*op)(TSparseList&);
    std::vector<intptr_t> expected;
  };
  // Each case starts from 1, 2, 3, 4. Moving 1 to 6 closes the gap first, giving 1, 3, 4, then
  // sets 2 at index 6, so 3 to 5 are empty. Moving the empty 5 to 0 pushes every value up by one.
  // Exchanging 3 and 5 carries the 4 past the end and raises the count to 6.
  const Case cases[] = {
      {"move 2 to 2", [](TSparseList& l) { l.Move(2, 2); }, {1, 2, 3, 4}},
      {"move 0 to 3", [](TSparseList& l) { l.Move(0, 3); }, {2, 3, 4, 1}},
      {"move 3 to 0", [](TSparseList& l) { l.Move(3, 0); }, {4, 1, 2, 3}},
      {"move 1 to 6", [](TSparseList& l) { l.Move(1, 6); }, {1, 3, 4, 0, 0, 0, 2}},
      {"move empty 5 to 0", [](TSparseList& l) { l.Move(5, 0); }, {0, 1, 2, 3, 4}},
      {"exchange 0 and 3", [](TSparseList& l) { l.Exchange(0, 3); }, {4, 2, 3, 1}},
      {"exchange 3 and 5", [](TSparseList& l) { l.Exchange(3, 5); }, {1, 2, 3, 0, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSparseList l(TSPAQuantum::SPASmall);
    for (int i = 0; i < 4; ++i) l.Put(i, P(i + 1));
    c.op(l);
    EXPECT_EQ(Contents(l), c.expected);
  }
}

TEST(SparseList, NegativeIndexRaises) {
  TSparseList l(TSPAQuantum::SPASmall);
  l.Put(0, P(1));
  try {
    l.Get(-1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
  }
  EXPECT_THROW(l.Put(-2, P(2)), EListError);
  EXPECT_THROW(l.Insert(-5, P(2)), EListError);
  EXPECT_THROW(l.Move(-1, 0), EListError);
  EXPECT_THROW(l.Move(0, -1), EListError);
  EXPECT_EQ(Contents(l), std::vector<intptr_t>{1});
}

TEST(SparseList, InsertOverTheLimitChangesNothing) {
  TSparseList l(TSPAQuantum::SPASmall);
  const int32_t last = l.Array().MaxIndex();
  l.Put(0, P(1));
  l.Put(last, P(2));
  try {
    l.Insert(0, P(3));  // would push the last entry past the directory
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(last + 1) + ")");
  }
  // The target has to be checked before the source is taken out; otherwise the value at 0 would be
  // lost when the move fails.
  EXPECT_THROW(l.Move(0, last + 1), EListError);
  EXPECT_EQ(l.Get(0), P(1));
  EXPECT_EQ(l.Get(last), P(2));
  EXPECT_EQ(l.Count(), last + 1);
  EXPECT_THROW(l.Insert(last, nullptr), EListError);  // still moves the last entry up
  EXPECT_EQ(l.Get(last), P(2));
}

// Replaces the raising IndexError with one that records the index and returns. The list is mutable
// because the override is const.
class QuietList : public TSparseList {
 public:
  using TSparseList::TSparseList;
  mutable std::vector<int32_t> errors;

 protected:
  void IndexError(int32_t index) const override { errors.push_back(index); }
};

TEST(SparseList, IndexErrorIsOverridable) {
  QuietList l(TSPAQuantum::SPASmall);
  l.Put(-4, P(1));
  l.Insert(-2, P(1));
  // Once IndexError returns, the caller must still give up: Get answers null, and Put and Insert
  // store nothing, so the count stays 0.
  EXPECT_EQ(l.Get(-7), nullptr);
  EXPECT_EQ(l.errors, (std::vector<int32_t>{-4, -2, -7}));
  EXPECT_EQ(l.Count(), 0);
}

// ---- TStringSparseList

TEST(StringSparseList, TextsObjectsAndItems) {
  TStringSparseList s(TSPAQuantum::SPASmall);
  int changes = 0;
  s.OnChange = [&](TStringSparseList* sender) {
    EXPECT_EQ(sender, &s);
    ++changes;
  };
  EXPECT_EQ(s.Get(3), "");
  EXPECT_EQ(s.GetCount(), 0);
  s.Put(3, "abc");
  EXPECT_EQ(s.GetCount(), 4);
  EXPECT_EQ(s.Get(3), "abc");
  s.Put(3, "");  // no object: the item goes away
  EXPECT_EQ(s.GetCount(), 0);
  int tag = 0;
  s.PutObject(2, &tag);  // makes an item with an empty text
  EXPECT_EQ(s.GetCount(), 3);
  EXPECT_EQ(s.GetObject(2), &tag);
  s.Put(2, "x");
  s.Put(2, "");  // the object keeps the item
  EXPECT_EQ(s.GetCount(), 3);
  EXPECT_EQ(s.GetObject(2), &tag);
  s.PutObject(5, nullptr);  // nothing to make
  EXPECT_EQ(s.GetCount(), 3);
  // Six calls, six notifications: even PutObject with null on an empty position reports a change,
  // though it makes no item.
  EXPECT_EQ(changes, 6);
}

TEST(StringSparseList, InsertDeleteExchangeMoveClear) {
  TStringSparseList s(TSPAQuantum::SPASmall);
  int changes = 0;
  s.OnChange = [&](TStringSparseList*) { ++changes; };
  s.Put(0, "a");
  s.Put(1, "b");
  s.Insert(1, "n");
  EXPECT_EQ(s.Get(0) + s.Get(1) + s.Get(2), "anb");
  s.Exchange(0, 2);
  EXPECT_EQ(changes, 3);  // no notification for the exchange
  EXPECT_EQ(s.Get(0) + s.Get(1) + s.Get(2), "bna");
  s.Move(0, 2);
  EXPECT_EQ(s.Get(0) + s.Get(1) + s.Get(2), "nab");
  s.Delete(1);
  EXPECT_EQ(s.GetCount(), 2);
  EXPECT_EQ(s.Get(0) + s.Get(1), "nb");
  // The stored text is "b", so IndexOf ignores case.
  EXPECT_EQ(s.IndexOf("B"), 1);
  s.Clear();
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_EQ(s.Get(0), "");
  // Three more since the exchange: Move, Delete and Clear each notify once.
  EXPECT_EQ(changes, 6);
  EXPECT_THROW(s.Put(-1, "x"), EListError);
  EXPECT_THROW(s.Insert(-1, "x"), EListError);
  EXPECT_THROW(s.Get(-1), EListError);
}

TEST(StringSparseList, MoveKeepsEmptyPositionsEmpty) {
  TStringSparseList s(TSPAQuantum::SPASmall);
  s.Put(0, "a");
  s.Put(2, "c");
  s.Move(1, 3);  // an empty cell moves to the end
  EXPECT_EQ(s.Get(0), "a");
  EXPECT_EQ(s.Get(1), "c");
  EXPECT_EQ(s.Get(2), "");
  // The count can exceed the highest filled index plus one: "c" is at 1, yet the empty cell moved
  // to 3 makes the count 4. The next Put recounts from the filled cells.
  EXPECT_EQ(s.GetCount(), 4);
  s.Put(1, "");
  s.Put(0, "");
  EXPECT_EQ(s.GetCount(), 0);  // nothing left: the moved empty cell made no item
}

TEST(StringSparseList, AssignCopiesTextsAndObjects) {
  TStringSparseList a(TSPAQuantum::SPASmall), b(TSPAQuantum::SPALarge);
  int tag = 0;
  a.Put(0, "x");
  a.PutObject(1, &tag);
  // Leftover content beyond the source's end: if Assign kept it, the count would be 6 instead of
  // 2.
  b.Put(5, "old");
  b.Assign(a);
  EXPECT_EQ(b.GetCount(), 2);
  EXPECT_EQ(b.Get(0), "x");
  // The object pointer itself is copied, so both lists refer to the same tag.
  EXPECT_EQ(b.GetObject(1), &tag);
}

TEST(StringSparseList, PutObjectErrorText) {
  // Calls PutObjectError directly from a derived class, since PutObject on an empty position makes
  // an item instead of raising.
  struct Probe : TStringSparseList {
    Probe() : TStringSparseList(TSPAQuantum::SPASmall) {}
    void Raise() { PutObjectError(); }
  } p;
  try {
    p.Raise();
    FAIL();
  } catch (const EStringSparseListError& e) {
    EXPECT_STREQ(e.what(), "PutObject to undefined item");
  }
}

}  // namespace
