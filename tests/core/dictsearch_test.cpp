/*
 * Searches a small dictionary built in memory and compares the result texts, their order, the
 * first hit and the return value with lists written by hand. The fixture fills a new dictionary
 * for each test that uses it and hands the search a fake tree; a result whose path the tree does
 * not report is dropped, so a test chooses survivors by choosing the tree's paths. A result text
 * is a node path, "||" and the found word. The last tests use the result list without a search, to
 * cut the path off a text and to filter by tree.
 */
#include "dictsearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp1251.h"
#include "dicttestutil.h"

namespace {

std::string Cp(const char* utf8) { return cp1251::FromUtf8(utf8); }

// Transcription and sample stay empty and the status is "1"; the searches here match on the key or
// the translation.
TLessonData Word(const std::string& key, const std::string& tr) {
  return testutil::MakeWord(key, tr, "", "", "1");
}

// Animals*hidden / " Pets " / Home*x and Yard; Verbs / Motion / Fast.
void FillFixture(TDictTopicsList& d) {
  // The "*hidden" tail and the blanks around " Pets " must not reach a result: "Animals*hidden", "
  // Pets " and "Home*x" have to come out as "Animals->Pets->Home".
  TDictNode* animals = d.AddNode("Animals*hidden");
  TDictNode* pets = animals->Groups()->AddNode(" Pets ");
  TLessonDataList* home = pets->SubGroups()->AddNode("Home*x")->Words();
  home->AddWord(Word(Cp("кошка"), "the cat"));
  home->AddWord(Word(Cp("кошки"), "cats"));
  // "cat" occurs first as part of "cathedral" and then as a word of its own, so a whole-word
  // search that gave up after the first occurrence would miss this entry.
  home->AddWord(Word(Cp("собор кот"), "cathedral cat"));
  // Serves two cases: the key has searchable text behind the "*", and the upper-case translation
  // tells a case-sensitive search from one that ignores case.
  home->AddWord(Word(Cp("бег*скрытый"), "RUN"));
  TLessonDataList* yard = pets->SubGroups()->AddNode("Yard")->Words();
  yard->AddWord(Word(Cp("бежать"), "run"));
  yard->AddWord(Word(Cp("кот"), "cat"));
  animals->Groups()->AddNode("Empty group");  // no subgroups
  TDictNode* verbs = d.AddNode("Verbs");
  // Both fields contain "run" here, which shows which field supplies the result text: "run" from
  // the key, or "to run" from the translation when that field is searched alone.
  verbs->Groups()->AddNode("Motion")->SubGroups()->AddNode("Fast")->Words()->AddWord(Word("run", "to run*x"));
}

// These end in the separator, so R() has only to append the word.
const char* const kHome = "Animals->Pets->Home||";
const char* const kYard = "Animals->Pets->Yard||";
const char* const kFast = "Verbs->Motion->Fast||";

// A tree given as its node paths in pre-order, with the selected node's index (-1: none).
class TFakeTree : public TSearchTree {
 public:
  TFakeTree(std::vector<std::string> paths, int selected) : paths_(std::move(paths)), selected_(selected) {}
  // Answers by position as well as by name: with Origin 1 the scan starts at the selected node, so
  // an earlier node counts as missing. With node 3 selected, "Animals->Pets->Home" at index 2 is
  // not found, while index 3 and later are. Any other Origin scans from index 0. The comparison
  // ignores case.
  bool PathExistsInTree(const TFindOptions& options, std::string_view path) const override {
    int start = options.Origin == 1 ? selected_ : (paths_.empty() ? -1 : 0);
    // Covers both an empty tree and Origin 1 without a selected node; no path exists in either.
    if (start < 0) return false;
    for (size_t i = static_cast<size_t>(start); i < paths_.size(); ++i)
      if (AnsiSameText(paths_[i], path)) return true;
    return false;
  }

 private:
  std::vector<std::string> paths_;
  int selected_;
};

// Tests select nodes by index in this list, so its order matters: 2 is Home, 3 is Yard and 7 is
// Fast. Inserting a path means adjusting those indexes.
const std::vector<std::string> kWholeTree = {"Animals",        "Animals->Pets", "Animals->Pets->Home",
                                             "Animals->Pets->Yard", "Animals->Empty group", "Verbs",
                                             "Verbs->Motion",  "Verbs->Motion->Fast"};

std::vector<std::string> Texts(const TFinderClass& f) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < f.Count(); ++i) out.push_back(f.Item(i)->Text);
  return out;
}

// Fields is a bit set: 1 searches the key, 2 the translation, 3 both and 0 neither. Direction 1
// returns the results in reverse order. Origin is not set here; tests that need it change the
// returned copy.
TFindOptions Options(const std::string& text, uint8_t caseSensitive = 0, uint8_t wholeWord = 0,
                     uint8_t fields = 3, uint8_t direction = 0) {
  TFindOptions o;
  o.Text = text;
  o.CaseSensitive = caseSensitive;
  o.WholeWord = wholeWord;
  o.Fields = fields;
  o.Direction = direction;
  return o;
}

std::string R(const char* path, const std::string& word) { return std::string(path) + word; }

class DictSearch : public ::testing::Test {
 protected:
  void SetUp() override { FillFixture(dict_); }
  TDictTopicsList dict_;
  // No node is selected, which suits searches with Origin 0; tests with Origin 1 build their own
  // tree.
  TFakeTree tree_{kWholeTree, -1};
  TFinderClass results_;
};

}  // namespace

TEST(FindOptions, Defaults) {
  EXPECT_TRUE(FindOptions.Text.empty());
  EXPECT_EQ(FindOptions.CaseSensitive, 0);
  EXPECT_EQ(FindOptions.WholeWord, 0);
  EXPECT_EQ(FindOptions.Direction, 0);
  EXPECT_EQ(FindOptions.Origin, 0);
  EXPECT_EQ(FindOptions.Fields, 3);
  EXPECT_EQ(Finder, nullptr);
}

TEST_F(DictSearch, OptionsTable) {
  struct Case {
    const char* name;
    TFindOptions options;
    std::vector<std::string> expected;
  };
  // A plain "run" has three hits in tree order: "RUN" in Home and "run" in Yard through their
  // translations, and "run" in Fast through its key. The other "run" rows change one option at a
  // time against that list. The "cat" rows do the same with four hits, where whole-word search
  // loses just "cats".
  const std::vector<Case> cases = {
      {"case ignored, shown as stored", Options("run"), {R(kHome, "RUN"), R(kYard, "run"), R(kFast, "run")}},
      {"case matters", Options("run", 1), {R(kYard, "run"), R(kFast, "run")}},
      {"case matters, upper", Options("RUN", 1), {R(kHome, "RUN")}},
      {"both fields match: KeyWord wins", Options("run", 0, 0, 3), {R(kHome, "RUN"), R(kYard, "run"), R(kFast, "run")}},
      {"KeyWord only", Options("run", 0, 0, 1), {R(kFast, "run")}},
      {"Translation only, cut at *", Options("run", 0, 0, 2), {R(kHome, "RUN"), R(kYard, "run"), R(kFast, "to run")}},
      {"no field", Options("run", 0, 0, 0), {}},
      {"empty text", Options(""), {}},
      {"absent text", Options("zebra"), {}},
      {"part of a word", Options("cat"),
       {R(kHome, "the cat"), R(kHome, "cats"), R(kHome, "cathedral cat"), R(kYard, "cat")}},
      // A later whole-word occurrence counts too (cathedral cat).
      {"whole word", Options("cat", 0, 1), {R(kHome, "the cat"), R(kHome, "cathedral cat"), R(kYard, "cat")}},
      {"reverse", Options("run", 0, 0, 3, 1), {R(kFast, "run"), R(kYard, "run"), R(kHome, "RUN")}},
      {"reverse inside a subgroup", Options("cat", 0, 0, 3, 1),
       {R(kYard, "cat"), R(kHome, "cathedral cat"), R(kHome, "cats"), R(kHome, "the cat")}},
      {"Cyrillic, case ignored", Options(Cp("КОТ")), {R(kHome, Cp("собор кот")), R(kYard, Cp("кот"))}},
      {"Cyrillic, case matters", Options(Cp("КОТ"), 1), {}},
      {"Cyrillic whole word", Options(Cp("кош"), 0, 1), {}},
      {"Cyrillic part", Options(Cp("кош")), {R(kHome, Cp("кошка")), R(kHome, Cp("кошки"))}},
      // Hidden text of a KeyWord is searched, but the result ends before the "*".
      {"hidden text", Options(Cp("скрытый")), {R(kHome, Cp("бег"))}},
  };
  // The result list is shared by the rows, and the first hit starts as "stale", so a row also
  // fails when a search leaves something of the one before it or does not clear the text after
  // finding nothing.
  for (const Case& c : cases) {
    std::string first = "stale";
    bool found = SearchDictionary(dict_, &tree_, c.options, first, results_);
    EXPECT_EQ(Texts(results_), c.expected) << c.name;
    EXPECT_EQ(found, !c.expected.empty()) << c.name;
    EXPECT_EQ(first, c.expected.empty() ? std::string() : c.expected.front()) << c.name;
    EXPECT_EQ(results_.Current, 0) << c.name;
  }
}

TEST_F(DictSearch, NewSearchReplacesResultsAndResetsCurrent) {
  std::string first;
  ASSERT_TRUE(SearchDictionary(dict_, &tree_, Options("cat"), first, results_));
  // "cat" has four hits, so 3 is the last valid index; it would point outside the list if the
  // empty search that follows did not reset it.
  results_.Current = 3;
  EXPECT_FALSE(SearchDictionary(dict_, &tree_, Options("zebra"), first, results_));
  EXPECT_EQ(results_.Count(), 0);
  EXPECT_EQ(results_.Current, 0);
  EXPECT_EQ(first, "");
}

TEST_F(DictSearch, OriginKeepsResultsFromTheSelectedNodeOn) {
  std::string first;
  TFindOptions o = Options("run");
  o.Origin = 1;
  // Index 3 is Yard. Home comes before it and loses its "RUN", while Yard itself and the later
  // Fast keep theirs.
  TFakeTree atYard(kWholeTree, 3);
  EXPECT_TRUE(SearchDictionary(dict_, &atYard, o, first, results_));
  EXPECT_EQ(Texts(results_), (std::vector<std::string>{R(kYard, "run"), R(kFast, "run")}));
  EXPECT_EQ(first, R(kYard, "run"));

  // No selected node: everything is dropped.
  TFakeTree noSelection(kWholeTree, -1);
  EXPECT_FALSE(SearchDictionary(dict_, &noSelection, o, first, results_));
  EXPECT_EQ(results_.Count(), 0);
  EXPECT_EQ(first, "");

  // Origin 0 ignores the selection.
  o.Origin = 0;
  // Index 7 is the last node, so if the selection counted here, one result would be left instead
  // of three.
  TFakeTree atLast(kWholeTree, 7);
  EXPECT_TRUE(SearchDictionary(dict_, &atLast, o, first, results_));
  EXPECT_EQ(results_.Count(), 3);
}

TEST_F(DictSearch, ResultsOutsideTheTreeAreDropped) {
  std::string first;
  // A tree showing only the Fast subgroup (a task's tree): the adjacent Home and
  // Yard results all go, the last one stays.
  TFakeTree taskTree({"Verbs", "Verbs->Motion", "verbs->MOTION->fast"}, -1);
  // The tree spells the path as "verbs->MOTION->fast", yet the surviving text keeps the
  // dictionary's own spelling: the tree decides whether a result stays, not how it reads.
  EXPECT_TRUE(SearchDictionary(dict_, &taskTree, Options("run"), first, results_));
  EXPECT_EQ(Texts(results_), std::vector<std::string>{R(kFast, "run")});
  EXPECT_EQ(first, R(kFast, "run"));

  TFakeTree emptyTree({}, -1);
  EXPECT_FALSE(SearchDictionary(dict_, &emptyTree, Options("run"), first, results_));
  // A null tree is accepted and behaves like an empty one: nothing is found.
  EXPECT_FALSE(SearchDictionary(dict_, nullptr, Options("run"), first, results_));
  EXPECT_EQ(results_.Count(), 0);
}

TEST_F(DictSearch, EmptyDictionaryFindsNothing) {
  TDictTopicsList empty;
  std::string first = "x";
  EXPECT_FALSE(SearchDictionary(empty, &tree_, Options("run"), first, results_));
  EXPECT_EQ(results_.Count(), 0);
  EXPECT_EQ(first, "");
}

TEST_F(DictSearch, LongPathAndWordAreNotCutInTheResult) {
  TDictTopicsList d;
  const std::string topic(200, 't'), group(100, 'g');
  // 251 letters and " cat" make 255 characters, so the match stands at the very end of a key of
  // that length.
  const std::string word = std::string(251, 'w') + " cat";
  d.AddNode(topic)->Groups()->AddNode(group)->SubGroups()->AddNode("s")->Words()->AddWord(Word(word, "x"));
  // The full path would begin with 200 + 2 + 100 = 302 characters. It is cut to 255, which leaves
  // 53 letters of the group and nothing of the subgroup. The tree must hold this same cut path, or
  // the result would be filtered out.
  const std::string path = (topic + "->" + group).substr(0, 255);
  TFakeTree tree({path}, -1);
  std::string first;
  ASSERT_TRUE(SearchDictionary(d, &tree, Options("CAT", 0, 1), first, results_));
  EXPECT_EQ(first, path + "||" + word);
  // The limit of 255 applies to the path and to the word separately; the joined text of 512
  // characters stays whole.
  EXPECT_EQ(first.size(), 255u + 2u + 255u);
}

TEST_F(DictSearch, GlobalResultList) {
  std::string first = "x";
  // The overload without a list argument writes to the list that Finder points to. While that is
  // null, the search answers false and clears the first hit.
  ASSERT_EQ(Finder, nullptr);
  EXPECT_FALSE(SearchDictionary(dict_, &tree_, Options("run"), first));
  EXPECT_EQ(first, "");
  TFinderClass global;
  Finder = &global;
  EXPECT_TRUE(SearchDictionary(dict_, &tree_, Options("run"), first));
  // Finder points to a local object, so it must be reset before the test ends. The test of the
  // defaults also expects it to be null.
  Finder = nullptr;
  EXPECT_EQ(global.Count(), 3);
  EXPECT_EQ(first, R(kHome, "RUN"));
}

TEST(FinderClass, ResultPath) {
  // The path ends at the first "||", so a second separator changes nothing. The limit of 255 holds
  // with or without a separator: one at position 300 comes too late to matter.
  const std::pair<std::string, std::string> cases[] = {
      {"a->b->c||word", "a->b->c"},
      {"a->b->c||w||x", "a->b->c"},
      {"no separator", "no separator"},
      {"||word", "||word"},  // a separator at the front gives the whole text
      {"", ""},
      {std::string(300, 'p') + "||w", std::string(255, 'p')},
      {std::string(300, 'p'), std::string(255, 'p')},
  };
  for (const auto& [text, path] : cases) EXPECT_EQ(FinderResultPath(text), path) << text;
}

TEST(FinderClass, FilterVisitsEveryResultOnce) {
  TFinderClass f;
  // Two neighbours and the last entry have to go. Those are the places where a loop that removes
  // entries while walking the list can skip one or run past the end.
  for (const char* t : {"a||1", "b||2", "b||3", "c||4", "b||5"}) f.AddResult(t);
  TFakeTree tree({"a", "c"}, -1);
  TFindOptions o;
  f.FilterByTree(o, &tree);
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"a||1", "c||4"}));
}
