/*
 * Exercises an index of topic, group and subgroup names with a tag: lookup, insertion, merging
 * into another index, and the byte form in streams. Expected bytes are put together by hand from
 * entry images, so reader and writer are each checked against a layout that does not come from the
 * code under test. Add refuses empty names and duplicates while the stream reader takes what it
 * finds, so a test that needs such contents loads them from an image. Loading appends to the
 * entries already held, also when it fails half way.
 */
#include "dataindex.h"

#include <gtest/gtest.h>

#include "cp1251.h"
#include "fullstream.h"
#include "testutil.h"

namespace {

using testutil::Image;

TDataIndexEntry E(std::string t, std::string g, std::string s, int32_t tag = -1) {
  return TDataIndexEntry{std::move(t), std::move(g), std::move(s), tag};
}

// Each name takes a length byte and 255 bytes of room, and the tag takes four, so one entry is 3 *
// 256 + 4 = 772 bytes whatever the names hold. The offsets patched by hand further down depend on
// this.
Image EntryImage(std::string_view t, std::string_view g, std::string_view s, int32_t tag) {
  Image im;
  im.sstr(t, 255).sstr(g, 255).sstr(s, 255).i32(tag);
  return im;
}

TEST(DataIndex, FindComparesTrimmedUpperCasedNames) {
  TDataIndex idx;
  ASSERT_TRUE(idx.Add(E("Topic", "Group", cp1251::FromUtf8("Подгруппа"))));
  ASSERT_TRUE(idx.Add(E("Topic", "Group", "Other")));
  // The key tags 0 and 7 differ from the stored -1 and still match, because a stored negative tag
  // accepts them.
  EXPECT_EQ(idx.Find(E(" TOPIC\t", "group ", cp1251::FromUtf8("  подГРУППА"), 0)), 0);
  EXPECT_EQ(idx.Find(E("topic", "group", "other", 7)), 1);
  EXPECT_EQ(idx.Find(E("topic", "group", "oth", -1)), -1);
  EXPECT_EQ(idx.Find(E("group", "topic", "other", -1)), -1);
  // Inner blanks count.
  EXPECT_EQ(idx.Find(E("To pic", "Group", "Other", -1)), -1);
}

// The wildcard works from the stored side: an entry with tag -1 takes the keys 0, 5 and -1, but a
// key of -1 does not find the entry stored with 3.
TEST(DataIndex, FindTagRule) {
  TDataIndex idx;
  ASSERT_TRUE(idx.Add(E("t", "g", "any", -1)));
  ASSERT_TRUE(idx.Add(E("t", "g", "three", 3)));
  struct Case {
    const char* sub;
    int32_t keyTag;
    int32_t expected;
  } cases[] = {
      {"any", 0, 0}, {"any", 5, 0}, {"any", -1, 0},
      {"three", 3, 1}, {"three", 0, -1}, {"three", -1, -1}, {"three", 4, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(idx.Find(E("t", "g", c.sub, c.keyTag)), c.expected) << c.sub << " " << c.keyTag;
  // Any tag below 0 is a wildcard, not only -1.
  TDataIndex other;
  ASSERT_TRUE(other.Add(E("t", "g", "s", -7)));
  EXPECT_EQ(other.Find(E("t", "g", "s", 12)), 0);
}

TEST(DataIndex, AddRefusesEmptyNamesAndDuplicates) {
  TDataIndex idx;
  EXPECT_FALSE(idx.Add(E("", "g", "s")));
  EXPECT_FALSE(idx.Add(E("t", "", "s")));
  EXPECT_FALSE(idx.Add(E("t", "g", "")));
  EXPECT_TRUE(idx.Add(E("t", "g", "s")));
  EXPECT_FALSE(idx.Add(E(" T ", "G", "S")));
  // The empty test looks at the raw name, before trimming, so a single blank passes although it
  // trims to nothing.
  EXPECT_TRUE(idx.Add(E(" ", " ", " ")));  // blanks are not empty
  EXPECT_EQ(idx.Count(), 2);
  // A stored copy is independent of the argument and cut to 255 bytes.
  TDataIndexEntry longOne = E(std::string(300, 'x'), "g", "s", 4);
  EXPECT_TRUE(idx.Add(longOne));
  // Index 2, because two of the earlier calls added an entry and the refused ones left no gap.
  EXPECT_EQ(idx.Get(2)->Topic.size(), 255u);
  EXPECT_EQ(idx.Get(2)->Tag, 4);
}

testutil::Bytes Concat(std::initializer_list<Image> parts) {
  testutil::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.bytes().begin(), p.bytes().end());
  return out;
}

TEST(DataIndex, AppendToDropsCaseDuplicatesAndKeepsOrder) {
  // The reader appends without checks, so a stored index may hold case twins.
  TMemoryStream m(Concat({Image().i32(3), EntryImage("t", "g", "sub", -1), EntryImage("T", "G", "SUB", -1),
                          EntryImage("t", "g", "", -1)}));
  TDataIndex from;
  ASSERT_TRUE(from.LoadFromStream(m));
  ASSERT_EQ(from.Count(), 3);

  TDataIndex target;
  ASSERT_TRUE(target.Add(E("a", "b", "c")));
  from.AppendTo(&target);
  // One entry was there and one of the three loaded ones is accepted, which makes 2. The first
  // twin wins, so its lower-case spelling is the one kept.
  ASSERT_EQ(target.Count(), 2);  // one twin, no empty name
  EXPECT_EQ(target.Get(0)->Topic, "a");
  EXPECT_EQ(target.Get(1)->SubGroup, "sub");
  from.AppendTo(nullptr);
  from.AppendTo(&from);
  EXPECT_EQ(from.Count(), 3);
}

TEST(DataIndex, StreamImagesAreByteExact) {
  TDataIndex empty;
  TMemoryStream m0;
  ASSERT_TRUE(empty.SaveToStream(m0));
  EXPECT_EQ(m0.Bytes(), testutil::Bytes(4, 0));

  TDataIndex idx;
  // The text behind the star is stored whole; the index does not shorten names to their shown
  // part.
  ASSERT_TRUE(idx.Add(E("Topic*hidden", cp1251::FromUtf8("Группа"), "Sub", -1)));
  ASSERT_TRUE(idx.Add(E("T2", "G2", "S2", 9)));
  TMemoryStream m;
  ASSERT_TRUE(idx.SaveToStream(m));
  testutil::Bytes expected = Concat({Image().i32(2), EntryImage("Topic*hidden", cp1251::FromUtf8("Группа"), "Sub", -1),
                                     EntryImage("T2", "G2", "S2", 9)});
  EXPECT_EQ(m.Bytes(), expected);
  EXPECT_EQ(expected.size(), 4u + 2 * kDataIndexEntrySize);
  EXPECT_FALSE(idx.SaveToStream(static_cast<TStream*>(nullptr)));
}

TEST(DataIndex, ReaderIgnoresBytesBehindLengthAndCutsLongLength) {
  testutil::Bytes b = Concat({Image().i32(1), EntryImage("ab", "g", "s", 5)});
  // Four count bytes, one length byte and the two letters put the first unused topic byte at
  // offset 7.
  b[4 + 1 + 2] = 'Z';                       // garbage behind "ab"
  b[4 + 256] = 0xFF;                        // group length byte 255: all 255 bytes taken
  TMemoryStream m(b);
  TDataIndex idx;
  ASSERT_TRUE(idx.LoadFromStream(m));
  ASSERT_EQ(idx.Count(), 1);
  EXPECT_EQ(idx.Get(0)->Topic, "ab");
  EXPECT_EQ(idx.Get(0)->Group.size(), 255u);
  EXPECT_EQ(idx.Get(0)->Tag, 5);
}

TEST(DataIndex, DamagedStreamKeepsEntriesReadBefore) {
  TDataIndex idx;
  ASSERT_TRUE(idx.Add(E("old", "old", "old")));
  // Count 3 but only one whole entry and part of the second.
  testutil::Bytes b = Concat({Image().i32(3), EntryImage("a", "b", "c", -1), EntryImage("d", "e", "f", -1)});
  // Ten bytes less takes the tag and the last six bytes of the third name, so the second entry is
  // incomplete and is not added.
  b.resize(b.size() - 10);
  TMemoryStream m(b);
  EXPECT_FALSE(idx.LoadFromStream(m));
  // The old entry plus the one read whole.
  ASSERT_EQ(idx.Count(), 2);
  EXPECT_EQ(idx.Get(1)->SubGroup, "c");

  // A huge count with no bytes behind it fails at once and allocates nothing big.
  TMemoryStream huge(Image().i32(0x7FFFFFFF).bytes());
  TDataIndex other;
  EXPECT_FALSE(other.LoadFromStream(huge));
  EXPECT_EQ(other.Count(), 0);

  TMemoryStream shortCount(testutil::Bytes{1, 0});
  EXPECT_FALSE(other.LoadFromStream(shortCount));
  EXPECT_FALSE(other.LoadFromStream(static_cast<TStream*>(nullptr)));

  // A negative count reads no entry.
  TMemoryStream negative(Image().i32(-5).bytes());
  EXPECT_TRUE(other.LoadFromStream(negative));
  EXPECT_EQ(other.Count(), 0);
}

using testutil::TFullStream;

TEST(DataIndex, WriteFailureAnswersFalse) {
  TDataIndex idx;
  ASSERT_TRUE(idx.Add(E("a", "b", "c")));
  // Count and entry need 4 + 772 bytes, far beyond 100.
  TFullStream full(100);
  EXPECT_FALSE(idx.SaveToStream(full));
}

}  // namespace
