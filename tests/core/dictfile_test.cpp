// The binary dictionary file: a hand-written byte image, damaged and cut
// files, the words text, and saving through the atomic save.
#include "dictfile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cp1251.h"
#include "stream.h"
#include "dicttestutil.h"
#include "testutil.h"

namespace {

using testutil::Bytes;
using testutil::Image;

// Names and words are held as cp1251, one byte per letter, so lengths in the image count letters:
// "идти" is 4 bytes here but 8 in UTF-8.
std::string U(std::string_view utf8) { return cp1251::FromUtf8(utf8); }
// The status of a word whose text gives none. Dropping one character leaves the 29 zeros that pad
// a one-character status to 30.
const std::string kZeros30(30, '0');

std::string Dump(const TDictTopicsList& d) { return testutil::DumpDict(d, true); }

// Writes the part that nodes of every level share: kind byte, 256-byte name field, then 3 and 4
// filler bytes, 264 in all. The caller must append the four-byte number that follows, a child
// count for topics and groups or a text length for subgroups. Returning the same image allows that
// to be chained.
Image& Node(Image& img, uint8_t kind, std::string_view name) {
  return img.u8(kind).sstr(name, 255).zeros(3).zeros(4);
}

using testutil::MakeWord;
constexpr auto Word = MakeWord;

// The fixture tree: topic "Т*скрыто" with group "Глаголы" holding subgroup
// "Движение" (two words) and the empty subgroup "Пусто"; topic "Nouns" with
// the group "Animals" and no subgroups.
void BuildFixtureTree(TDictTopicsList& d) {
  TDictNode* g = d.AddNode(U("Т*скрыто"))->Groups()->AddNode(U("Глаголы"));
  TLessonDataList* words = g->SubGroups()->AddNode(U("Движение"))->Words();
  // Both statuses have the full 30 characters, so neither padding nor cutting can change them on
  // the way through a file.
  words->AddWord(Word(U("идти"), "go", "g@U", "/eng/I go home./rus/" + U("Я иду домой."), "1" + kZeros30.substr(1)));
  words->AddWord(Word(U("бежать"), "run", "rVn", "", kZeros30));
  g->SubGroups()->AddNode(U("Пусто"));
  d.AddNode("Nouns")->Groups()->AddNode("Animals");
}

// TABs part the fields and 0x01 parts the records, with none after the last one. The empty sample
// of the second word shows as two TABs in a row. This constant must stay below kZeros30, since
// objects in one file are initialised in the order they are written.
const std::string kWordsText = U("идти") + "\tgo\tg@U\t/eng/I go home./rus/" + U("Я иду домой.") + "\t1" +
                               kZeros30.substr(1) + "\x01" + U("бежать") + "\trun\trVn\t\t" + kZeros30;

// The same tree as bytes, written from the record table; `firstTopicEnd`
// receives the offset where the second topic begins.
Bytes FixtureImage(size_t* firstTopicEnd = nullptr) {
  Image img;
  // Parents come before their children, and each count stands right before the nodes it counts.
  // There are no offsets or end marks, so a wrong count shifts the meaning of all bytes behind it.
  img.i32(2);
  Node(img, 2, U("Т*скрыто")).i32(1);
  Node(img, 3, U("Глаголы")).i32(2);
  Node(img, 4, U("Движение")).i32(static_cast<int32_t>(kWordsText.size())).raw(kWordsText);
  // For a subgroup the number is a text length, so an empty one ends here with no text bytes.
  Node(img, 4, U("Пусто")).i32(0);
  if (firstTopicEnd) *firstTopicEnd = img.size();
  Node(img, 2, "Nouns").i32(1);
  Node(img, 3, "Animals").i32(0);
  return img.bytes();
}

// The stream is local, so tests that check where reading stopped make their own. Topics already in
// d stay, because loading appends.
bool Load(const Bytes& bytes, TDictTopicsList& d) {
  TMemoryStream m(bytes.data(), bytes.size());
  return d.LoadFromStream(&m);
}

// A stream that takes only `limit` bytes, then fails every write.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t limit) : limit_(limit) {}
  // A write that would cross the limit takes nothing, not even the part that fits, and the
  // position stays put. With a limit of 7, four bytes at position 0 pass, and four more are
  // refused because 8 > 7. A write ending exactly on the limit passes.
  int64_t Write(const void* buffer, int64_t count) override {
    if (Position() + count > limit_) return 0;
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t limit_;
};

}  // namespace

// Checks the writer against fixed bytes; a save and load round trip alone would not notice the
// same mistake made on both sides.
TEST(DictFile, WritesTheHandWrittenImageByteForByte) {
  TDictTopicsList d;
  BuildFixtureTree(d);
  TMemoryStream m;
  ASSERT_TRUE(d.SaveToStream(&m));
  EXPECT_EQ(m.Bytes(), FixtureImage());
}

TEST(DictFile, ReadsTheHandWrittenImageIntoTheTree) {
  TDictTopicsList expected;
  BuildFixtureTree(expected);
  Bytes bytes = FixtureImage();
  TMemoryStream m(bytes.data(), bytes.size());
  TDictTopicsList d;
  // A value different from the default, so that a reader which reset the language would be
  // noticed.
  d.NativeLanguage = "kept?";
  ASSERT_TRUE(d.LoadFromStream(&m));
  EXPECT_EQ(m.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(Dump(d), Dump(expected));
  EXPECT_EQ(d.Node(0)->ShownName(), U("Т"));
  EXPECT_EQ(d.NativeLanguage, "kept?");  // the file holds no language names
}

TEST(DictFile, EmptyDictionaryIsFourZeroBytes) {
  TDictTopicsList d;
  TMemoryStream m;
  ASSERT_TRUE(d.SaveToStream(&m));
  EXPECT_EQ(m.Bytes(), (Bytes{0, 0, 0, 0}));
  // Saving leaves the position behind the four bytes; without going back the reader would find no
  // count.
  m.SetPosition(0);
  ASSERT_TRUE(d.LoadFromStream(&m));
  EXPECT_EQ(d.Count(), 0);
}

TEST(DictFile, ReadingAppendsAndIgnoresTheTaskStreamAfterTheLastTopic) {
  Bytes bytes = FixtureImage();
  Bytes withTasks = bytes;
  Image tasks;
  tasks.i32(0).i32(-1).raw("any bytes at all");
  withTasks.insert(withTasks.end(), tasks.bytes().begin(), tasks.bytes().end());
  TDictTopicsList plain, followed;
  ASSERT_TRUE(Load(bytes, plain));
  TMemoryStream m(withTasks.data(), withTasks.size());
  ASSERT_TRUE(followed.LoadFromStream(&m));
  // Reading stops right behind the last announced topic, so the caller can go on with the task
  // stream from the same position.
  EXPECT_EQ(m.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(Dump(followed), Dump(plain));
  // A second read appends.
  ASSERT_TRUE(Load(bytes, followed));
  // Two topics from each read, with no merging of equal names.
  EXPECT_EQ(followed.Count(), 4);
}

TEST(DictFile, EveryCutFailsAndKeepsTheTopicsCompletedBeforeIt) {
  size_t firstTopicEnd = 0;
  Bytes bytes = FixtureImage(&firstTopicEnd);
  TDictTopicsList whole;
  ASSERT_TRUE(Load(bytes, whole));
  // The dump of the first topic is all the text before the second topic's line.
  std::string firstTopic = Dump(whole).substr(0, Dump(whole).find("2:Nouns"));
  // Tries each length from 0 to one byte short of the whole, so a cut falls inside every count,
  // name and text.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    TDictTopicsList d;
    ASSERT_FALSE(Load(prefix, d)) << "cut at " << cut;
    // A topic joins the tree once its last subgroup is read. A cut exactly at firstTopicEnd
    // therefore keeps it, while one byte less loses it with all its groups. Loading fails in both
    // cases, because the count promised two topics.
    if (cut < firstTopicEnd) {
      ASSERT_EQ(d.Count(), 0) << "cut at " << cut;
    } else {
      ASSERT_EQ(Dump(d), firstTopic) << "cut at " << cut;
    }
  }
}

TEST(DictFile, DamagedFilesFailCleanly) {
  // Leaves the image right before the words length of a single subgroup, so each case adds its own
  // length and text.
  auto topicGroupSub = [](Image& img) -> Image& {
    img.i32(1);
    Node(img, 2, "T").i32(1);
    Node(img, 3, "G").i32(1);
    return Node(img, 4, "S");
  };
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    // Topics left in the tree after the load, which may be more than 0 even when the load fails.
    int32_t topics;
  };
  std::vector<Case> cases;
  {
    Image img;
    // A negative text length is an error, unlike a negative node count, which reads as no
    // children.
    topicGroupSub(img).i32(-1);
    cases.push_back({"words length -1", img.bytes(), false, 0});
  }
  {
    Image img;
    // The text has 7 bytes where 10 are promised. The reader must not settle for the shorter text.
    topicGroupSub(img).i32(10).raw("a\tb\tc\td");
    cases.push_back({"words length past the end", img.bytes(), false, 0});
  }
  {
    Image img;
    topicGroupSub(img).i32(0x7FFFFFFF).raw("a\tb\tc\td\t");
    cases.push_back({"huge words length", img.bytes(), false, 0});
  }
  {
    Image img;
    // Eight bytes remain after the count, less than one node, so the load fails on the first
    // topic.
    img.i32(0x7FFFFFFF).i32(0).i32(0);
    cases.push_back({"huge topic count in 12 bytes", img.bytes(), false, 0});
  }
  {
    Image img;
    img.i32(2);
    // This topic is complete and stays; the second one is dropped because its groups cannot be
    // read.
    Node(img, 2, "T").i32(0);
    Node(img, 2, "U").i32(0x7FFFFFFF);
    cases.push_back({"huge group count", img.bytes(), false, 1});
  }
  {
    Image img;
    // No topic is read, and the bytes behind the count are left alone without an error.
    img.i32(-5).raw("junk");
    cases.push_back({"negative topic count", img.bytes(), true, 0});
  }
  {
    Image img;
    img.i32(1);
    Node(img, 2, "T").i32(-1);
    cases.push_back({"negative group count", img.bytes(), true, 1});
  }
  {
    Image img;
    img.i32(1);
    // The level decides what a node is and what its number means; the kind byte in the file has no
    // say. The loop at the end checks that the loaded nodes carry the kind of their level.
    Node(img, 4, "T").i32(1);  // kind 4 at the topic level: still a topic with groups
    Node(img, 5, "G").i32(1);
    Node(img, 2, "S").i32(0);
    cases.push_back({"wrong kind bytes", img.bytes(), true, 1});
  }
  {
    Image img;
    img.i32(1);
    // The 8 is taken as a group count, and the eight letters are too few for even one group of 264
    // bytes.
    Node(img, 4, "T").i32(8).raw("abcdefgh");  // read as a group count, then a short image
    cases.push_back({"kind 4 topic followed by a words block", img.bytes(), false, 0});
  }
  cases.push_back({"three bytes", Bytes{1, 0, 0}, false, 0});
  cases.push_back({"nothing", Bytes{}, false, 0});

  for (const Case& c : cases) {
    TDictTopicsList d;
    EXPECT_EQ(Load(c.bytes, d), c.ok) << c.what;
    EXPECT_EQ(d.Count(), c.topics) << c.what;
    for (TDictNode* t : d) {
      EXPECT_EQ(t->Kind, dkTopic) << c.what;
      // Stops the test here if the list is missing, since the next line dereferences it.
      ASSERT_NE(t->Groups(), nullptr) << c.what;
      for (TDictNode* g : *t->Groups()) {
        EXPECT_EQ(g->Kind, dkGroup) << c.what;
        for (TDictNode* s : *g->SubGroups()) EXPECT_EQ(s->Kind, dkSubGroup) << c.what;
      }
    }
  }
}

TEST(DictFile, NameBytesBeyondTheLengthAreIgnored) {
  Image img;
  // Same layout as a normal topic, but with letters behind the length of 3 and nonzero values in
  // the filler bytes. The name field still has to add up to 255 bytes after its length, or the
  // group count would be read from the wrong place.
  img.i32(1).u8(2).u8(3).raw("abcXYZ").zeros(255 - 6).raw("\x01\x02\x03").raw("\xFF\xFF\xFF\xFF").i32(0);
  TDictTopicsList d;
  ASSERT_TRUE(Load(img.bytes(), d));
  EXPECT_EQ(d.Node(0)->Name, "abc");
}

TEST(DictFile, NilStreamsAnswerFalse) {
  TDictTopicsList d;
  TLessonDataList words;
  EXPECT_FALSE(d.SaveToStream(nullptr));
  EXPECT_FALSE(d.LoadFromStream(nullptr));
  EXPECT_FALSE(words.SaveToStream(nullptr));
  EXPECT_FALSE(words.LoadFromStream(nullptr));
}

TEST(DictFile, AWriteFailureAtAnyDepthAnswersFalse) {
  TDictTopicsList d;
  BuildFixtureTree(d);
  int64_t size = static_cast<int64_t>(FixtureImage().size());
  // The step of 7 makes the refused write fall in counts, names and words at different levels, so
  // the failure has to travel up from each of them.
  for (int64_t limit = 0; limit < size; limit += 7) {
    TFullStream s(limit);
    EXPECT_FALSE(d.SaveToStream(&s)) << limit;
  }
  // The exact size is enough, which shows that the failures above came from the limit alone.
  TFullStream enough(size);
  EXPECT_TRUE(d.SaveToStream(&enough));
}

TEST(DictWordsText, RecordsAndFields) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> words;  // KeyWord, Translation, Transcription, Sample, Status
  };
  const std::string z29 = kZeros30.substr(1);
  // A record needs four TABs, and what follows the fourth is the status, further TABs included,
  // padded with zeros or cut to 30: "x", TAB, "y", TAB and 40 ones keep 26 ones. Trimming around
  // records takes blanks, line breaks and 0x01 but not TABs, since a leading TAB means an empty
  // first field. The literals are split after \x01 because a following "e" would be read as
  // another hex digit.
  const std::vector<Case> cases = {
      {"two one-letter records", "a\tb\tc\td\t0\x01" "e\tf\tg\th\t1",
       {{"a", "b", "c", "d", "0" + z29}, {"e", "f", "g", "h", "1" + z29}}},
      {"four TABs, nothing after", "a\tb\tc\td\t", {{"a", "b", "c", "d", kZeros30}}},
      {"three TABs: dropped", "a\tb\tc\td", {}},
      {"six TABs: the rest is the status, cut to 30",
       "a\tb\tc\td\tx\ty\t" + std::string(40, '1'),
       {{"a", "b", "c", "d", "x\ty\t" + std::string(26, '1')}}},
      {"six TABs, short status padded", "a\tb\tc\td\t1\t0\t", {{"a", "b", "c", "d", "1\t0\t" + std::string(26, '0')}}},
      {"empty native word kept", "\tb\tc\td\t1\x01\tf\tg\th\t0",
       {{"", "b", "c", "d", "1" + z29}, {"", "f", "g", "h", "0" + z29}}},
      {"empty last status kept", "a\tb\tc\td\t1\x01" "e\tf\tg\th\t",
       {{"a", "b", "c", "d", "1" + z29}, {"e", "f", "g", "h", kZeros30}}},
      {"all fields empty", "\t\t\t\t", {{"", "", "", "", kZeros30}}},
      {"blanks, line breaks and stray 0x01 between records go",
       "\r\n  a\tb\tc\td\t0 \r\n\x01\x01 \r\n\x01 e\tf\tg\th\t1\r\n\x01",
       {{"a", "b", "c", "d", "0" + z29}, {"e", "f", "g", "h", "1" + z29}}},
      {"a KeyWord beginning with a blank loses it", " a b\tc\td\te\t1", {{"a b", "c", "d", "e", "1" + z29}}},
      {"blanks inside fields stay", "a\t b \t c\t d \t1", {{"a", " b ", " c", " d ", "1" + z29}}},
      {"a long field is cut to 255", std::string(300, 'k') + "\tb\tc\td\t1",
       {{std::string(255, 'k'), "b", "c", "d", "1" + z29}}},
      {"empty text", "", {}},
      {"only separators", " \x01\r\n\x01 ", {}},
      {"a dropped record between kept ones", "a\tb\tc\td\t1\x01junk\x01" "e\tf\tg\th\t0",
       {{"a", "b", "c", "d", "1" + z29}, {"e", "f", "g", "h", "0" + z29}}},
  };
  for (const Case& c : cases) {
    TLessonDataList list;
    // This word must be gone afterwards: loading text replaces the list, even with empty text,
    // whereas loading a dictionary appends.
    list.AddWord(Word("old", "", "", "", ""));
    list.LoadFromText(c.text);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.words.size())) << c.what;
    for (size_t i = 0; i < c.words.size(); ++i) {
      const TLessonData& w = *list.Word(static_cast<int32_t>(i));
      EXPECT_EQ(w.Kind, dkWord) << c.what;
      EXPECT_EQ(w.KeyWord, c.words[i][0]) << c.what;
      EXPECT_EQ(w.Translation, c.words[i][1]) << c.what;
      EXPECT_EQ(w.Transcription, c.words[i][2]) << c.what;
      EXPECT_EQ(w.Sample, c.words[i][3]) << c.what;
      EXPECT_EQ(w.Status, c.words[i][4]) << c.what;
    }
  }
}

TEST(DictWordsText, SeparatorsInsideFieldsBecomeBlanks) {
  // A TAB or 0x01 inside a field would split it on the next read, so each one is written as a
  // blank. The replacement is not undone when reading.
  TLessonData w = Word("a\tb", "c\x01" "d", "e", "one\ttwo", "1\t0");
  EXPECT_EQ(FormatLessonRecord(w), "a b\tc d\te\tone two\t1 0");
  TLessonDataList list;
  list.AddWord(w);
  list.AddWord(Word("", "x", "", "", ""));  // empty first and last fields
  std::string text = list.SaveToText();
  EXPECT_EQ(text, "a b\tc d\te\tone two\t1 0\x01\tx\t\t\t");
  TLessonDataList back;
  back.LoadFromText(text);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Word(0)->Sample, "one two");
  EXPECT_EQ(back.Word(1)->KeyWord, "");
  EXPECT_EQ(back.Word(1)->Translation, "x");
  // An empty status is written as nothing but comes back as 30 zeros, so this field does not
  // survive the round trip unchanged.
  EXPECT_EQ(back.Word(1)->Status, kZeros30);
  EXPECT_EQ(TLessonDataList().SaveToText(), "");
}

TEST(DictWordsText, ParseLessonRecordLeavesTheWordAloneOnADroppedRecord) {
  TLessonData w = Word("keep", "", "", "", "");
  // Two TABs are too few, and the record is refused before any field of w is touched.
  EXPECT_FALSE(ParseLessonRecord("a\tb\tc", w));
  EXPECT_EQ(w.KeyWord, "keep");
  ASSERT_TRUE(ParseLessonRecord(U("ж\tz\t\t\t"), w));
  EXPECT_EQ(w.KeyWord, U("ж"));
  EXPECT_EQ(w.Status, kZeros30);
}

TEST(DictFileSave, SavesAndLoadsAFile) {
  testutil::TempDir dir;
  TDictTopicsList d;
  BuildFixtureTree(d);
  auto path = dir / "words.tdd";
  ASSERT_TRUE(SaveDictionaryFile(path, d));
  EXPECT_EQ(testutil::ReadFile(path), FixtureImage());
  TDictTopicsList back;
  ASSERT_TRUE(LoadDictionaryFile(path, back));
  EXPECT_EQ(Dump(back), Dump(d));
  // The file carries no language, so this is the default of a new dictionary.
  EXPECT_EQ(back.NativeLanguage, U("Русский"));

  // The trailer (a task stream) follows the last topic.
  ASSERT_TRUE(SaveDictionaryFile(path, d, [](TStream& s) {
    WriteInt32(s, 0);
    WriteInt32(s, -1);
    // The result counts for the whole save: true lets it finish, false makes it fail.
    return true;
  }));
  Bytes withTasks = FixtureImage();
  Image tail;
  tail.i32(0).i32(-1);
  withTasks.insert(withTasks.end(), tail.bytes().begin(), tail.bytes().end());
  EXPECT_EQ(testutil::ReadFile(path), withTasks);

  TDictTopicsList none;
  EXPECT_FALSE(LoadDictionaryFile(dir / "missing.tdd", none));
  // A folder exists but cannot be read as a dictionary, so it fails like a missing file.
  EXPECT_FALSE(LoadDictionaryFile(dir.path(), none));
}

TEST(DictFileSave, AFailedSaveLeavesTheOldFileByteIdentical) {
  testutil::TempDir dir;
  auto path = dir / "old.utd";
  const Bytes old = {1, 2, 3, 4, 5};
  testutil::WriteFile(path, old);
  TDictTopicsList d;
  BuildFixtureTree(d);

  EXPECT_FALSE(SaveDictionaryFile(path, d, [](TStream&) { return false; }));
  // The exception must end as a false result and not escape to the caller.
  EXPECT_FALSE(SaveDictionaryFile(path, d, [](TStream&) -> bool { throw EStreamError("gone"); }));
  EXPECT_FALSE(SaveDictionaryFile(dir / "no-such-folder" / "x.tdd", d));
  EXPECT_EQ(testutil::ReadFile(path), old);

  // A write that fails for real (the file-size limit stops it half way),
  // in a child process so the limit does not touch the other tests.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The six nodes alone take 4 + 6 * 268 = 1612 bytes, so a limit of 600 stops the save inside
    // the tree. SIGXFSZ is ignored because its default action would kill the child; ignored, it
    // lets the write return an error that the save can report.
    struct rlimit lim = {600, 600};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // The exit code is turned round: 0 means the save failed as wanted. _exit runs no destructors
    // or exit handlers, so the child neither cleans up the parent's folder nor finishes the test
    // run a second time.
    _exit(SaveDictionaryFile(path, d) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit code has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";
  EXPECT_EQ(testutil::ReadFile(path), old);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}
