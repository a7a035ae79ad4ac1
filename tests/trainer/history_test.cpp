/*
 * Checks that THistoryList appends every text it is given, with repeats, blanks and empty strings,
 * and stores its own copy of at most 255 bytes.
 */
#include "searchhistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp1251.h"

namespace {

std::vector<std::string> Texts(const THistoryList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i)->Text.str());
  return out;
}

TEST(HistoryList, KeepsEveryTextInTheOrderSearched) {
  THistoryList list;
  const std::string word = cp1251::FromUtf8("слово");
  list.Add(word);
  list.Add(word);
  list.Add(" ");
  list.Add("");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{word, word, " ", ""}));
}

TEST(HistoryList, StoresACopyCutTo255Bytes) {
  THistoryList list;
  std::string text(300, 'x');
  // Index 254 is the 255th byte, the last one kept, so the marker shows that the cut falls exactly
  // there.
  text[254] = 'y';
  list.Add(text);
  text.assign("changed");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->Text.size(), 255u);
  EXPECT_EQ(list.Get(0)->Text[254], 'y');
  list.Add(std::string(255, 'z'));
  EXPECT_EQ(list.Get(1)->Text.str(), std::string(255, 'z'));
}

}  // namespace
