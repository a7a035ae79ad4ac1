/*
 * Feeds word and file name lists to TSRCFileList as text, as files and as single entries, then
 * compares the stored pairs in list order. All three ways add to the same sorted list, where the
 * first entry for a key stays and later ones are dropped. Loading appends, so a test that needs a
 * clean start makes its own list.
 */
#include "srcfilelist.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testutil.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the pairs in list order, so comparing the result checks the sorting as well as the
// contents.
Pairs Entries(const TSRCFileList& list) {
  Pairs out;
  for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Item(i)->Word, list.Item(i)->FileName);
  return out;
}

// The expected pairs stand in sorted order, which may differ from the order of the lines in the
// text.
struct ParseCase {
  const char* name;
  std::string text;
  Pairs expected;
};

}  // namespace

TEST(SRCFileListTest, ParsesLinesByTheListRules) {
  // Longer than the 255 bytes a file part may hold, to show that the text is cut and the entry
  // kept.
  const std::string longFile(300, 'f');
  const std::vector<ParseCase> cases = {
      {"plain entries sorted by word", "dog\tdog.wav\r\ncat\tsub\\cat.wav\r\n",
       {{"cat", "sub\\cat.wav"}, {"dog", "dog.wav"}}},
      {"line without a TAB", "apple.wav\r\ncat\tc.wav\r\n", {{"cat", "c.wav"}}},
      {"leading TAB", "\tapple.wav\r\ncat\tc.wav\r\n", {{"cat", "c.wav"}}},
      {"blank and empty lines", "\r\n   \r\n\t \r\ncat\tc.wav\r\n\r\n", {{"cat", "c.wav"}}},
      {"blank word before the TAB", "   \tapple.wav\r\n", {}},
      {"parts trimmed", "  cat  \t  c.wav \t \r\n", {{"cat", "c.wav"}}},
      {"later TABs stay in the file part", "cat\ta\tb.wav\r\n", {{"cat", "a\tb.wav"}}},
      {"same key in any case and blanks: first wins", " Apple \tfirst.wav\r\nAPPLE\tsecond.wav\r\napple\tthird.wav\r\n",
       {{"Apple", "first.wav"}}},
      {"Cyrillic keys by the ANSI table", "\xF1\xEE\xE1\xE0\xEA\xE0\ta.wav\r\n\xD1\xCE\xC1\xC0\xCA\xC0\tb.wav\r\n",
       {{"\xF1\xEE\xE1\xE0\xEA\xE0", "a.wav"}}},
      {"LF and CR line ends, no last line end", "b\tb.wav\nc\tc.wav\ra\ta.wav",
       {{"a", "a.wav"}, {"b", "b.wav"}, {"c", "c.wav"}}},
      {"word without a file part", "cat\t\r\n", {{"cat", ""}}},
      {"file part cut to 255 bytes", "cat\t" + longFile + "\r\n", {{"cat", std::string(255, 'f')}}},
      {"word cut to 255 bytes", std::string(300, 'w') + "\tw.wav\r\n", {{std::string(255, 'w'), "w.wav"}}},
  };
  for (const auto& c : cases) {
    // A fresh list for each case, because LoadFromText keeps what the list already holds.
    TSRCFileList list;
    list.LoadFromText(c.text);
    EXPECT_EQ(Entries(list), c.expected) << c.name;
  }
}

TEST(SRCFileListTest, AppendsToWhatIsThereAndKeepsTheFirstKey) {
  TSRCFileList list;
  EXPECT_TRUE(list.AddEntry("cat", "old.wav"));
  // The key is compared trimmed and without regard to case, so " CAT" meets "cat" and is refused,
  // and "old.wav" stays.
  EXPECT_FALSE(list.AddEntry(" CAT", "new.wav"));
  list.LoadFromText("Cat\tnewer.wav\r\nant\tant.wav\r\n");
  EXPECT_EQ(Entries(list), (Pairs{{"ant", "ant.wav"}, {"cat", "old.wav"}}));
}

TEST(SRCFileListTest, LoadFromFileReadsRawBytesAndFailsCleanly) {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "list.lst", std::string_view("\xEA\xEE\xF2\tcat.wav\r\ndog\tdog.wav"));
  TSRCFileList list;
  ASSERT_TRUE(list.LoadFromFile(dir / "list.lst"));
  // The Cyrillic word sorts after "dog" because its first byte, 0xEA, is above 'd', 0x64.
  EXPECT_EQ(Entries(list), (Pairs{{"dog", "dog.wav"}, {"\xEA\xEE\xF2", "cat.wav"}}));

  EXPECT_FALSE(list.LoadFromFile(dir / "missing.lst"));
  // A folder in place of a file has to give false as well.
  EXPECT_FALSE(list.LoadFromFile(dir.path()));
  EXPECT_EQ(list.Count(), 2);  // a failed load keeps what was there

  testutil::WriteFile(dir / "empty.lst", std::string_view(""));
  TSRCFileList empty;
  // An empty file is a successful load of nothing, unlike a missing one.
  EXPECT_TRUE(empty.LoadFromFile(dir / "empty.lst"));
  EXPECT_EQ(empty.Count(), 0);
}
