/*
 * Follows a training run from the dictionary tree to the list of wrong answers. The Fill functions
 * turn subgroups into named blocks of a TTrainDataList, Current picks the block shown, SetAnswer
 * stores what was typed, and CountTrainingResults judges the blocks up to Current and collects the
 * wrong words by path. Judging may swap words between rows, so a count can change the run it
 * reads. Two pieces of state are global, the training flags and the random seed, so tests that
 * depend on them set them first. The last part checks the count against a slow, literal version of
 * the same rules on random runs.
 */
#include "trainrun.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "cp1251.h"
#include "preferences.h"
#include "tasks.h"
#include "texthelpers.h"

namespace {

std::string U(std::string_view utf8) { return cp1251::FromUtf8(utf8); }

// Fills the fields to fixed defaults, so a second call with the same arguments gives an equal
// record that can serve as the expected value.
TLessonData Word(std::string_view key, std::string_view translation, std::string_view transcription = "",
                 std::string_view sample = "") {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = key;
  w.Translation = translation;
  w.Transcription = transcription;
  w.Sample = sample;
  w.Status = "0";
  return w;
}

// The words are copied into the new node, so the caller's temporaries may go.
TDictNode* Sub(TDictNode* group, std::string_view name, std::initializer_list<TLessonData> words) {
  TDictNode* s = group->SubGroups()->AddNode(name);
  for (const auto& w : words) s->Words()->AddWord(w);
  return s;
}

// Topics "*T" (hidden text from the first character: block names keep it
// whole, paths get an empty part) and "A*hidden"; an empty subgroup; a
// subgroup whose name begins with "*".
struct Fixture {
  // Tree order matters to the tests: S1, S2, S3, *S4, then a topic without groups, which yields no
  // block at all.
  TDictTopicsList dict;
  Fixture() {
    TDictNode* t = dict.AddNode("*T");
    TDictNode* g1 = t->Groups()->AddNode("G1");
    Sub(g1, "S1", {Word("one", "uno"), Word("two", "dos")});
    Sub(g1, "S2", {});
    TDictNode* a = dict.AddNode("A*hidden");
    // The blanks and the remark are there to be cut: this group appears as "G2" in block names and
    // paths, while a task has to give its whole name.
    TDictNode* g2 = a->Groups()->AddNode(" G2 * note");
    Sub(g2, "S3", {Word("three", "tres")});
    TDictNode* g3 = a->Groups()->AddNode("G3");
    Sub(g3, "*S4", {Word("four", "cuatro")});
    dict.AddNode("Empty topic");
  }
};

// Reduces a run to block names and word counts in order, so one comparison shows which subgroups
// were taken and in what sequence.
std::vector<std::pair<std::string, int32_t>> Blocks(const TTrainDataList& l) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (int32_t i = 0; i < l.Count(); ++i) out.emplace_back(l.BlockAt(i)->Name.str(), l.BlockAt(i)->Block->Count());
  return out;
}

using BlockList = std::vector<std::pair<std::string, int32_t>>;

// Sets the global training flags for one test and puts them back.
class FlagsGuard {
 public:
  // The flags are global, so the old value is kept here and restored by the destructor, which also
  // runs when a failed ASSERT leaves the test early.
  explicit FlagsGuard(uint8_t flags) : saved_(Preferances.TrainingFlags) { Preferances.TrainingFlags = flags; }
  ~FlagsGuard() { Preferances.TrainingFlags = saved_; }

 private:
  uint8_t saved_;
};

// A list with one block of the given words, shown.
std::unique_ptr<TTrainDataList> OneBlock(std::initializer_list<TLessonData> words, uint8_t direction = 1) {
  // With direction 1 the KeyWord is the prompt and the Translation is expected; direction 0 turns
  // this round.
  auto l = std::make_unique<TTrainDataList>("Russian", "English", direction);
  TTrainDataBlock* b = l->AddBlock("T->G->S");
  for (const auto& w : words) b->AddEntry(w);
  // A new list stands at -1, where no block is shown and answers are refused.
  l->Current = 0;
  return l;
}

}  // namespace

TEST(TrainRun, CreateStartsBeforeTheFirstBlock) {
  TTrainDataList l("Русский", "Английский", 1);
  EXPECT_EQ(l.Current, -1);
  EXPECT_EQ(l.Direction, 1);
  EXPECT_EQ(l.NativeName, "Русский");
  EXPECT_EQ(l.CurrentBlock(), nullptr);
}

// A part that begins with "*" is kept whole; otherwise it is cut at the star and trimmed. So
// "*S4*x" stays as it is, while "  *x" becomes empty.
TEST(TrainRun, MakeBlockNameKeepsALeadingStar) {
  struct Case { const char *t, *g, *s, *want; } cases[] = {
      {"*T", "G1", "S1", "*T->G1->S1"},
      {"A*hidden", " G2 * note", "S3", "A->G2->S3"},
      {" Topic ", "G", "*S4*x", "Topic->G->*S4*x"},
      {"  *x", "G", "S", "->G->S"},  // the "*" is not the first character here
      {"", "", "", "->->"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeBlockName(c.t, c.g, c.s), c.want);
  // The name is cut to 255 bytes: 200 for the topic, 2 for the arrow and 53 of the 200 group
  // bytes, so the subgroup drops out.
  EXPECT_EQ(MakeBlockName(std::string(200, 't'), std::string(200, 'g'), "s"), std::string(200, 't') + "->" + std::string(53, 'g'));
}

TEST(TrainRun, FillWholeTreeGivesABlockPerSubgroup) {
  Fixture f;
  TTrainDataList l(f.dict.NativeLanguage, f.dict.ForeignLanguage, 1);
  FillTrainDataList(&f.dict, l);
  // S2 has no words and still gets a block with a count of 0; the topic without groups gets none.
  EXPECT_EQ(Blocks(l), (BlockList{{"*T->G1->S1", 2}, {"*T->G1->S2", 0}, {"A->G2->S3", 1}, {"A->G3->*S4", 1}}));
  const TTrainEntry& e = *l.BlockAt(0)->Block->Entry(1);
  EXPECT_EQ(e.Word, Word("two", "dos"));
  EXPECT_TRUE(e.Answer.empty());

  FillTrainDataList(nullptr, l);  // builds nothing
  FillTrainDataList(&f.dict, l);  // appends
  // Four blocks from the first fill, none from the null dictionary and four more from the repeated
  // fill.
  EXPECT_EQ(l.Count(), 8);
}

TEST(TrainRun, FillForTaskKeysOnWholeNamesAndPosition) {
  Fixture f;
  TTaskData task;
  TDataIndex* c = task.NewContents();
  // Listed before the "*T" item although its subgroup comes later in the tree.
  c->Add({"a*hidden", "G2 * NOTE", "s3", 0});  // trimmed, upper-cased, position 0
  c->Add({"*T", "G1", "S2", 1});               // the empty subgroup, position 1
  c->Add({"*T", "G1", "S1", 5});               // wrong position
  c->Add({"A", "G3", "*S4", -1});              // the topic's whole name is "A*hidden"
  TTrainDataList l("n", "f", 1);
  FillTrainDataListForTask(&f.dict, l, &task);
  // The blocks come in tree order, not in the order of the task's items.
  EXPECT_EQ(Blocks(l), (BlockList{{"*T->G1->S2", 0}, {"A->G2->S3", 1}}));

  TTrainDataList all("n", "f", 1);
  FillTrainDataListForTask(&f.dict, all, nullptr);
  // A null task sets no filter, so all four subgroups come through. A task without contents,
  // tested next, selects nothing.
  EXPECT_EQ(all.Count(), 4);

  TTaskData noContents;
  TTrainDataList none("n", "f", 1);
  FillTrainDataListForTask(&f.dict, none, &noContents);
  EXPECT_EQ(none.Count(), 0);
}

// The path only finds the starting point; from there the run goes on to the end of the dictionary.
// Path parts are cut at a star even in first place, so "*T" counts as an empty part and "->G1"
// starts at its first group. The comparison ignores case and outer blanks.
TEST(TrainRun, FillFromNodeCutsPathsAtAnyStar) {
  Fixture f;
  struct Case { const char* path; BlockList want; } cases[] = {
      {"->G1", {{"*T->G1->S1", 2}, {"*T->G1->S2", 0}, {"A->G2->S3", 1}, {"A->G3->*S4", 1}}},
      {"->g1->s2", {{"*T->G1->S2", 0}, {"A->G2->S3", 1}, {"A->G3->*S4", 1}}},
      {" a->g2 ", {{"A->G2->S3", 1}, {"A->G3->*S4", 1}}},
      {"A", {{"A->G2->S3", 1}, {"A->G3->*S4", 1}}},
      {"A->G3->", {{"A->G3->*S4", 1}}},
      {"*T", {}},               // the block-name form is not a path
      {"*T->G1->S2", {}},
      {"A->G2 * note", {}},
      {"Empty topic", {}},      // matches, but nothing follows
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    TTrainDataList l("n", "f", 1);
    FillTrainDataListFromNode(&f.dict, l, nullptr, c.path);
    EXPECT_EQ(Blocks(l), c.want) << c.path;
  }
  // A topic without groups still starts the run.
  f.dict.Node(2)->Groups()->AddNode("later")->SubGroups()->AddNode("x");
  TTrainDataList fromEmpty("n", "f", 1);
  FillTrainDataListFromNode(&f.dict, fromEmpty, nullptr, "Empty topic");
  // The run starts at the topic itself, so a subgroup added below it later is picked up, here with
  // no words.
  EXPECT_EQ(Blocks(fromEmpty), (BlockList{{"Empty topic->later->x", 0}}));

  TTaskData task;
  // The position -1 accepts S1 and S3 although both stand at position 0, so it is not compared
  // like an ordinary position.
  task.NewContents()->Add({"*T", "G1", "S1", -1});
  task.Contents->Add({"A*hidden", " G2 * note", "S3", -1});
  TTrainDataList l("n", "f", 1);
  // The start S2 is not in the task and still serves as the starting point. S1 lies before it, so
  // S3 is the one block left.
  FillTrainDataListFromNode(&f.dict, l, &task, "->G1->S2");
  EXPECT_EQ(Blocks(l), (BlockList{{"A->G2->S3", 1}}));
}

TEST(TrainRun, AnswersAndTranslationsOfTheBlockShown) {
  auto l = OneBlock({Word("кот", "cat"), Word("пёс", "dog")});
  // With no block shown there is no row to write to or read from: SetAnswer refuses and
  // GetTranslation gives an empty text.
  l->Current = -1;
  EXPECT_FALSE(l->SetAnswer(0, "x"));
  EXPECT_EQ(l->GetTranslation(0), "");
  l->Current = 0;
  EXPECT_TRUE(l->SetAnswer(1, " \t dog \r\n"));
  EXPECT_EQ(l->CurrentBlock()->Entry(1)->Answer, "dog");
  EXPECT_FALSE(l->SetAnswer(2, "x"));
  EXPECT_FALSE(l->SetAnswer(-1, "x"));
  EXPECT_TRUE(l->SetAnswer(0, std::string(300, 'a')));
  // The answer field holds 255 bytes; a longer answer is cut and still reported as stored.
  EXPECT_EQ(l->CurrentBlock()->Entry(0)->Answer.size(), 255u);
  EXPECT_EQ(l->GetTranslation(1), "dog");
  EXPECT_EQ(l->GetTranslation(2), "");
  // One past the last block is treated like -1: nothing is shown, so the answer is refused.
  l->Current = 1;
  EXPECT_FALSE(l->SetAnswer(0, "x"));
}

TEST(TrainRun, IndexOfBlockUpperCasesWithoutTrimming) {
  Fixture f;
  TTrainDataList l("n", "f", 1);
  FillTrainDataList(&f.dict, l);
  l.AddBlock(U("Тема->Группа->Подгруппа"));
  EXPECT_EQ(l.IndexOfBlock("*t->g1->s1"), 0);
  EXPECT_EQ(l.IndexOfBlock("a->g3->*s4"), 3);
  EXPECT_EQ(l.IndexOfBlock(U("тема->группа->подгруппа")), 4);
  // The name sought is not trimmed, so one leading blank is enough to miss block 0.
  EXPECT_EQ(l.IndexOfBlock(" *T->G1->S1"), -1);
  EXPECT_EQ(l.IndexOfBlock(""), -1);
}

// Results are 1 for right, 0 for wrong and 2 for an empty answer that is not judged yet. Case,
// outer blanks and the first pair of parentheses do not count on either side. The match is tried
// before the test for emptiness, so an empty answer is right when the expected text comes down to
// nothing, as with "(remark)".
TEST(TrainRun, JudgingTable) {
  FlagsGuard flags(KeepFiledLink);
  struct Case { std::string expected, answer; int32_t shown, earlier; } cases[] = {
      // shown: empty answers not judged (block shown); earlier: judged
      {"cat", "cat", 1, 1},
      {"cat", "CAT", 1, 1},
      {"cat", "  Cat\t", 1, 1},
      {"cat (animal)", "cat", 1, 1},
      {"(animal) cat", "Cat", 1, 1},
      {"cat", "cat (pet)", 1, 1},
      {U("Кот (домашний)"), U("кот"), 1, 1},
      {U("ёж"), U("ЁЖ"), 1, 1},
      {"cat", "dog", 0, 0},
      {"cat", "", 2, 0},
      {"cat", "   ", 2, 0},
      {"cat", "(x)", 0, 0},
      {"", "", 1, 1},           // right before the empty check
      {"(remark)", "", 1, 1},
      {"", "something", 0, 0},
      {"a (b) c", "a c", 0, 0},  // "a  c" after the cut keeps two blanks
      {"a (b) c", "A  C", 1, 1},
      {U("Длинное слово (замечание) хвост"), U("\tДЛИННОЕ СЛОВО  ХВОСТ "), 1, 1},
      {"  (note)  ", "", 1, 1},
      {"a)b(c)", "A)B(C)", 1, 1},  // ")" first: nothing is cut
      {"a)b(c)", "a)b", 0, 0},
      {"abcd ) efgh (ij) k", "ABCD ) EFGH (IJ) K", 1, 1},
      {"abcd ) efgh (ij) k", "abcd ) efgh  k", 0, 0},
      {"abcdefghij (k) l", "ABCDEFGHIJ  L", 1, 1},
      {"cat(", "CAT(", 1, 1},
      {"cat", "c a t", 0, 0},
      {"word (a) (b)", "word", 0, 0},  // only the first pair goes
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", 1, 1},
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPR", 0, 0},
      {"abcdefg{", "ABCDEFG[", 0, 0},  // the neighbours of the letters keep their case
      {"`bcdefgh", "@BCDEFGH", 0, 0},
      {"az-by-cz", "AZ-BY-CZ", 1, 1},
      {U("ёжик-ёжик ёжик"), U("ЁЖИК-ЁЖИК ЁЖИК"), 1, 1},
      {U("abcdefgh ёжик"), U("ABCDEFGH ЁЖИК"), 1, 1},
      {U("abcdefgh ёжик"), U("ABCDEFGH ЁЖИЙ"), 0, 0},
      {U("Їжак ўсё"), U("їЖАК ЎСЁ"), 1, 1},
      {U("№ «x»"), U("№ «X»"), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(cp1251::ToUtf8(c.expected) + " / " + cp1251::ToUtf8(c.answer));
    auto l = OneBlock({Word("prompt", c.expected)});
    TTrainDataBlock& b = *l->CurrentBlock();
    // Written straight into the entry because SetAnswer would trim it, and judging has to cope
    // with outer blanks by itself.
    b.Entry(0)->Answer = c.answer;  // as stored, untrimmed
    // The third argument says whether an empty answer is judged: false as for the block shown,
    // true as for an earlier one.
    EXPECT_EQ(CheckBlockAnswer(b, "x", false, 0, 1, nullptr), c.shown);
    EXPECT_EQ(CheckBlockAnswer(b, "x", true, 0, 1, nullptr), c.earlier);
    // The count judges alike, the block shown and then as an earlier one.
    for (int32_t current : {0, 1}) {
      // The list has one block, so Current 1 lies past it and makes it an earlier block.
      l->Current = current;
      const int32_t r = current == 0 ? c.shown : c.earlier;
      int32_t total = -1, wrong = -1;
      CountTrainingResults(*l, total, wrong, nullptr);
      // A row that is not judged drops out of the total, while a right or wrong one counts once.
      EXPECT_EQ(total, r == 2 ? 0 : 1) << current;
      EXPECT_EQ(wrong, r == 0 ? 1 : 0) << current;
    }
  }
  // Direction 0 expects the KeyWord; an index out of range is right.
  auto l = OneBlock({Word(U("кот"), "cat")}, 0);
  TTrainDataBlock& b = *l->CurrentBlock();
  b.Entry(0)->Answer = U("КОТ");
  EXPECT_EQ(CheckBlockAnswer(b, "x", true, 0, 0, nullptr), 1);
  EXPECT_EQ(CheckBlockAnswer(b, "x", true, 0, 1, nullptr), 0);
  // Row 1 does not exist in a block of one word; an index outside the block answers 1, so it adds
  // no wrong answer.
  EXPECT_EQ(CheckBlockAnswer(b, "x", true, 1, 1, nullptr), 1);
  EXPECT_EQ(CheckBlockAnswer(b, "x", true, -1, 1, nullptr), 1);
}

// Both prompts come down to the same text once the remark in parentheses is cut, so the learner
// cannot tell which row wants which word. Without KeepFiledLink an answer that fits another row
// with the same prompt is accepted and the two words change places. With the flag, each row has to
// get its own word.
TEST(TrainRun, SamePromptAnsweredInSwappedOrder) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    FlagsGuard flags(keep ? KeepFiledLink : 0);
    auto l = OneBlock({Word(U("ключ"), "key"), Word(U("ключ (весна)"), "spring (season)")});
    l->SetAnswer(0, "Spring");
    l->SetAnswer(1, "key");
    TLessonDataListExt wrongList;
    int32_t total = 0, wrong = 0;
    // Not a pure reading: when rows are matched crosswise, this call rearranges the words in the
    // block.
    CountTrainingResults(*l, total, wrong, &wrongList);
    EXPECT_EQ(total, 2);
    const TTrainDataBlock& b = *l->CurrentBlock();
    if (!keep) {
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(wrongList.Count(), 0);
      // Each row now holds the word its answer matches, answers unchanged.
      EXPECT_EQ(b.Entry(0)->Word.Translation, "spring (season)");
      EXPECT_EQ(b.Entry(0)->Answer, "Spring");
      EXPECT_EQ(b.Entry(1)->Word.Translation, "key");
      EXPECT_EQ(b.Entry(1)->Answer, "key");
    } else {
      // "Spring" is held against "key" and "key" against "spring (season)", so both rows fail and
      // both words go into one item for the block's path.
      EXPECT_EQ(wrong, 2);
      ASSERT_EQ(wrongList.Count(), 1);
      EXPECT_EQ(wrongList.Item(0)->Path, "T->G->S");
      ASSERT_EQ(wrongList.Item(0)->Words->Count(), 2);
      EXPECT_EQ(wrongList.Item(0)->Words->Word(0)->Translation, "key");
      EXPECT_EQ(b.Entry(0)->Word.Translation, "key");
    }
  }
}

// Row 0 is right at once. Row 1 wants "spring", finds that row 0 expects "key" and takes that word
// over, leaving "spring" in row 0, which has already been judged. The next round swaps in the same
// way, so the repeated counts have to stay at 0 wrong.
TEST(TrainRun, SamePromptSameTextCountsBothRightWithoutKeepFiledLink) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    FlagsGuard flags(keep ? KeepFiledLink : 0);
    auto l = OneBlock({Word(U("ключ"), "key"), Word(U("ключ"), "spring")});
    l->SetAnswer(0, "key");
    l->SetAnswer(1, "key");
    for (int round = 0; round < 3; ++round) {
      int32_t total = 0, wrong = 0;
      CountTrainingResults(*l, total, wrong, nullptr);
      EXPECT_EQ(total, 2);
      // With KeepFiledLink row 1 fails on its own word "spring", and nothing moves between rounds.
      EXPECT_EQ(wrong, keep ? 1 : 0);
    }
  }
}

TEST(TrainRun, CountingAcrossTheBlockShownAndEarlierBlocks) {
  FlagsGuard flags(KeepFiledLink | CheckAfterAnswer);
  TTrainDataList l("Russian", "English", 1);
  // Writes the answers straight into the entries, so blocks can be filled while Current is still
  // -1.
  auto fill = [&](std::string_view name, std::initializer_list<std::pair<const char*, const char*>> rows) {
    TTrainDataBlock* b = l.AddBlock(name);
    for (auto [expected, answer] : rows) {
      b->AddEntry(Word("p", expected));
      b->Entry(b->Count() - 1)->Answer = answer;
    }
  };
  fill("T->G->A", {{"one", "one"}, {"two", "zwei"}, {"three", ""}});  // earlier: unanswered is wrong
  fill("T->G->Empty", {});
  fill("T->G->B", {{"four", "FOUR"}, {"five", "fünf"}, {"six", ""}});  // shown: unanswered not counted
  fill("T->G->C", {{"seven", "x"}});                                   // after the one shown

  // Odd starting values show that the counters are set even when no block is counted.
  int32_t total = -7, wrong = -7;
  CountTrainingResults(l, total, wrong, nullptr);
  EXPECT_EQ(total, 0);  // Current -1 counts nothing
  EXPECT_EQ(wrong, 0);

  l.Current = 2;
  TLessonDataListExt wrongList;
  wrongList.AddItem("  t->g->b ");  // joins regardless of case and blanks
  CountTrainingResults(l, total, wrong, &wrongList);
  // Block A is earlier and counts all 3 rows; block B is shown and counts 2, leaving out its empty
  // answer. Block C comes after Current and adds nothing.
  EXPECT_EQ(total, 3 + 2);
  // "two" and the unanswered "three" in A, and "five" in B.
  EXPECT_EQ(wrong, 2 + 1);
  ASSERT_EQ(wrongList.Count(), 2);
  // The item that was there keeps its place and its spelling; A was counted first but its new item
  // comes after it.
  EXPECT_EQ(wrongList.Item(0)->Path, "  t->g->b ");
  ASSERT_EQ(wrongList.Item(0)->Words->Count(), 1);
  EXPECT_EQ(wrongList.Item(0)->Words->Word(0)->Translation, "five");
  EXPECT_EQ(wrongList.Item(1)->Path, "T->G->A");
  ASSERT_EQ(wrongList.Item(1)->Words->Count(), 2);
  // The whole record is compared, so the list has to hold complete words and not just their texts.
  EXPECT_EQ(*wrongList.Item(1)->Words->Word(0), Word("p", "two"));
  EXPECT_EQ(*wrongList.Item(1)->Words->Word(1), Word("p", "three"));

  // Past the last block every block counts as earlier.
  l.Current = 10;
  CountTrainingResults(l, total, wrong, nullptr);
  // 3 + 0 + 3 + 1 rows. The empty answer for "six" is now judged, which makes five wrong: two,
  // three, five, six and seven.
  EXPECT_EQ(total, 7);
  EXPECT_EQ(wrong, 5);
}

TEST(TrainRun, SortedStringsAreByteOrderedUniqueAndCaseSensitive) {
  TSortedStringsList s;
  for (const std::string& w : {std::string("apple"), std::string("Apple"), std::string("app"), std::string("apple"),
                               U("яблоко"), U("Яблоко"), U("ёж"), std::string("")})
    s.AddUnique(w);
  s.AddUnique(std::string(300, 'z'));
  // Eight texts with "apple" twice give seven, and the long one makes eight.
  ASSERT_EQ(s.Count(), 8);
  EXPECT_EQ(s.String(0), "");
  EXPECT_EQ(s.String(1), "Apple");
  EXPECT_EQ(s.String(2), "app");
  EXPECT_EQ(s.String(3), "apple");
  // Cut to 255 bytes. It stands before the Cyrillic words because bytes compare as unsigned: 'z'
  // is 0x7A and the next word begins with 0xB8.
  EXPECT_EQ(s.String(4), std::string(255, 'z'));
  EXPECT_EQ(s.String(5), U("ёж"));      // 0xB8
  EXPECT_EQ(s.String(6), U("Яблоко"));  // 0xDF
  EXPECT_EQ(s.String(7), U("яблоко"));  // 0xFF
  TSortedStringsList empty;
  EXPECT_EQ(empty.Joined(), "");
}

// Mode 1 lists the words of all rows, mode 0 leaves out rows already answered right, and mode 2
// gives empty lists. Both lists are sorted, free of duplicates and have a ";" after each word, the
// last one included.
TEST(TrainRun, PickListsFullAndShrinking) {
  FlagsGuard flags(KeepFiledLink);
  auto l = OneBlock({Word("banana", U("банан")), Word("apple", U("яблоко")), Word("Apple", U("Яблоко")),
                     Word("apple", U("яблоко"))});
  // The old contents have to be replaced, not added to.
  std::string keys = "stale", translations = "stale";
  l->GetCurrentBlockWords(1, keys, translations);
  // Four rows give three keys: the second "apple" is dropped, but "Apple" differs in case and
  // stays.
  EXPECT_EQ(keys, "Apple;apple;banana;");
  EXPECT_EQ(translations, U("Яблоко;банан;яблоко;"));

  l->GetCurrentBlockWords(0, keys, translations);
  EXPECT_EQ(keys, "Apple;apple;banana;");  // nothing answered yet
  l->SetAnswer(0, U("БАНАН"));
  l->SetAnswer(2, U("груша"));  // wrong: stays
  l->GetCurrentBlockWords(0, keys, translations);
  // Row 0 is right whatever the case of its answer, so "banana" leaves the list; row 2 was
  // answered wrong and keeps its word.
  EXPECT_EQ(keys, "Apple;apple;");
  EXPECT_EQ(translations, U("Яблоко;яблоко;"));
  l->SetAnswer(1, U("Яблоко"));
  l->SetAnswer(2, U("яблоко"));
  l->SetAnswer(3, U("яблоко"));
  l->GetCurrentBlockWords(0, keys, translations);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(translations, "");

  l->GetCurrentBlockWords(2, keys, translations);
  EXPECT_EQ(keys, "");
  // Fills both texts again, so the empty results after it show that a run without a block shown
  // clears them.
  l->GetCurrentBlockWords(1, keys, translations);
  l->Current = -1;
  l->GetCurrentBlockWords(1, keys, translations);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(translations, "");
}

TEST(TrainRun, PickListOfAHundredWordsIsComplete) {
  auto l = OneBlock({});
  for (int i = 0; i < 100; ++i)
    l->CurrentBlock()->AddEntry(Word("keyword" + std::to_string(1000 + i), "translation" + std::to_string(1000 + i)));
  std::string keys, translations;
  l->GetCurrentBlockWords(1, keys, translations);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), ';'), 100);
  // Eleven characters and a ";" make 12 bytes a word. Numbering from 1000 keeps the widths equal,
  // so byte order is also number order.
  EXPECT_EQ(keys.size(), 100u * 12);
  EXPECT_EQ(keys.substr(0, 24), "keyword1000;keyword1001;");
  EXPECT_EQ(keys.substr(keys.size() - 12), "keyword1099;");
  EXPECT_EQ(std::count(translations.begin(), translations.end(), ';'), 100);
}

TEST(TrainRun, ShuffleKeepsEntriesWhole) {
  // A fixed seed makes the shuffle repeatable, so the check that something moved cannot fail by
  // chance.
  SetTrainRandomSeed(7);
  auto l = OneBlock({});
  TTrainDataBlock& b = *l->CurrentBlock();
  for (int i = 0; i < 50; ++i) {
    // Translation and answer both follow from the number in the KeyWord, so an entry torn apart by
    // the shuffle shows up below.
    b.AddEntry(Word("k" + std::to_string(i), "t" + std::to_string(i % 10)));
    b.Entry(i)->Answer = "a" + std::to_string(i);
  }
  // Blocks of no rows and of one row have nothing to exchange and have to come through unchanged.
  l->AddBlock("empty");
  l->AddBlock("one")->AddEntry(Word("only", "one"));
  l->ShuffleBlocks();
  std::vector<int> seen;
  bool moved = false;
  for (int i = 0; i < 50; ++i) {
    const TTrainEntry& e = *b.Entry(i);
    int k = std::stoi(e.Word.KeyWord.str().substr(1));
    EXPECT_EQ(e.Answer, "a" + std::to_string(k));
    EXPECT_EQ(e.Word.Translation, "t" + std::to_string(k % 10));
    seen.push_back(k);
    moved |= k != i;
  }
  std::sort(seen.begin(), seen.end());
  // Once sorted, the numbers have to be 0 to 49, so no entry was lost or doubled.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_TRUE(moved);
  EXPECT_EQ(l->BlockAt(1)->Block->Count(), 0);
  EXPECT_EQ(l->BlockAt(2)->Block->Entry(0)->Word.KeyWord, "only");
}

TEST(TrainRun, EqualBlocksShuffledTogetherGetDifferentOrdersAndSeedsRepeat) {
  // Builds two blocks with the same content, shuffles them in one call and returns the order of
  // each as text.
  auto orders = [](uint64_t seed) {
    SetTrainRandomSeed(seed);
    TTrainDataList l("n", "f", 1);
    for (int blk = 0; blk < 2; ++blk) {
      TTrainDataBlock* b = l.AddBlock("b");
      for (int i = 0; i < 20; ++i) b->AddEntry(Word(std::to_string(i), "x"));
    }
    l.ShuffleBlocks();
    std::array<std::string, 2> out;
    for (int blk = 0; blk < 2; ++blk)
      for (int i = 0; i < 20; ++i) out[blk] += l.BlockAt(blk)->Block->Entry(i)->Word.KeyWord.str() + ",";
    return out;
  };
  auto first = orders(12345);
  // The second block has to carry on the random sequence; restarting it for each block would give
  // both the same order.
  EXPECT_NE(first[0], first[1]);
  // The same seed has to bring back both orders, whatever was drawn in between.
  EXPECT_EQ(orders(12345), first);
  EXPECT_NE(orders(54321), first);
}

TEST(TrainRun, ShuffleIsUniform) {
  SetTrainRandomSeed(2024);
  std::map<std::string, int> counts;
  const int rounds = 6000;
  for (int r = 0; r < rounds; ++r) {
    TTrainDataBlock b;
    for (const char* k : {"a", "b", "c"}) b.AddEntry(Word(k, k));
    ShuffleBlock(b);
    std::string order;
    for (int i = 0; i < 3; ++i) order += b.Entry(i)->Word.KeyWord.str();
    ++counts[order];
  }
  // Three entries have 3! = 6 orders, and each of them has to turn up.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, n] : counts) {
    // 6000 rounds over 6 orders give 1000 each on average, with a standard deviation of about 29,
    // so the bounds lie some five deviations away.
    EXPECT_GT(n, 850) << order;
    EXPECT_LT(n, 1150) << order;
  }
}

TEST(TrainRun, SwapExchangesWordsNotAnswers) {
  auto l = OneBlock({Word("a", "1"), Word("b", "2")});
  TTrainDataBlock& b = *l->CurrentBlock();
  b.Entry(0)->Answer = "x";
  b.Entry(1)->Answer = "y";
  // Answers belong to the row, so they stay put while the words move; the swap in judging relies
  // on this.
  SwapBlockEntries(b, 0, 1);
  EXPECT_EQ(b.Entry(0)->Word.KeyWord, "b");
  EXPECT_EQ(b.Entry(0)->Answer, "x");
  EXPECT_EQ(b.Entry(1)->Word.KeyWord, "a");
  EXPECT_EQ(b.Entry(1)->Answer, "y");
  SwapBlockEntries(b, 0, 5);  // out of range: nothing
  EXPECT_EQ(b.Entry(0)->Word.KeyWord, "b");
}

// ---- The count against a plain reading of the counting rules

namespace plain {

// The text a right answer has to match: upper-cased, without its first parenthesized part and
// trimmed. Direction 1 takes the Translation, any other value the KeyWord.
std::string Expected(const TTrainEntry& e, uint8_t d) {
  return AnsiUpper(Trim(StripParens(AnsiUpper(d == 1 ? e.Word.Translation.str() : e.Word.KeyWord.str()))));
}
std::string Prompt(const TTrainEntry& e, uint8_t d) {
  return StripParens(AnsiUpper(d == 1 ? e.Word.KeyWord.str() : e.Word.Translation.str()));
}

// Judges one row by the rules in order: direct match, empty answer, match with another row, wrong.
// The order matters, since an empty answer may be right, and a wrong word is recorded only after
// the search for another row has failed.
int Check(TTrainDataBlock& b, const std::string& name, bool judgeEmpty, int32_t i, uint8_t d,
          TLessonDataListExt* wrong) {
  TTrainEntry& e = *b.Entry(i);
  const std::string answer = StripParens(AnsiUpper(Trim(e.Answer.str())));
  if (Expected(e, d) == answer) return 1;
  // Looks at the answer as typed, so "(x)" is not empty here although nothing remains of it after
  // the cut.
  if (!judgeEmpty && Trim(e.Answer.str()).empty()) return 2;
  const std::string prompt = Prompt(e, d);
  if (!(Preferances.TrainingFlags & KeepFiledLink)) {
    for (int32_t j = 0; j < b.Count(); ++j) {
      const TTrainEntry& o = *b.Entry(j);
      // Prompt and expected text both have to fit; the word of a row with a different prompt does
      // not help.
      if (Prompt(o, d) == AnsiUpper(prompt) && Expected(o, d) == AnsiUpper(answer)) {
        // Only the words change places. The other row keeps its answer and is judged by its new
        // word when it is next looked at.
        std::swap(e.Word, b.Entry(j)->Word);
        return 1;
      }
    }
  }
  if (wrong) {
    TLessonDataExtItem* item = nullptr;
    // The first item whose path equals the name, apart from case and outer blanks, takes the word;
    // a new item is made only when there is none.
    for (TLessonDataExtItem* it : *wrong)
      if (AnsiUpper(Trim(it->Path.str())) == AnsiUpper(Trim(name))) {
        item = it;
        break;
      }
    if (!item) item = wrong->AddItem(name);
    item->Words->AddWord(e.Word);
  }
  return 0;
}

void Count(TTrainDataList& l, int32_t& total, int32_t& wrong, TLessonDataListExt* list) {
  total = wrong = 0;
  // With Current at -1 the loop does not run, and with Current past the end the second condition
  // stops it.
  for (int32_t i = 0; i <= l.Current && i < l.Count(); ++i)
    for (int32_t j = 0; j < l.BlockAt(i)->Block->Count(); ++j) {
      ++total;
      // Empty answers are judged in every block but the one shown.
      const int r = Check(*l.BlockAt(i)->Block, l.BlockAt(i)->Name.str(), i != l.Current, j, l.Direction, list);
      if (r == 0) ++wrong;
      // Takes back the row counted above, since an unanswered row in the block shown is not part
      // of the total yet.
      if (r == 2) --total;
    }
}

}  // namespace plain

namespace {

// A random run built twice alike: few prompts and words so that prompts
// repeat, remarks in parentheses, letter case and blanks in the answers,
// empty answers, block names that differ only in case. `dir` picks the word
// the right-looking answers are made from.
void RandomRun(std::mt19937& rng, TTrainDataList& a, TTrainDataList& b, uint8_t dir) {
  // Some texts are longer than a field keeps inline, so copies share them;
  // some are longer than eight bytes with letters outside ASCII past the
  // first eight, or with ")" before "(".
  const char* prompts[] = {"go", "Go (verb)", "run", "(x) run", "walk", "", "б", "Б (рус)",
                           "take a long walk by the river", "Take A Long Walk (by the river) "};
  const char* words[] = {"идти", "Идти (куда)", "бежать", "(a)", "ходить", "", "walk", "x",
                         "долго гулять у реки", "Долго Гулять (где-то) у реки",
                         "ordinary word ёжик", "Ёжик в тумане (мульт) и медвежонок", "a)b(c)",
                         "x ) y ( z )", "\tслово\t(tab) ", "Їжак ўсё љубав ґанок", "abcdefg{", "ABCDEFG[",
                         "№ 5 «кавычки» (примечание)"};
  const char* samples[] = {"s", "/eng/A sample long enough to be shared.|/rus/Пример."};
  const char* names[] = {"T->G->S", "t->g->s ", "T->G->Other", "Третья"};
  const char* blanks[] = {"", " ", "\t", "  \t "};
  const char* bytes[] = {"`", "@", "{", "[", "a", "A", "я", "Я", "ё", "Ё", " ", "(", ")"};
  auto pick = [&](auto& arr) { return std::string(arr[rng() % std::size(arr)]); };
  auto flipCase = [&](std::string t) {
    // Sets each byte at random to its upper or lower form by the ANSI table, so Cyrillic letters
    // change case as well.
    for (char& c : t) {
      const auto u = static_cast<uint8_t>(c);
      c = static_cast<char>(rng() % 2 ? AnsiUpperChar(u) : AnsiLowerChar(u));
    }
    return t;
  };
  const int blocks = 1 + static_cast<int>(rng() % 5);
  for (int i = 0; i < blocks; ++i) {
    // Names may repeat within a run, alike or apart from case and blanks, so several blocks may
    // share one item in the wrong list.
    const std::string name = U(pick(names));
    TTrainDataBlock* ba = a.AddBlock(name);
    TTrainDataBlock* bb = b.AddBlock(name);
    const int n = static_cast<int>(rng() % 12);
    for (int j = 0; j < n; ++j) {
      // The word is made once and added to both runs, so they stay alike whatever order these
      // random draws are evaluated in.
      TLessonData w = Word(U(pick(prompts)), U(pick(words)), "t", U(pick(samples)));
      // Puts texts from the word table on the prompt side, and the other way round, in about half
      // of the rows.
      if (rng() % 2) std::swap(w.KeyWord, w.Translation);
      if (j > 0 && rng() % 3 == 0) {  // an earlier row's prompt, in another case
        const std::string p = flipCase(std::string(PromptWord(*ba->Entry(static_cast<int32_t>(rng() % j)), dir)));
        (dir == 1 ? w.KeyWord : w.Translation) = p;
      }
      // Read after the exchange and the change of prompt, so the answers below are made from the
      // final word.
      const std::string expected = dir == 1 ? w.Translation.str() : w.KeyWord.str();
      std::string answer;
      switch (rng() % 10) {
        case 0: answer = ""; break;
        case 1: answer = pick(blanks); break;
        case 2: answer = AnsiLower(Trim(StripParens(expected))) + " "; break;
        case 3: answer = U(pick(words)); break;
        case 4: answer = " " + U(pick(prompts)); break;
        case 5: answer = pick(blanks) + AnsiUpper(expected) + pick(blanks); break;
        case 6: answer = pick(blanks) + flipCase(expected) + pick(blanks); break;
        case 7:  // one byte changed, often to its other case or a neighbour of a letter
          answer = expected;
          // Converting to cp1251 first makes each of these characters one byte, so the length of
          // the answer does not change.
          if (!answer.empty()) answer[rng() % answer.size()] = U(pick(bytes))[0];
          break;
        case 8: answer = flipCase(Trim(StripParens(expected))) + " (" + U(pick(words)) + ")"; break;
        default:  // another row's word: right there when the prompts match
          answer = j > 0 ? flipCase(std::string(ExpectedWord(*ba->Entry(static_cast<int32_t>(rng() % j)), dir)))
                         : std::string();
          break;
      }
      TTrainEntry* ea = ba->AddEntry(w);
      TTrainEntry* eb = bb->AddEntry(w);
      ea->Answer = answer;
      eb->Answer = answer;
    }
  }
  // Reaches from -1 to the number of blocks: with 3 blocks it may be -1, a block from 0 to 2, or
  // 3, which is past the last one.
  a.Current = b.Current = static_cast<int32_t>(rng() % (blocks + 1)) - (rng() % 4 == 0 ? 1 : 0);
}

// Words and answers in row order, so a swap made in one run but not in the other shows as a
// difference.
std::vector<std::string> Dump(const TTrainDataList& l) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < l.Count(); ++i)
    for (int32_t j = 0; j < l.BlockAt(i)->Block->Count(); ++j) {
      const TTrainEntry& e = *l.BlockAt(i)->Block->Entry(j);
      out.push_back(e.Word.KeyWord.str() + "|" + e.Word.Translation.str() + "|" + e.Answer.str());
    }
  return out;
}

std::vector<std::string> Dump(const TLessonDataListExt& w) {
  std::vector<std::string> out;
  for (TLessonDataExtItem* it : w) {
    out.push_back("[" + it->Path.str() + "]");
    for (TLessonData* d : *it->Words)
      out.push_back(std::to_string(d->Kind) + "|" + d->KeyWord.str() + "|" + d->Translation.str() + "|" +
                    d->Transcription.str() + "|" + d->Sample.str() + "|" + d->Status.str());
  }
  return out;
}

}  // namespace

// The tested count and the plain one get equal runs and have to agree on totals, on the words left
// in each row and on the wrong list.
TEST(TrainRun, CountMatchesThePlainRulesOnRandomRuns) {
  const uint8_t saved = Preferances.TrainingFlags;
  std::mt19937 rng(20261226);
  // How often the runs reach each outcome, so that the rounds stay telling.
  int rights = 0, wrongs = 0, swapped = 0;
  for (int round = 0; round < 3000; ++round) {
    // The flag changes every round and the direction every second one, so each of the four
    // combinations gets 750 of the 3000 rounds.
    Preferances.TrainingFlags = (round % 2) ? KeepFiledLink : 0;
    const uint8_t dir = (round / 2) % 2;
    TTrainDataList fast("N", "F", dir), slow("N", "F", dir);
    RandomRun(rng, fast, slow, dir);
    TLessonDataListExt wf, ws;
    // A list that already holds an item for one path, as a caller may give.
    wf.AddItem(U("t->G->s"));
    ws.AddItem(U("t->G->s"));
    // Twice, as the dialog counts again and again over swapped records.
    for (int pass = 0; pass < 2; ++pass) {
      int32_t tf = -1, wrf = -1, ts = -1, wrs = -1;
      // Taken before counting, to tell below whether this round swapped any words.
      const std::vector<std::string> before = Dump(slow);
      // The list is passed in the first pass only; the second counts the rows as the first left
      // them and adds no words.
      CountTrainingResults(fast, tf, wrf, pass == 0 ? &wf : nullptr);
      plain::Count(slow, ts, wrs, pass == 0 ? &ws : nullptr);
      if (pass == 0) {
        rights += ts - wrs;
        wrongs += wrs;
        swapped += before != Dump(slow);
      }
      ASSERT_EQ(tf, ts) << "round " << round << " pass " << pass;
      ASSERT_EQ(wrf, wrs) << "round " << round << " pass " << pass;
      // Equal totals could hide different swaps, so the rows are compared as well.
      ASSERT_EQ(Dump(fast), Dump(slow)) << "round " << round << " pass " << pass;
    }
    ASSERT_EQ(Dump(wf), Dump(ws)) << "round " << round;
    // The shrinking pick list judges the same way.
    std::string kf, tf2, ks, ts2;
    fast.GetCurrentBlockWords(0, kf, tf2);
    // Without a block shown the expected texts stay empty, which is what the pick lists have to
    // give then.
    if (TTrainDataBlock* b = slow.CurrentBlock()) {
      TSortedStringsList keys, trans;
      for (int32_t j = 0; j < b->Count(); ++j) {
        // Judges empty answers as wrong, so words not answered yet stay in the list. The check may
        // swap words too, which is why the word is read only after it.
        if (plain::Check(*b, "", true, j, dir, nullptr) == 1) continue;
        keys.AddUnique(b->Entry(j)->Word.KeyWord);
        trans.AddUnique(b->Entry(j)->Word.Translation);
      }
      ks = keys.Joined();
      ts2 = trans.Joined();
    }
    ASSERT_EQ(kf, ks) << "round " << round;
    ASSERT_EQ(tf2, ts2) << "round " << round;
    // Building the pick lists judges the rows and may swap them, so both runs have to match again.
    ASSERT_EQ(Dump(fast), Dump(slow)) << "round " << round;
  }
  Preferances.TrainingFlags = saved;
  // Lower bounds on how often each outcome came up; without them the comparison could pass on runs
  // that hardly test the swapping.
  EXPECT_GT(rights, 3000);
  EXPECT_GT(wrongs, 3000);
  EXPECT_GT(swapped, 100);
}

// The wrong-answer list holds values: neither later judging (which swaps
// records), new answers, nor freeing the run changes what it received.
TEST(TrainRun, WrongWordsStayAsCountedWhenTheRunChangesOrGoes) {
  const uint8_t saved = Preferances.TrainingFlags;
  Preferances.TrainingFlags = 0;
  const std::string sample = "/eng/A sample long enough to live in a block of its own.";
  TLessonData a = Word("a long prompt shared by two rows", "the first long expected word", "tr", sample);
  TLessonData b = Word("a long prompt shared by two rows", "the second long expected word", "tr", sample);
  // Declared outside the inner scope, so it outlives the run whose words it received.
  TLessonDataListExt wrongList;
  {
    auto run = std::make_unique<TTrainDataList>("N", "F", 1);
    TTrainDataBlock* block = run->AddBlock("T->G->S");
    block->AddEntry(a)->Answer = "nonsense";
    block->AddEntry(b)->Answer = "nonsense too";
    // Past the only block, so it is judged as an earlier one.
    run->Current = 1;
    int32_t total = 0, wrong = 0;
    CountTrainingResults(*run, total, wrong, &wrongList);
    EXPECT_EQ(wrong, 2);
    // Now row 0 is answered with row 1's word: counting swaps the records.
    block->Entry(0)->Answer = "the second long expected word";
    // Row 0's answer fits row 1's word under the same prompt, so the words change places. No list
    // is passed, so the two words collected before stay the only ones.
    CountTrainingResults(*run, total, wrong, nullptr);
    EXPECT_EQ(block->Entry(0)->Word, b);
    EXPECT_EQ(block->Entry(1)->Word, a);
    // Changes the word now in row 1, which began as a; the list's copy has to keep the old sample.
    block->Entry(1)->Word.Sample = "changed";
  }
  ASSERT_EQ(wrongList.Count(), 1);
  ASSERT_EQ(wrongList.Item(0)->Words->Count(), 2);
  // Compared after the run is gone, in the order of the first count: a from row 0, then b from row
  // 1.
  EXPECT_EQ(*wrongList.Item(0)->Words->Word(0), a);
  EXPECT_EQ(*wrongList.Item(0)->Words->Word(1), b);
  Preferances.TrainingFlags = saved;
}
