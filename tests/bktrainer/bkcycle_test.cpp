/*
 * Pins down which record numbers TBKCycle hands out, with a lambda in place of the random source,
 * and what SoundKeyOf strips from a text.
 */
#include "bkcycle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BKCycle, OrderModeFollowsTheRecordsCyclically) {
  TBKCycle c([](int32_t) { return 0; });
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(c.Next(3, false));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1}));
  TBKCycle one([](int32_t) { return 0; });
  EXPECT_EQ(one.Next(1, false), 0);
  EXPECT_EQ(one.Next(1, false), 0);
  EXPECT_EQ(one.Next(0, false), -1);
}

TEST(BKCycle, ARecordListThatShrankStartsAgainFromTheFirst) {
  TBKCycle c([](int32_t) { return 0; });
  c.Next(5, false);
  c.Next(5, false);
  c.Next(5, false);
  // The calls above used 0, 1 and 2, so the next number, 3, lies outside a list of 2.
  EXPECT_EQ(c.Next(2, false), 0);
}

TEST(BKCycle, RandomModeDrawsFromEveryRecord) {
  std::vector<int32_t> ranges;
  int32_t answer = 0;
  TBKCycle c([&](int32_t range) {
    ranges.push_back(range);
    return answer;
  });
  answer = 2;
  EXPECT_EQ(c.Next(3, true), 2);  // the last record can be drawn
  answer = 0;
  EXPECT_EQ(c.Next(1, true), 0);
  EXPECT_EQ(c.Next(0, true), -1);  // an empty list asks for nothing
  // The empty list left no entry here, and each other call passed its record count as the range.
  EXPECT_EQ(ranges, (std::vector<int32_t>{3, 1}));
}

TEST(BKCycle, SoundKeyTable) {
  struct Case { const char* source; const char* key; };
  // Case and position count: "Be able" and "abe x" stay whole, while "be  x " also loses its extra
  // spaces.
  const Case cases[] = {
      {"be able", "able"}, {"be  x ", "x"}, {"Be able", "Be able"}, {"abe x", "abe x"},
      {"", ""},            {"be ", ""},     {"go", "go"},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundKeyOf(c.source), c.key) << c.source;
}
