/*
 * Runs tables of input and expected output through four text helpers: taking a token, removing a
 * bracketed part, finding a whole word and dropping a leading article. ExtractToken changes its
 * argument, returning the text before the delimiter and leaving the rest in the variable, so
 * repeated calls can walk through a list; the others only return an answer. Cyrillic input is
 * converted to cp1251 first, one byte per letter.
 */
#include "texthelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "cp1251.h"

namespace {

// `rest` is what the text variable must hold after the call.
struct TokenCase {
  const char* delimiter;
  const char* text;
  const char* token;
  const char* rest;
};

TEST(ExtractToken, Table) {
  // If the delimiter is empty or does not occur, the whole text is the token and nothing is left.
  const TokenCase cases[] = {
      {"*", "Verbs*irregular", "Verbs", "irregular"},
      {"*", "Verbs", "Verbs", ""},
      {"*", "*x", "", "x"},
      {"*", "a*b*c", "a", "b*c"},
      {"||", "t->g->s||word", "t->g->s", "word"},
      {"", "whole*text", "whole*text", ""},
      {"*", "", "", ""},
      {"*", "tail*", "tail", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ExtractToken(c.delimiter, text), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(ExtractToken, CyrillicAndLongText) {
  std::string text = cp1251::FromUtf8("Глаголы*неправильные");
  EXPECT_EQ(cp1251::ToUtf8(ExtractToken("*", text)), "Глаголы");
  EXPECT_EQ(cp1251::ToUtf8(text), "неправильные");

  // A short string parameter holds 255 bytes: a delimiter beyond them is not seen.
  std::string longText = std::string(300, 'a');
  // This is byte 281, out of reach. The rest comes back empty, so the bytes after the 255th are
  // lost and not kept for a next call.
  longText[280] = '*';
  EXPECT_EQ(ExtractToken("*", longText), std::string(255, 'a'));
  EXPECT_EQ(longText, "");
}

TEST(StripParens, Table) {
  // When a pair is found, it is removed and the result trimmed at both ends only: "  a (b) c  "
  // keeps both inner spaces as "a  c".
  const std::pair<const char*, const char*> cases[] = {
      {"book (n)", "book"},
      {"(to) go", "go"},
      {"  a (b) c  ", "a  c"},
      {"x) y (z", "x) y (z"},        // ")" before "(": unchanged, untrimmed
      {" only ( open ", " only ( open "},
      {" only ) close ", " only ) close "},
      {"(a)(b)", "(b)"},              // the first pair only
      {"a (b (c) d) e", "a  d) e"},   // first "(" to first ")"
      {"()", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripParens(in), out) << in;
}

TEST(IsWholeWord, Table) {
  // Both neighbours of an occurrence must be a separator or an edge of the text. One failure does
  // not end the search: in "CATS AND CAT." the first CAT has an S behind it, and the second one
  // matches.
  const std::pair<const char*, bool> cases[] = {
      {"CAT", true},
      {"CAT!", true},
      {"THE CAT", true},
      {"THE CAT, IS", true},
      {"\"CAT\"", true},
      {"A;CAT:B", true},
      {"CAT?", true},
      {"CATS", false},
      {"THE CATS", false},
      {"SCAT", false},
      {"THE CATHEDRAL CAT", true},   // a later occurrence stands alone
      {"CATS AND CAT.", true},
      {"CATS AND BCAT", false},
      {"DOG", false},                // absent
      {"", false},
      {"THE\tCAT", false},           // TAB is no separator
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsWholeWord(text, "CAT"), expected) << text;
}

TEST(IsWholeWord, EdgesOfTheText) {
  EXPECT_FALSE(IsWholeWord("CAT", ""));
  EXPECT_FALSE(IsWholeWord("", ""));
  // The end of a full 255-byte text counts as a separator.
  std::string full = std::string(251, 'x') + " CAT";
  ASSERT_EQ(full.size(), 255u);
  EXPECT_TRUE(IsWholeWord(full, "CAT"));
  // Also 255 bytes, but with an x right before CAT, so the end of the text alone is not enough.
  EXPECT_FALSE(IsWholeWord(std::string(252, 'x') + "CAT", "CAT"));
  // Overlapping occurrences are each tried.
  EXPECT_TRUE(IsWholeWord("AAA AA", "AA"));
  std::string cyr = cp1251::FromUtf8("ЭТО КОТ!");
  EXPECT_TRUE(IsWholeWord(cyr, cp1251::FromUtf8("КОТ")));
  // The letter after КО has a byte value above 127 and must not pass for a separator.
  EXPECT_FALSE(IsWholeWord(cyr, cp1251::FromUtf8("КО")));
}

TEST(StripArticle, Table) {
  // "be " goes first and "a " after it, each at most once and in lower case only: "be a man" gives
  // "man", but "a be x" keeps its "be". A word must follow, so a lone "a" or "be" stays.
  const std::pair<const char*, const char*> cases[] = {
      {"be able", "able"},
      {"a book", "book"},
      {"be a man", "man"},
      {"  be  able ", "able"},
      {"Be able", "Be able"},
      {"an apple", "an apple"},
      {"  an apple  ", "an apple"},
      {"a", "a"},
      {"be", "be"},
      {"beach", "beach"},
      {"a be x", "be x"},   // the article comes after "be", not before
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripArticle(in), out) << in;
}

}  // namespace
