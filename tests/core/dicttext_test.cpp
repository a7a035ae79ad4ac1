// The dictionary text file: line classification, the import's results, the
// export's bytes, and export followed by import.
#include "dicttext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp1251.h"
#include "dicttestutil.h"
#include "testutil.h"

namespace {

std::string U(std::string_view utf8) { return cp1251::FromUtf8(utf8); }
// Thirty characters, a "1" and 29 zeros: the status a word gets when its line has no status field
// or an empty one.
const std::string kDefaultStatus = "1" + std::string(29, '0');

std::string Dump(const TDictTopicsList& d) { return testutil::DumpDict(d, false); }

std::string ReadText(const std::string& name) {
  testutil::Bytes b = testutil::ReadFile(std::string(TEST_DATA_DIR) + "/" + name);
  return std::string(b.begin(), b.end());
}

// Feeds bytes straight to the reader, so a test can write its input as a literal and needs no file
// on disk.
int32_t ImportBytes(TDictTopicsList& d, std::string bytes) {
  TDictTextReader reader(std::move(bytes));
  return d.ImportFromReader(reader);
}

// Continues behind the inserted text, so a replacement that contains the searched text is not
// replaced again. The searched text must not be empty: it would be found at every position and the
// loop would not end.
std::string Replace(std::string s, std::string_view from, std::string_view to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

using testutil::MakeWord;
constexpr auto Word = MakeWord;

// The tree the export fixture holds.
void BuildExportTree(TDictTopicsList& d) {
  TDictNode* g = d.AddNode(U("Т*скрыто"))->Groups()->AddNode(U("Глаголы"));
  TLessonDataList* words = g->SubGroups()->AddNode(U("Движение"))->Words();
  // The sample holds a line feed and a TAB, the characters that end a line and separate fields in
  // the file. The expected bytes therefore also fix what the export makes of them inside a text.
  words->AddWord(Word(U("идти"), "go", "g@U", U("/eng/I go.\nWe go./rus/Я\tиду."), kDefaultStatus));
  // Key, sample and status are empty, which covers empty fields at the start and at the end of a
  // word line.
  words->AddWord(Word("", "run", "rVn", "", ""));
  // A subgroup without words and, below, a group without subgroups must be exported as well.
  g->SubGroups()->AddNode(U("Пусто"));
  d.AddNode("Nouns")->Groups()->AddNode("Animals");
}

// The dump indents by level: a topic has no blank, a group one, a subgroup two and a word three.
// The brackets hold key, translation, transcription, sample and status.
const char* kImportTree =
    "Животные*скрытый текст\n"
    " Домашние\n"
    "  Кошки\n"
    "   5[кошка|cat|k\"{t|/eng/The cat sleeps./rus/Кошка спит.|10101]\n"
    "   5[котёнок|kitten|\"kItn\"||100000000000000000000000000000]\n"
    "   5[кот|tomcat|||100000000000000000000000000000]\n"
    " Дикие\n"
    "  Волки\n"
    "   5[волк|wolf|wUlf|sample|012345678901234567890123456789]\n"
    "A\n"
    " Я\n"
    "  S\n"
    "   5[|empty native|||0]\n";

}  // namespace

TEST(DictTextLine, NormalizeSpacesAndUnquoteTranscription) {
  struct Case {
    std::string in, out;
  } spaces[] = {
      {"", ""},
      {"   ", ""},
      {"  a  b   c  ", "a b c"},
      {" \ta \t b", "\ta \t b"},  // TABs stay, blanks around them shrink
      {std::string(300, 'x') + "  " + std::string(5, ' ') + "y", std::string(300, 'x') + " y"},
  };
  // Runs of blanks shrink to one and those at the ends go, but a TAB is left alone. The text of
  // 300 letters shows that nothing is cut here; the limit of 255 belongs to ParseLine.
  for (auto& c : spaces) {
    std::string s = c.in;
    NormalizeSpaces(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
  // Outer blanks and the enclosing quotes go, then doubled quotes inside become one: "\"k\"\"{t\""
  // gives k"{t. A quote at one end goes even without its partner, and a run of four inside shrinks
  // to a single one.
  struct {
    const char* in;
    const char* out;
  } quotes[] = {
      {"\"k{t\"", "k{t"}, {" \"k\"\"{t\" ", "k\"{t"}, {"\"\"\"a\"\"\"", "\"a\""}, {"a\"", "a"},
      {"\"", ""},         {"plain", "plain"},           {"a\"\"\"\"b", "a\"b"},
  };
  for (auto& c : quotes) EXPECT_EQ(UnquoteTranscription(c.in), c.out) << c.in;
}

TEST(DictTextLine, ParseLineClassifiesOneLine) {
  // The number of leading TABs gives the level: none is a topic, one a group, two a subgroup;
  // blanks around them do not count. Comment lines are skipped until another line comes, and the
  // comment mark works only at the very start of a line. The language keywords must be in upper
  // case, otherwise the line is a topic. A line with text before its TAB does not count.
  struct Case {
    std::string text;
    bool counts;
    int32_t kind;
    std::string name;
  } cases[] = {
      {"\\\\ comment\r\n\\\\ another\r\nTopic", true, lkTopic, "Topic"},
      {"A", true, lkTopic, "A"},
      {U("\tЯ"), true, lkGroup, U("Я")},
      {"  \t  Group  name ", true, lkGroup, "Group name"},
      {"\t\\\\not a comment", true, lkGroup, "\\\\not a comment"},
      {"\t\tSub", true, lkSubGroup, "Sub"},
      {"@NATIVLANGUAGE  Deutsch  ", true, lkNativeLanguage, "Deutsch"},
      {"@FORIGINLANGUAGE\tLatin", true, lkForeignLanguage, "Latin"},
      {"@nativlanguage x", true, lkTopic, "@nativlanguage x"},
      {"x\ty", false, lkTopic, ""},
      {" \t \t ", false, lkTopic, ""},
      {"", false, lkTopic, ""},
      {std::string(300, 'n'), true, lkTopic, std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    TDictTextReader reader(c.text);
    TDictTopicsList d;
    // The outputs start with wrong values because ParseLine must set them for every line, also for
    // one that does not count: kind becomes lkTopic, the name is emptied and the word is cleared.
    std::string name = "stale";
    int32_t kind = -7;
    TLessonData word = Word("stale", "", "", "", "");
    EXPECT_EQ(d.ParseLine(reader, name, kind, word), c.counts) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(word.KeyWord, "") << c.text;
  }
}

TEST(DictTextLine, ParseLineReadsTheFieldsOfAWordLine) {
  // Three TABs start a word line and further TABs separate its fields. The status takes the rest
  // of the line, TABs included, and is cut to 30 characters: 20 ones, a TAB and 20 zeros keep 9 of
  // the zeros. A short status such as "0" is not filled up. The key is cut to 255, and the sample
  // has its blanks shrunk.
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // KeyWord, Translation, Transcription, Sample, Status
  } cases[] = {
      {"\t\t\tkey", {"key", "", "", "", kDefaultStatus}},
      {"\t\t\tk\tt\t\"tr\"\ts  s\t10101", {"k", "t", "tr", "s s", "10101"}},
      {"\t\t\tk\tt\tr\ts\t" + std::string(20, '1') + "\t" + std::string(20, '0'),
       {"k", "t", "r", "s", std::string(20, '1') + "\t" + std::string(9, '0')}},
      {"\t\t\t\tt\tr\ts\t0", {"", "t", "r", "s", "0"}},
      {"\t\t\tk\tt\tr\ts\t", {"k", "t", "r", "s", kDefaultStatus}},
      {"\t\t\t" + std::string(300, 'k') + "\tt", {std::string(255, 'k'), "t", "", "", kDefaultStatus}},
  };
  for (const Case& c : cases) {
    TDictTextReader reader(c.line);
    TDictTopicsList d;
    std::string name;
    int32_t kind = 0;
    TLessonData w;
    ASSERT_TRUE(d.ParseLine(reader, name, kind, w)) << c.line;
    EXPECT_EQ(kind, lkWord);
    EXPECT_EQ(w.Kind, dkWord);
    EXPECT_EQ(w.KeyWord, c.fields[0]) << c.line;
    EXPECT_EQ(w.Translation, c.fields[1]) << c.line;
    EXPECT_EQ(w.Transcription, c.fields[2]) << c.line;
    EXPECT_EQ(w.Sample, c.fields[3]) << c.line;
    EXPECT_EQ(w.Status, c.fields[4]) << c.line;
  }
}

TEST(DictTextImport, ReadsTheFixture) {
  TDictTopicsList d;
  // A value from before the import must not survive it.
  d.NativeLanguage = "old";
  ASSERT_EQ(d.ImportFromText(std::string(TEST_DATA_DIR) + "/dict_import.txt"), 0);
  EXPECT_EQ(Dump(d), U(kImportTree));
  // Both names differ from the defaults an import starts with, so they can only come from the
  // language lines of the file.
  EXPECT_EQ(d.NativeLanguage, U("Русский язык"));
  EXPECT_EQ(d.ForeignLanguage, "English");
}

TEST(DictTextImport, LineEndsDoNotMatter) {
  std::string crlf = ReadText("dict_import.txt");
  std::string lf = Replace(crlf, "\r\n", "\n");
  // Drops the last line feed, so the final word line is ended by the end of the input.
  std::string noFinal = lf.substr(0, lf.size() - 1);
  // A carriage return alone has to end a line too.
  std::string cr = Replace(crlf, "\r\n", "\r");
  for (const std::string& text : {crlf, lf, noFinal, cr}) {
    TDictTopicsList d;
    EXPECT_EQ(ImportBytes(d, text), 0);
    EXPECT_EQ(Dump(d), U(kImportTree));
  }
}

TEST(DictTextImport, ResultsAndLanguageNames) {
  {
    TDictTopicsList d;
    EXPECT_EQ(ImportBytes(d, "@NATIVLANGUAGE  N  \r\n@FORIGINLANGUAGE F"), 0);
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.NativeLanguage, "N");
    EXPECT_EQ(d.ForeignLanguage, "F");
    // A second import starts from the default names again and appends.
    EXPECT_EQ(ImportBytes(d, "T\r\n"), 0);
    EXPECT_EQ(d.NativeLanguage, U("Русский"));
    EXPECT_EQ(d.ForeignLanguage, U("Английский"));
    EXPECT_EQ(d.Count(), 1);
  }
  {
    TDictTopicsList d;
    // An import stops with -2 at the first line whose parent level is missing. The valid topic
    // behind the orphan is not added, hence the count of 0.
    EXPECT_EQ(ImportBytes(d, "\tOrphan group\r\nTopic\r\n"), -2);
    EXPECT_EQ(d.Count(), 0);
  }
  {
    TDictTopicsList d;
    EXPECT_EQ(ImportBytes(d, "T\r\n\t\tOrphan subgroup\r\n"), -2);
    // What was read before the faulty line stays in the dictionary; a failed import is not rolled
    // back.
    EXPECT_EQ(Dump(d), "T\n");
  }
  {
    TDictTopicsList d;
    EXPECT_EQ(ImportBytes(d, "T\r\n\tG\r\n\t\tS\r\n\t\t\tw\r\nU\r\n\tH\r\n\t\t\tOrphan word\r\nV\r\n"), -2);
    // A new topic or group closes the open subgroup. The word under H has no subgroup of its own
    // and must not land in S, which belongs to the group before. The word "w" shows the status
    // that is filled in.
    EXPECT_EQ(Dump(d), "T\n G\n  S\n   5[w||||" + kDefaultStatus + "]\nU\n H\n");
  }
  {
    TDictTopicsList d;
    EXPECT_EQ(d.ImportFromText("/nonexistent/folder/file.txt"), -1);
  }
  {
    // A read that fails (a folder opens but cannot be read) ends the import.
    testutil::TempDir dir;
    TDictTopicsList d;
    // Gives the same -1 as a missing file, not the 0 of an empty text.
    EXPECT_EQ(d.ImportFromText(dir.path()), -1);
  }
  {
    TDictTopicsList d;
    EXPECT_EQ(ImportBytes(d, ""), 0);
    EXPECT_EQ(d.Count(), 0);
  }
}

TEST(DictTextExport, WritesTheFixtureBytes) {
  testutil::TempDir dir;
  TDictTopicsList d;
  BuildExportTree(d);
  auto path = dir / "out.txt";
  ASSERT_TRUE(d.ExportToText(path));
  EXPECT_EQ(testutil::ReadFile(path), testutil::ReadFile(std::string(TEST_DATA_DIR) + "/dict_export.txt"));

  // Over an old file; and into a folder that does not exist.
  ASSERT_TRUE(TDictTopicsList().ExportToText(path));
  // An empty dictionary gives a file of zero bytes, which also proves that the earlier content was
  // cut off.
  EXPECT_TRUE(testutil::ReadFile(path).empty());
  EXPECT_FALSE(d.ExportToText(dir / "missing" / "out.txt"));
}

TEST(DictTextExport, ExportThenImportGivesTheSameTree) {
  testutil::TempDir dir;
  TDictTopicsList d;
  TLessonDataList* words = d.GetOrCreateSubgroup(U("A->Я->Подгруппа*скрыто"))->Words();
  // The empty key and a status that starts with "0" must both come back, not be taken for missing
  // fields and filled with defaults.
  words->AddWord(Word("", "no native word", "", "", "0" + std::string(29, '1')));
  words->AddWord(Word(U("строка"), "line", "laIn", U("/eng/one/rus/одна"), kDefaultStatus));
  // The status of two characters must come back as it is, not padded to 30.
  words->AddWord(Word("two", "lines", "", "first\r\nsecond", "01"));
  // The pointer to the words is used again at the end, after more nodes have been added, so the
  // test relies on nodes keeping their address.
  d.GetOrCreateSubgroup("A->B->Empty");
  d.AddNode("Topic*with hidden text");
  auto path = dir / "round.txt";
  ASSERT_TRUE(d.ExportToText(path));
  TDictTopicsList back;
  ASSERT_EQ(back.ImportFromText(path), 0);
  // The two-line sample comes back on one line; everything else as it was.
  words->Word(2)->Sample = "first second";
  EXPECT_EQ(Dump(back), Dump(d));
}
