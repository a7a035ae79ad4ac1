/*
 * Pins the exact RTF text that TBufferToRtf produces, from a whole file down to a single converted
 * line. The expected strings come from small builders that wrap a body in the paragraph codes for
 * one language and one role, so a table row shows only what differs. Whole-file tests go through
 * Written, which converts into a temporary folder and reads the bytes back, while the markup table
 * sets the word on SampleDecoder and calls ConvertLine directly. The later tests go below that to
 * word substitution and tag positions, then to failing and overwritten files.
 */
#include "samplertf.h"

#include <gtest/gtest.h>

#include <string>

#include "cp1251.h"
#include "testutil.h"

namespace {

// The fixed lines of every file, written out by hand.
const std::string kHead =
    R"({\rtf1\ansi\ansicpg1251\deff0\deflang1049{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;})"
    R"({\f1\froman\fprq2\fcharset204{\*\fname Times New Roman;}Times New Roman Cyr;})"
    R"({\f2\fnil\fcharset204{\*\fname Times New Roman;}Times New Roman Cyr;}})"
    "\r\n"
    R"({\colortbl ;\red0\green0\blue128;\red255\green0\blue0;\red0\green0\blue0;})"
    "\r\n"
    R"(\viewkind4\uc1\pard\keepn\nowidctlpar\lang1033\f0\fs24)"
    "\r\n";
const std::string kTail = "}\r\n";
// The same bytes as EngSample(""): the separator between lines is an empty English sample
// paragraph.
const std::string kSeparator = "\\pard\\nowidctlpar\\cf1\\i \\par\r\n";

std::string EngSample(const std::string& body) { return "\\pard\\nowidctlpar\\cf1\\i " + body + "\\par\r\n"; }
std::string RusSample(const std::string& body) {
  return "\\pard\\nowidctlpar\\cf1\\lang1049\\f1\\i " + body + "\\par\r\n";
}
std::string EngExpl(const std::string& body) { return "\\pard\\keepn\\nowidctlpar\\cf3\\i0 " + body + "\\par\r\n"; }
// Unlike RusSample, this form goes back to language 1033 and font f0 before \par, and the space in
// front of \lang1033 is part of the expected bytes.
std::string RusExpl(const std::string& body) {
  return "\\pard\\nowidctlpar\\cf3\\lang1049\\f1 " + body + " \\lang1033\\f0\\par\r\n";
}
// Colour 2 is the red entry of the table in kHead. The last space in kOn and kOff ends the control
// word and is not text, so "%go% home" gives two spaces after \b0: the delimiter and the one
// before "home".
const std::string kOn = "\\cf2\\ulnone\\b ";
const std::string kOff = "\\cf1\\ulnone\\b0 ";

std::string Utf(std::string_view s) { return cp1251::FromUtf8(s); }

// Uses EXPECT_TRUE because gtest's fatal assertions need a function that returns void; a failed
// conversion is therefore reported and the read is still tried.
std::string Written(TBufferToRtf& c, std::string_view word, const std::string& text) {
  testutil::TempDir dir;
  const auto file = dir / "sample.rtf";
  EXPECT_TRUE(c.Convert(word, text.c_str(), file));
  const auto bytes = testutil::ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(SampleRtf, WorkedExampleByteForByte) {
  TBufferToRtf c;
  // The paragraph is spelled out instead of built with EngSample, so this case also holds if a
  // builder is wrong. The word "~~~" takes the place of "go" between the percent marks.
  const std::string expected =
      kHead + "\\pard\\nowidctlpar\\cf1\\i I \\cf2\\ulnone\\b ~~~\\cf1\\ulnone\\b0  home\\par\r\n" + "\r\n" + kTail;
  EXPECT_EQ(Written(c, "~~~", "\t/eng/I %go% home"), expected);
  // Without a word the marked text stays.
  EXPECT_EQ(Written(c, "", "\t/eng/I %go% home"), kHead + EngSample("I " + kOn + "go" + kOff + " home") + "\r\n" + kTail);
}

TEST(SampleRtf, EmptyTexts) {
  TBufferToRtf c;
  EXPECT_EQ(Written(c, "", ""), kHead + kTail);
  // An empty Sample field as the callers pass it: header, colours, start and the closing line only.
  EXPECT_EQ(Written(c, "", "\t"), kHead + kTail);
  // Empty lines give neither a paragraph nor a separator, so two CR LF pairs add nothing.
  EXPECT_EQ(Written(c, "", "\r\n\r\n"), kHead + kTail);
}

TEST(SampleRtf, LinesAndSeparators) {
  TBufferToRtf c;
  struct Case {
    const char* name;
    std::string text;
    std::string body;
  };
  // A converted line is followed by "\r\n", and the separator comes after it when a CR LF ended
  // the line, even with no text behind. The empty line in "A, empty, B" adds no second separator.
  const Case cases[] = {
      {"two lines", "\tA\r\n\tB", EngSample("A") + "\r\n" + kSeparator + EngSample("B") + "\r\n"},
      {"trailing CR LF", "\tA\r\n", EngSample("A") + "\r\n" + kSeparator},
      {"empty line skipped", "\tA\r\n\r\n\tB",
       EngSample("A") + "\r\n" + kSeparator + EngSample("B") + "\r\n"},
      {"lone LF does not split", "\tA\nB", EngSample("A\nB") + "\r\n"},
      {"lone CR does not split", "\tA\rB", EngSample("A\rB") + "\r\n"},
      {"explanation and samples", "Meaning\tone|two",
       EngExpl("Meaning") + EngSample("one") + EngSample("two") + "\r\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(Written(c, "", k.text), kHead + k.body + kTail) << k.name;
}

TEST(SampleRtf, MarkupTable) {
  TBufferToRtf c;
  struct Case {
    const char* name;
    std::string word;
    std::string line;
    std::string rtf;
  };
  // A TAB parts the explanation from the samples, and "|" parts one sample from the next. Within a
  // part the first /eng/ and the first /rus/ open sections, in any letter case, and the sections
  // come out in the order written; a repeated tag is plain text. Percent marks switch red on and
  // off in samples only. With a word set, the marked text is replaced, so "I %go home" with W
  // loses everything after the mark and ends as "I " plus a red W.
  const Case cases[] = {
      {"untagged sample is English", "", "\tplain text", EngSample("plain text")},
      {"line without TAB is an explanation", "", "  just this  ", EngExpl("just this")},
      {"rus before eng", "", Utf("/rus/привет /eng/hello"), RusExpl(Utf("привет")) + EngExpl("hello")},
      {"text before the first tag dropped", "", "junk /eng/kept", EngExpl("kept")},
      {"second eng is text", "", "/eng/a /eng/b", EngExpl("a /eng/b")},
      {"upper-case tag", "", "\t/ENG/Go", EngSample("Go")},
      {"upper-case Russian tag", "", Utf("\t/RuS/Идти"), RusSample(Utf("Идти"))},
      {"empty explanation section gives nothing", "", "/eng/  /rus/x", RusExpl("x")},
      {"overlapping tags", "", "/eng/rus/x", RusExpl("x")},
      {"two samples, two sections", "", Utf("\t/eng/go /rus/идти|/eng/went"),
       EngSample("go") + RusSample(Utf("идти")) + EngSample("went")},
      {"a||b gives an empty middle paragraph", "", "\ta||b", EngSample("a") + EngSample("") + EngSample("b")},
      {"trailing bar adds nothing", "", "\ta|", EngSample("a")},
      {"lone bar is one empty sample", "", "\t|", EngSample("")},
      {"empty tagged sample still a paragraph", "", "\t/eng/", EngSample("")},
      {"pairs with a word", "W", "\t%a% b %c%", EngSample(kOn + "W" + kOff + " b " + kOn + "W" + kOff)},
      {"odd % with a word replaces the rest", "W", "\tI %go home", EngSample("I " + kOn + "W" + kOff)},
      {"odd % without a word", "", "\ta %b", EngSample("a " + kOn + "b")},
      {"third % turns red again", "", "\t%a%b%c", EngSample(kOn + "a" + kOff + "b" + kOn + "c")},
      {"printf marks in a sample", "", "\t100%s %d%n", EngSample("100" + kOn + "s " + kOff + "d" + kOn + "n")},
      {"printf marks in an explanation", "", "50%s %d", EngExpl("50%s %d")},
      {"backslash and braces escaped", "", "C:\\path {x}\tsee }{\\",
       EngExpl("C:\\\\path \\{x\\}") + EngSample("see \\}\\{\\\\")},
      {"escaped word", "{\\}", "\t%x%", EngSample(kOn + "\\{\\\\\\}" + kOff)},
      {"Cyrillic kept as cp1251", "", Utf("Значение\t/eng/дом"), EngExpl(Utf("Значение")) + EngSample(Utf("дом"))},
  };
  for (const Case& k : cases) {
    // Set for each case, the empty word included, because all cases share one converter and the
    // previous word would otherwise still be in force.
    c.SampleDecoder->SetWord(k.word);
    EXPECT_EQ(c.ConvertLine(k.line), k.rtf) << k.name;
  }
}

TEST(SampleRtf, SubstituteWord) {
  TSampleDecoder d;
  EXPECT_EQ(d.SubstituteWord("a %b% c"), "a %b% c");
  d.SetWord("~~~");
  // The percent marks stay and only the text between them changes. An unpaired mark takes the rest
  // of the text and gets a closing mark, so "a %b" becomes "a %~~~%".
  EXPECT_EQ(d.SubstituteWord("a %b% c %d% e"), "a %~~~% c %~~~% e");
  EXPECT_EQ(d.SubstituteWord("a %b"), "a %~~~%");
  EXPECT_EQ(d.SubstituteWord("%%"), "%~~~%");
  EXPECT_EQ(d.SubstituteWord("none"), "none");
  // The word is cut to 255 bytes, the most a short string can hold.
  d.SetWord(std::string(300, 'w'));
  EXPECT_EQ(d.Word.size(), 255u);
}

TEST(SampleRtf, TagList) {
  TDataBufferIndexes t;
  EXPECT_TRUE(t.AddIndex(9, 1));
  EXPECT_TRUE(t.AddIndex(3, 0));
  // A position can be listed once: the second 9 is refused although its tag index differs. Entries
  // are kept sorted by position, so 3 comes before the 9 added earlier.
  EXPECT_FALSE(t.AddIndex(9, 0));
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Get(0)->Position, 3);
  EXPECT_EQ(t.Get(1)->Position, 9);
  EXPECT_EQ(t.Get(1)->TagIndex, 1);

  TExplanationDecoder d;
  // Positions count from 1: "x" is 1, the space 2 and the slash of /RUS/ 3. The second /eng/ is
  // not listed, which leaves two tags.
  d.FindTags("x /RUS/ y /eng/ z /eng/");
  ASSERT_EQ(d.Tags.Count(), 2);
  EXPECT_EQ(d.Tags.Get(0)->Position, 3);
  EXPECT_EQ(d.Tags.Get(0)->TagIndex, 1);
  EXPECT_EQ(d.Tags.Get(1)->Position, 11);
  // A new search starts from an empty list, so the tags of the previous text are gone.
  d.FindTags("no tags");
  EXPECT_EQ(d.Tags.Count(), 0);
}

TEST(SampleRtf, FileFailuresAnswerFalse) {
  TBufferToRtf c;
  testutil::TempDir dir;
  EXPECT_FALSE(c.Convert("", "\tx", dir / "missing" / "sample.rtf"));
  // A null text fails before the file is created, as the next check shows.
  EXPECT_FALSE(c.Convert("", nullptr, dir / "sample.rtf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "sample.rtf"));
  EXPECT_FALSE(c.Convert("", "\tx", std::filesystem::path()));
  // A device that takes the open but refuses every write.
  if (std::filesystem::exists("/dev/full")) {
    // The open succeeds here, so false can only come from checking the writes themselves. The
    // device exists on Linux only, hence the test for it.
    EXPECT_FALSE(c.Convert("", "\tx", "/dev/full"));
  }
}

TEST(SampleRtf, ReplacesAnOlderLongerFile) {
  TBufferToRtf c;
  testutil::TempDir dir;
  const auto file = dir / "sample.rtf";
  // Longer than the new content, so old bytes would show behind the closing brace if the file were
  // not truncated.
  testutil::WriteFile(file, std::string(5000, 'x'));
  ASSERT_TRUE(c.Convert("", "", file));
  const auto bytes = testutil::ReadFile(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kHead + kTail);
}
