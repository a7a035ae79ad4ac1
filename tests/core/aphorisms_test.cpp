// "Aphorizm.dat": one aphorism per non-blank line, split at the first TAB.
#include "aphorisms.h"

#include <gtest/gtest.h>

#include "cp1251.h"
#include "testutil.h"

namespace {

using testutil::TempDir;

struct Expected {
  const char* text;
  const char* second;
};

void ExpectList(const TAphorizmsList& list, std::initializer_list<Expected> expected) {
  ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
  int32_t i = 0;
  for (const Expected& e : expected) {
    EXPECT_EQ(cp1251::ToUtf8(list.Get(i)->Text), e.text) << "item " << i;
    EXPECT_EQ(cp1251::ToUtf8(list.Get(i)->Second), e.second) << "item " << i;
    ++i;
  }
}

}  // namespace

TEST(TAphorizmsList, LinesAndTabs) {
  TempDir dir;
  // cp1251 bytes, LF and CR LF line ends mixed, no end on the last line.
  const std::string utf8 =
      "Повторение - мать учения.\tПословица\r\n"
      "\n"
      "   \t  \r\n"
      "\t\n"
      "text\t\n"
      "a\tb\tc\n"
      "  Слово \t сказано  \n"
      "Без подписи\r\n"
      "last line";
  testutil::WriteFile(dir / "Aphorizm.dat", cp1251::FromUtf8(utf8));
  TAphorizmsList list;
  ASSERT_TRUE(list.LoadFromFile(dir / "Aphorizm.dat"));
  ExpectList(list, {{"Повторение - мать учения.", "Пословица"},
                    {"text", ""},         // the trailing TAB trims away
                    {"a", "b\tc"},        // everything after the first TAB
                    {"Слово ", " сказано"},  // blanks beside the TAB stay
                    {"Без подписи", ""},
                    {"last line", ""}});
}

TEST(TAphorizmsList, AppendsAndKeepsWhatItHasOnFailure) {
  TempDir dir;
  testutil::WriteFile(dir / "a.dat", "one\ttwo\n");
  TAphorizmsList list;
  ASSERT_TRUE(list.LoadFromFile(dir / "a.dat"));
  ASSERT_TRUE(list.LoadFromFile(dir / "a.dat"));  // not cleared first
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.LoadFromFile(dir / "missing.dat"));
  std::filesystem::create_directory(dir / "folder.dat");
  EXPECT_FALSE(list.LoadFromFile(dir / "folder.dat"));
  ExpectList(list, {{"one", "two"}, {"one", "two"}});
}

TEST(TAphorizmsList, EmptyAndLongFiles) {
  TempDir dir;
  testutil::WriteFile(dir / "empty.dat", "");
  testutil::WriteFile(dir / "blank.dat", "\r\n\r\n \t \r\n");
  TAphorizmsList list;
  EXPECT_TRUE(list.LoadFromFile(dir / "empty.dat"));
  EXPECT_TRUE(list.LoadFromFile(dir / "blank.dat"));
  EXPECT_EQ(list.Count(), 0);
  // A line far longer than any read buffer, then a short one.
  const std::string longLine(100000, 'x');
  testutil::WriteFile(dir / "long.dat", longLine + "\t" + longLine + "\r\nshort");
  ASSERT_TRUE(list.LoadFromFile(dir / "long.dat"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0)->Text, longLine);
  EXPECT_EQ(list.Get(0)->Second, longLine);
  EXPECT_EQ(list.Get(1)->Text, "short");
}
