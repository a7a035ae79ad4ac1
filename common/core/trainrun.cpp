/*
 * Builds a run by walking the dictionary tree and copying the words of accepted subgroups into
 * named blocks, then shuffles, judges and counts these copies, so the dictionary's own words are
 * not changed. Judging takes the typed answers stored by SetBlockAnswer and compares normalised
 * forms; it can swap words between rows, so even counting and collecting pick lists may alter a
 * block. All shuffles draw on one generator shared by the process.
 */
#include "trainrun.h"

#include <chrono>
#include <random>
#include <vector>

#include "cp1251.h"
#include "preferences.h"
#include "tasks.h"
#include "texthelpers.h"

// ---- Blocks and the list

TTrainEntry* TTrainDataBlock::AddEntry(const TLessonData& word) {
  auto e = std::make_unique<TTrainEntry>();
  e->Word = word;
  if (!Add(e.get())) throw std::bad_alloc();
  return e.release();
}

std::string_view PromptWord(const TTrainEntry& e, uint8_t direction) {
  // A direction other than 1 acts as 0. ExpectedWord must make the same choice reversed, or a row
  // would ask for the word it shows.
  return direction == 1 ? e.Word.KeyWord.view() : e.Word.Translation.view();
}

std::string_view ExpectedWord(const TTrainEntry& e, uint8_t direction) {
  return direction == 1 ? e.Word.Translation.view() : e.Word.KeyWord.view();
}

TTrainDataList::TTrainDataList(std::string_view nativeName, std::string_view foreignName, uint8_t direction)
    : NativeName(nativeName), ForeignName(foreignName), Direction(direction) {}

TTrainDataBlock* TTrainDataList::CurrentBlock() const {
  // Current starts at -1, so this relies on Get answering null for an index outside the list.
  TTrainBlock* b = BlockAt(Current);
  return b != nullptr ? b->Block.get() : nullptr;
}

TTrainDataBlock* TTrainDataList::AddBlock(std::string_view name) {
  auto b = std::make_unique<TTrainBlock>();
  b->Name = name;
  b->Block = std::make_unique<TTrainDataBlock>();
  if (!Add(b.get())) throw std::bad_alloc();
  // The list now owns the outer TTrainBlock, while the caller gets the inner block, which lives as
  // long as its owner. The inner block is created before Add, so other code can dereference Block
  // without a check.
  return b.release()->Block.get();
}

void TTrainDataList::ShuffleBlocks() {
  for (int32_t i = 0; i < Count(); ++i) ShuffleBlock(*BlockAt(i)->Block);
}

bool TTrainDataList::SetAnswer(int32_t row, std::string_view text) {
  TTrainDataBlock* b = CurrentBlock();
  return b != nullptr && SetBlockAnswer(*b, row, text);
}

std::string TTrainDataList::GetTranslation(int32_t row) const {
  TTrainDataBlock* b = CurrentBlock();
  return b != nullptr ? GetBlockTranslation(*b, row) : std::string();
}

void TTrainDataList::GetCurrentBlockWords(int32_t mode, std::string& keyWords, std::string& translations) {
  keyWords.clear();
  translations.clear();
  // Mode 0 judges the entries and may swap their words, which is why this method is not const.
  if (TTrainDataBlock* b = CurrentBlock()) CollectBlockWords(*b, mode, Direction, keyWords, translations);
}

int32_t TTrainDataList::IndexOfBlock(std::string_view name) const {
  // Only case is evened out. The caller must pass the name as MakeBlockName formed it; where names
  // repeat, the first block wins.
  const std::string key = AnsiUpper(name);
  for (int32_t i = 0; i < Count(); ++i)
    if (AnsiUpper(BlockAt(i)->Name) == key) return i;
  return -1;
}

// ---- Building

namespace {

// The block-name rule: a "*" from the second character on hides the rest; a
// leading "*" hides nothing.
std::string BlockNamePart(std::string_view name) {
  // Only the first star is looked at: "Verbs*2" gives "Verbs", while "*Verbs" and "*a*b" stay
  // whole.
  size_t star = name.find('*');
  if (star != std::string_view::npos && star > 0) name = name.substr(0, star);
  return Trim(name);
}

struct TNoVisit {
  void operator()(const TDictNode&, uint8_t) const {}
};

// Walks the tree in order, telling `visit` of every topic and group (with its
// level), and appends a block for every subgroup `keep` accepts.
template <class Keep, class Visit = TNoVisit>
void WalkTree(const TDictTopicsList& dict, TTrainDataList& list, Keep keep, Visit visit = {}) {
  for (TDictNode* topic : dict) {
    visit(*topic, dkTopic);
    if (topic->Groups() == nullptr) continue;
    for (TDictNode* group : *topic->Groups()) {
      visit(*group, dkGroup);
      if (group->SubGroups() == nullptr) continue;
      // Counts every subgroup of the group, kept or not, because the task's contents are looked up
      // by this position. Counting only the kept ones would shift the position of those that
      // follow.
      int32_t k = 0;
      for (TDictNode* sub : *group->SubGroups()) {
        if (keep(*topic, *group, *sub, k)) {
          TTrainDataBlock* block = list.AddBlock(MakeBlockName(topic->Name, group->Name, sub->Name));
          FillTrainDataBlock(*block, sub->Words());
        }
        ++k;
      }
    }
  }
}

bool TaskHolds(const TTaskData* task, const TDictNode& topic, const TDictNode& group, const TDictNode& sub,
               int32_t k) {
  if (task == nullptr) return true;
  return task->Contents != nullptr && task->Contents->Find(topic.Name, group.Name, sub.Name, k) >= 0;
}

}  // namespace

std::string MakeBlockName(std::string_view topic, std::string_view group, std::string_view subgroup) {
  // The limit applies to the joined path, so a very long topic name can push the group and
  // subgroup out, and different subgroups may then share a block name.
  return CutTo(BlockNamePart(topic) + "->" + BlockNamePart(group) + "->" + BlockNamePart(subgroup), 255);
}

void FillTrainDataBlock(TTrainDataBlock& block, const TLessonDataList* words) {
  // The block has already been appended at this point, so a subgroup without words still yields an
  // empty block.
  if (words == nullptr) return;
  for (TLessonData* w : *words) block.AddEntry(*w);
}

void FillTrainDataList(const TDictTopicsList* dict, TTrainDataList& list) {
  FillTrainDataListForTask(dict, list, nullptr);
}

void FillTrainDataListForTask(const TDictTopicsList* dict, TTrainDataList& list, const TTaskData* task) {
  if (dict == nullptr) return;
  WalkTree(*dict, list, [task](const TDictNode& t, const TDictNode& g, const TDictNode& s, int32_t k) {
    return TaskHolds(task, t, g, s, k);
  });
}

void FillTrainDataListFromNode(const TDictTopicsList* dict, TTrainDataList& list, const TTaskData* task,
                               std::string_view path) {
  if (dict == nullptr) return;
  const std::string wanted = AnsiUpper(Trim(path));
  // Set once and never reset: everything after the first match counts as started, including later
  // topics.
  bool started = false;
  // Paths of the node being visited: names cut at any "*", trimmed, 255 bytes.
  std::string topicPath, groupPath;
  // WalkTree calls this for a topic or group before it offers the subgroups below, so groupPath is
  // current when `keep` extends it. A match on a topic or group starts with its first subgroup.
  auto visit = [&](const TDictNode& node, uint8_t level) {
    if (level == dkTopic) {
      topicPath = CutTo(NodePathPart(node.Name), 255);
      if (!started && AnsiUpper(topicPath) == wanted) started = true;
    } else {
      groupPath = CutTo(topicPath + "->" + NodePathPart(node.Name), 255);
      if (!started && AnsiUpper(groupPath) == wanted) started = true;
    }
  };
  auto keep = [&](const TDictNode& t, const TDictNode& g, const TDictNode& s, int32_t k) {
    // The path is tested before the task is asked, so a subgroup the task does not hold can still
    // mark the starting point; it gets no block itself, but later ones do.
    if (!started && AnsiUpper(CutTo(groupPath + "->" + NodePathPart(s.Name), 255)) == wanted) started = true;
    return started && TaskHolds(task, t, g, s, k);
  };
  WalkTree(*dict, list, keep, visit);
}

// ---- Shuffling

namespace {

std::mt19937_64& TrainRandom() {
  // Built on first use and kept for the life of the process. std::random_device may throw where no
  // entropy source is available, hence the clock value as a base.
  static std::mt19937_64 rng = [] {
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device rd;
      seed ^= (static_cast<uint64_t>(rd()) << 32) ^ rd();
    } catch (const std::exception&) {
      // The clock alone then.
    }
    return std::mt19937_64(seed);
  }();
  return rng;
}

}  // namespace

// Replaces the generator's state, so the same seed followed by the same calls repeats the same
// orders within one standard library; the distribution's algorithm is not fixed by the C++
// standard.
void SetTrainRandomSeed(uint64_t seed) { TrainRandom().seed(seed); }

void ShuffleBlock(TTrainDataBlock& block) {
  const int32_t n = block.Count();
  if (n < 2) return;
  // The pointers are copied out before the block is detached. Between DetachAll and the matching
  // Add, this vector holds the only reference to each entry.
  std::vector<void*> items(block.Items(), block.Items() + n);
  // Fisher-Yates: every order equally likely, linear time.
  auto& rng = TrainRandom();
  // The range shrinks with i. For three entries the picks are 0..2 and then 0..1, giving 3 * 2 = 6
  // equally likely paths, one for each order. Picking from the full range each time would favour
  // some orders.
  for (int32_t i = n - 1; i > 0; --i) {
    std::uniform_int_distribution<int32_t> pick(0, i);
    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(pick(rng))]);
  }
  block.DetachAll();
  // Re-adding the same number of slots cannot fail for lack of room the
  // detached slots just left, but keep ownership safe if it ever does.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!block.Add(items[i])) {
      // Starts at i because the entries before it belong to the block again and would otherwise be
      // freed twice.
      for (size_t j = i; j < items.size(); ++j) block.FreeItem(items[j]);
      throw std::bad_alloc();
    }
  }
}

// ---- Answers and judging

bool SetBlockAnswer(TTrainDataBlock& block, int32_t index, std::string_view text) {
  TTrainEntry* e = block.Entry(index);
  if (e == nullptr) return false;
  e->Answer = Trim(text);
  return true;
}

std::string GetBlockTranslation(const TTrainDataBlock& block, int32_t index) {
  TTrainEntry* e = block.Entry(index);
  return e != nullptr ? e->Word.Translation.str() : std::string();
}

void SwapBlockEntries(TTrainDataBlock& block, int32_t i, int32_t j) {
  TTrainEntry* a = block.Entry(i);
  TTrainEntry* b = block.Entry(j);
  if (a == nullptr || b == nullptr || a == b) return;
  // Only the words change places. Each answer stays in the row where it was typed.
  std::swap(a->Word, b->Word);
}

namespace {

// upper(trim(StripParens(upper(word)))): the form an expected word is compared in.
std::string NormalisedExpected(std::string_view word) { return AnsiUpper(Trim(StripParens(AnsiUpper(word)))); }
// Without parentheses the outer spaces stay. That does no harm as long as both prompts being
// compared pass through this function.
std::string NormalisedPrompt(std::string_view word) { return StripParens(AnsiUpper(word)); }

}  // namespace

bool FindAlternativeAnswer(const TTrainDataBlock& block, std::string_view prompt, std::string_view answer,
                           int32_t& index, uint8_t direction) {
  const std::string p = AnsiUpper(prompt);
  const std::string a = AnsiUpper(answer);
  for (int32_t j = 0; j < block.Count(); ++j) {
    const TTrainEntry& e = *block.Entry(j);
    if (NormalisedPrompt(PromptWord(e, direction)) == p && NormalisedExpected(ExpectedWord(e, direction)) == a) {
      // The first match wins, and `index` is left untouched when there is none. Called from Judge
      // this is never the row being judged, since that row's expected word has already been found
      // to differ.
      index = j;
      return true;
    }
  }
  return false;
}

namespace {

// CheckBlockAnswer with the wrong-answer item of the block remembered in
// `item` between calls on the same block: FindByPath always answers the
// first matching item and items are only appended, so the first lookup holds
// for the rest of the block (a count of many blocks stays linear).
int32_t Judge(TTrainDataBlock& block, std::string_view blockName, bool judgeEmpty, int32_t index,
              uint8_t direction, TLessonDataListExt* wrong, TLessonDataExtItem*& item) {
  TTrainEntry* e = block.Entry(index);
  if (e == nullptr) return 1;
  const std::string expected = NormalisedExpected(ExpectedWord(*e, direction));
  const std::string trimmedAnswer = Trim(e->Answer);
  const std::string answer = StripParens(AnsiUpper(trimmedAnswer));
  // Tested before the empty case, so an expected word that normalises to nothing, such as "(x)",
  // makes an empty answer right and not unanswered.
  if (expected == answer) return 1;
  // Looks at the answer before its parentheses are stripped: "(x)" normalises to nothing, yet
  // counts as typed and is judged.
  if (!judgeEmpty && trimmedAnswer.empty()) return 2;
  const std::string prompt = NormalisedPrompt(PromptWord(*e, direction));
  // Lets rows with the same prompt be answered in any order. If rows 0 and 1 expect A and B but
  // hold the answers B and A, judging row 0 swaps the words, and row 1 then matches directly.
  if ((Preferances.TrainingFlags & KeepFiledLink) == 0) {
    int32_t j = -1;
    if (FindAlternativeAnswer(block, prompt, answer, j, direction)) {
      SwapBlockEntries(block, index, j);
      return 1;
    }
  }
  if (wrong != nullptr) {
    // Looked up only once a word is wrong, so a block without mistakes adds no item. Blocks of the
    // same name share one.
    if (item == nullptr) item = wrong->FindByPath(blockName);
    if (item == nullptr) item = wrong->AddItem(blockName);
    if (!item->Words) item->Words = std::make_unique<TLessonDataList>();
    item->Words->AddWord(e->Word);
  }
  return 0;
}

}  // namespace

int32_t CheckBlockAnswer(TTrainDataBlock& block, std::string_view blockName, bool judgeEmpty, int32_t index,
                         uint8_t direction, TLessonDataListExt* wrong) {
  // A single call has nothing to remember, so the lookup starts afresh.
  TLessonDataExtItem* item = nullptr;
  return Judge(block, blockName, judgeEmpty, index, direction, wrong, item);
}

void CountTrainingResults(TTrainDataList& list, int32_t& total, int32_t& wrong, TLessonDataListExt* wrongList) {
  total = 0;
  wrong = 0;
  // With Current at -1 the loop does not run and both counts stay 0; a Current past the end stops
  // at the last block.
  for (int32_t i = 0; i <= list.Current && i < list.Count(); ++i) {
    TTrainBlock* b = list.BlockAt(i);
    TTrainDataBlock& block = *b->Block;
    const bool judgeEmpty = i != list.Current;
    // Must be reset for each block, or the wrong words of one block would be filed under the name
    // of another.
    TLessonDataExtItem* item = nullptr;
    for (int32_t j = 0; j < block.Count(); ++j) {
      ++total;
      int32_t r = Judge(block, b->Name, judgeEmpty, j, list.Direction, wrongList, item);
      if (r == 0) ++wrong;
      // Takes back the increment above: ten entries in the block shown, three of them unanswered,
      // add 7 to the total.
      if (r == 2) --total;
    }
  }
}

// ---- Pick lists

int32_t TSortedStringsList::Compare(const void* a, const void* b) const {
  // std::string compares its bytes as unsigned, so cp1251 letters from 0x80 up sort after ASCII.
  int c = static_cast<const std::string*>(a)->compare(*static_cast<const std::string*>(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TSortedStringsList::AddUnique(std::string_view s) {
  auto copy = std::make_unique<std::string>(CutTo(s, 255));
  // A refused Add, as for a duplicate, leaves the copy with the smart pointer, which frees it.
  if (Add(copy.get())) copy.release();
}

std::string TSortedStringsList::Joined() const {
  size_t n = 0;
  // One byte more per string for its ";": "a" and "bc" need 2 + 3 = 5 bytes for "a;bc;".
  for (int32_t i = 0; i < Count(); ++i) n += String(i).size() + 1;
  std::string out;
  out.reserve(n);
  for (int32_t i = 0; i < Count(); ++i) {
    out += String(i);
    out += ';';
  }
  return out;
}

void CollectBlockWords(TTrainDataBlock& block, int32_t mode, uint8_t direction, std::string& keyWords,
                       std::string& translations) {
  TSortedStringsList keys, translated;
  if (mode == 0 || mode == 1) {
    for (int32_t j = 0; j < block.Count(); ++j) {
      // Empty answers are judged here, so an unanswered word counts as not yet right and is
      // listed. With no list for wrong words, the empty block name is never used.
      if (mode == 0 && CheckBlockAnswer(block, "", true, j, direction, nullptr) == 1) continue;
      const TTrainEntry& e = *block.Entry(j);
      // The two lists sort and drop duplicates separately, so the same position in both texts need
      // not belong to the same entry.
      keys.AddUnique(e.Word.KeyWord);
      translated.AddUnique(e.Word.Translation);
    }
  }
  keyWords = keys.Joined();
  translations = translated.Joined();
}
