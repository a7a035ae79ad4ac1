#include "trainrun.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <random>
#include <vector>

#include "cp1251.h"
#include "preferences.h"
#include "tasks.h"
#include "texthelpers.h"

// ---- Blocks and the list

TTrainEntry* TTrainDataBlock::AddEntry(const TLessonData& word) {
  auto e = std::make_unique<TTrainEntry>();
  // Texts of its own rather than the dictionary's shared ones: made right
  // after the entry, they lie beside it, and a count reads them all.
  TLessonData& w = e->Word;
  w.Kind = word.Kind;
  w.KeyWord = word.KeyWord.view();
  w.Translation = word.Translation.view();
  w.Transcription = word.Transcription.view();
  w.Sample = word.Sample.view();
  w.Status = word.Status.view();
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

// ---- Judging a whole block at once.
//
// A count may run after every keystroke over a training of 100,000 words.
// With the same-prompt search the texts are normalised once per entry into
// one reused buffer (no allocation per entry), and the search compares a hash
// of the normalised pair before it compares any text; without it each answer
// is compared in place and nothing is built. The rules are those of
// CheckBlockAnswer and FindAlternativeAnswer exactly.

const uint8_t* UpperTable() {
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = AnsiUpperChar(static_cast<uint8_t>(i));
    return t;
  }();
  return table.data();
}

// A text of at most 255 bytes, as every field and answer is.
struct TShortText {
  char b[256];
  size_t n = 0;
  std::string_view view() const { return {b, n}; }
};

void UpperInto(std::string_view s, TShortText& out) {
  const uint8_t* t = UpperTable();
  s = s.substr(0, 255);
  out.n = s.size();
  for (size_t i = 0; i < s.size(); ++i) out.b[i] = static_cast<char>(t[static_cast<uint8_t>(s[i])]);
}

std::string_view TrimView(std::string_view s) {
  size_t a = 0, e = s.size();
  while (a < e && static_cast<uint8_t>(s[a]) <= 32) ++a;
  while (e > a && static_cast<uint8_t>(s[e - 1]) <= 32) --e;
  return s.substr(a, e - a);
}

// StripParens: the first "(" through the first ")" after it removed, then
// trimmed; a text without such a pair stays as it is (untrimmed).
void StripParensInto(std::string_view s, TShortText& out) {
  s = s.substr(0, 255);
  const size_t open = s.find('(');
  const size_t close = s.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) {
    out.n = s.size();
    std::copy(s.begin(), s.end(), out.b);
    return;
  }
  const std::string_view head = s.substr(0, open), tail = s.substr(close + 1);
  char tmp[256];
  std::copy(head.begin(), head.end(), tmp);
  std::copy(tail.begin(), tail.end(), tmp + head.size());
  const std::string_view t = TrimView(std::string_view(tmp, head.size() + tail.size()));
  out.n = t.size();
  std::copy(t.begin(), t.end(), out.b);
}

void NormalisePrompt(std::string_view word, TShortText& out) {
  TShortText up;
  UpperInto(word, up);
  StripParensInto(up.view(), out);
}

void NormaliseExpected(std::string_view word, TShortText& out) {
  TShortText up, stripped;
  UpperInto(word, up);
  StripParensInto(up.view(), stripped);
  UpperInto(TrimView(stripped.view()), out);
}

// ---- Comparing an answer in place.
//
// The table maps no byte to or from "(", ")" or a blank, and upper-casing
// twice changes nothing more. Then the expected form and the answer form are
// alike "the text without its first (...), trimmed", compared case-blind, and
// a count of the kept order (KeepFiledLink) copies no text at all.

bool TableKeepsShape() {
  const uint8_t* t = UpperTable();
  for (int c = 0; c < 256; ++c) {
    const uint8_t u = t[c];
    if (t[u] != u || (u == '(') != (c == '(') || (u == ')') != (c == ')') || (u <= 32) != (c <= 32))
      return false;
  }
  return true;
}

bool InPlaceCompare() {
  static const bool ok = TableKeepsShape();
  return ok;
}

// A text with one part cut out of it: `head` then `tail`.
struct TCutText {
  std::string_view head, tail;
  size_t size() const { return head.size() + tail.size(); }
};

bool IsBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

// Where in `s`, from `from` on, the first byte equal to `a` or `b` lies; the
// size of `s` when there is none. Eight bytes at a time, never past the end:
// the texts are short, and memchr's vector reads reach past them into lines
// nobody asked for.
size_t FindEither(std::string_view s, size_t from, char a, char b) {
  size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
    const uint64_t ma = kOnes * static_cast<uint8_t>(a), mb = kOnes * static_cast<uint8_t>(b);
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      const uint64_t xa = x ^ ma, xb = x ^ mb;
      // The lowest flagged byte is the first zero byte; flags above it may be false.
      const uint64_t hit = ((xa - kOnes) & ~xa & kHigh) | ((xb - kOnes) & ~xb & kHigh);
      if (hit != 0) return i + static_cast<size_t>(std::countr_zero(hit)) / 8;
    }
  }
  for (; i < s.size(); ++i)
    if (s[i] == a || s[i] == b) return i;
  return s.size();
}

// Trim(StripParens(s)) as two pieces of `s`.
TCutText CutParensTrimmed(std::string_view s) {
  s = s.substr(0, 255);
  TCutText t{s, {}};
  // StripParens cuts only when the first ")" follows the first "(".
  const size_t open = FindEither(s, 0, '(', ')');
  if (open < s.size() && s[open] == '(') {
    const size_t close = FindEither(s, open + 1, ')', ')');
    if (close < s.size()) {
      t.head = s.substr(0, open);
      t.tail = s.substr(close + 1);
    }
  }
  while (!t.head.empty() && IsBlank(t.head.front())) t.head.remove_prefix(1);
  if (t.head.empty())
    while (!t.tail.empty() && IsBlank(t.tail.front())) t.tail.remove_prefix(1);
  while (!t.tail.empty() && IsBlank(t.tail.back())) t.tail.remove_suffix(1);
  if (t.tail.empty())
    while (!t.head.empty() && IsBlank(t.head.back())) t.head.remove_suffix(1);
  return t;
}

// Upper-cases the ASCII letters of eight bytes below 0x80.
uint64_t UpperAscii8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t fromA = x + kOnes * (0x80 - 'a');      // high bit: byte >= 'a'
  const uint64_t pastZ = x + kOnes * (0x80 - 'z' - 1);  // high bit: byte > 'z'
  return x - (((fromA & ~pastZ) & (kOnes * 0x80)) >> 2);
}

// AnsiUpper(a) == AnsiUpper(b) for texts of the same length `n`; eight bytes
// at a time while they are ASCII.
bool SameUpperRun(const char* a, const char* b, size_t n) {
  const uint8_t* t = UpperTable();
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x == y) continue;
    if (((x | y) & kHigh) == 0) {
      if (UpperAscii8(x) != UpperAscii8(y)) return false;
      continue;
    }
    for (size_t k = i; k < i + 8; ++k)
      if (t[static_cast<uint8_t>(a[k])] != t[static_cast<uint8_t>(b[k])]) return false;
  }
  for (; i < n; ++i)
    if (t[static_cast<uint8_t>(a[i])] != t[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

bool SameUpper(const TCutText& a, const TCutText& b) {
  if (a.size() != b.size()) return false;
  if (a.tail.empty() && b.tail.empty()) return SameUpperRun(a.head.data(), b.head.data(), a.head.size());
  char x[256], y[256];
  std::copy(a.head.begin(), a.head.end(), x);
  std::copy(a.tail.begin(), a.tail.end(), x + a.head.size());
  std::copy(b.head.begin(), b.head.end(), y);
  std::copy(b.tail.begin(), b.tail.end(), y + b.head.size());
  return SameUpperRun(x, y, a.size());
}

// CheckBlockAnswer without the same-prompt search, before any wrong word is
// copied: 1 right, 2 unanswered, 0 wrong.
int32_t JudgeKept(const TTrainEntry& e, uint8_t direction, bool judgeEmpty) {
  const std::string_view answer = TrimView(e.Answer.view());
  if (SameUpper(CutParensTrimmed(ExpectedWord(e, direction)), CutParensTrimmed(answer))) return 1;
  return !judgeEmpty && answer.empty() ? 2 : 0;
}

uint64_t PairKey(std::string_view prompt, std::string_view expected) {
  const std::hash<std::string_view> h;
  return h(prompt) * 0x9E3779B97F4A7C15ull ^ h(expected);
}

// The wrong-answer item of a path: the first whose path matches, else a new one.
struct TFindByPath {
  TLessonDataExtItem* operator()(TLessonDataListExt& wrong, std::string_view path) const {
    TLessonDataExtItem* item = wrong.FindByPath(path);
    return item != nullptr ? item : wrong.AddItem(path);
  }
};

// A wrong word's copy under the block's item; `item` remembers that item
// between calls.
template <class Find>
inline void CopyWrong(const TTrainEntry& e, std::string_view blockName, TLessonDataListExt* wrong,
                      TLessonDataExtItem*& item, Find& find) {
  if (wrong == nullptr) return;
  if (item == nullptr) item = find(*wrong, blockName);
  if (!item->Words) item->Words = std::make_unique<TLessonDataList>();
  item->Words->AddWord(e.Word);
}

class TBlockJudge {
 public:
  // The normalised forms of every entry of `block`, kept in step with swaps.
  // The prompts are needed only by the same-prompt search.
  TBlockJudge(TTrainDataBlock& block, uint8_t direction, bool copies = false) {
    Reset(block, direction, copies);
  }

  // Judges another block; the buffers stay, so a count of many blocks
  // allocates them once.
  // `copies`: wrong words will be copied, so their other texts are wanted too.
  void Reset(TTrainDataBlock& block, uint8_t direction, bool copies = false) {
    block_ = &block;
    direction_ = direction;
    copies_ = copies;
    const int32_t n = block.Count();
    const bool prompts = (Preferances.TrainingFlags & KeepFiledLink) == 0;
    search_ = prompts;
    inPlace_ = !prompts && InPlaceCompare();
    if (inPlace_) return;  // nothing to build
    forms_.assign(static_cast<size_t>(n), TForms());
    text_.clear();
    text_.reserve(static_cast<size_t>(n) * 48);
    TShortText t;
    void* const* items = block.Items();
    for (int32_t j = 0; j < std::min(n, kAhead); ++j) AskForEntry(items[j]);
    for (int32_t j = 0; j < n; ++j) {
      if (j + kAhead < n) AskForEntry(items[j + kAhead]);
      if (j + kAhead / 2 < n) AskForTexts(items[j + kAhead / 2]);
      const TTrainEntry& e = *static_cast<const TTrainEntry*>(items[j]);
      TForms& f = forms_[static_cast<size_t>(j)];
      if (prompts) {
        NormalisePrompt(PromptWord(e, direction), t);
        f.promptAt = Append(t.view());
        f.promptLen = static_cast<uint32_t>(t.n);
      }
      NormaliseExpected(ExpectedWord(e, direction), t);
      f.expectedAt = Append(t.view());
      f.expectedLen = static_cast<uint32_t>(t.n);
      if (prompts) f.key = PairKey(Prompt(f), Expected(f));
    }
    // Swaps only move the pairs between rows, so the block's set of pair keys
    // stays as it is: most wrong answers are ruled out by it at once.
    keys_.clear();
    if (prompts) {
      for (const TForms& f : forms_) keys_.push_back(f.key);
      std::sort(keys_.begin(), keys_.end());
    }
  }

  // CheckBlockAnswer for entry `index`; `item` remembers the block's
  // wrong-answer item between calls; `find` looks it up (FindByPath, or a
  // quicker equivalent).
  template <class Find = TFindByPath>
  int32_t Judge(std::string_view blockName, bool judgeEmpty, int32_t index, TLessonDataListExt* wrong,
                TLessonDataExtItem*& item, Find&& find = {}) {
    TTrainEntry* e = block_->Entry(index);
    if (e == nullptr) return 1;
    if (inPlace_) {
      const int32_t r = JudgeKept(*e, direction_, judgeEmpty);
      if (r == 0) CopyWrong(*e, blockName, wrong, item, find);
      return r;
    }
    TForms& f = forms_[static_cast<size_t>(index)];
    const std::string_view trimmedAnswer = TrimView(e->Answer.view());
    TShortText up, answer;
    UpperInto(trimmedAnswer, up);
    StripParensInto(up.view(), answer);
    if (Expected(f) == answer.view()) return 1;
    if (!judgeEmpty && trimmedAnswer.empty()) return 2;
    if (search_) {
      // FindAlternativeAnswer upper-cases both normalised texts once more.
      TShortText p, a;
      UpperInto(Prompt(f), p);
      UpperInto(answer.view(), a);
      const uint64_t key = PairKey(p.view(), a.view());
      const bool maybe = std::binary_search(keys_.begin(), keys_.end(), key);
      for (size_t j = 0; maybe && j < forms_.size(); ++j) {
        const TForms& g = forms_[j];
        if (g.key == key && Prompt(g) == p.view() && Expected(g) == a.view()) {
          Swap(index, static_cast<int32_t>(j));
          return 1;
        }
      }
    }
    CopyWrong(*e, blockName, wrong, item, find);
    return 0;
  }

 private:
  // Entries and their texts lie apart on the heap: ask for the entries some
  // rows ahead and for their texts half as far, so the walk does not wait
  // on each one in turn.
  static constexpr int32_t kAhead = 32;
  // An entry spans two or three cache lines; its answer is in the last.
  static void AskForEntry(const void* entry) {
    const char* e = static_cast<const char*>(entry);
    PrefetchText(e);
    PrefetchText(e + sizeof(TTrainEntry) - 1);
  }
  void AskForTexts(const void* entry) const {
    const TTrainEntry& e = *static_cast<const TTrainEntry*>(entry);
    PrefetchText(ExpectedWord(e, direction_).data());
    PrefetchText(e.Answer.data());
    if (search_) PrefetchText(PromptWord(e, direction_).data());
    if (copies_) PrefetchWord(e.Word);
  }

  struct TForms {
    uint32_t promptAt = 0, promptLen = 0, expectedAt = 0, expectedLen = 0;
    uint64_t key = 0;
  };
  uint32_t Append(std::string_view s) {
    const auto at = static_cast<uint32_t>(text_.size());
    text_.append(s);
    return at;
  }
  std::string_view Prompt(const TForms& f) const { return {text_.data() + f.promptAt, f.promptLen}; }
  std::string_view Expected(const TForms& f) const { return {text_.data() + f.expectedAt, f.expectedLen}; }
  void Swap(int32_t i, int32_t j) {
    if (i == j) return;
    SwapBlockEntries(*block_, i, j);
    std::swap(forms_[static_cast<size_t>(i)], forms_[static_cast<size_t>(j)]);
  }

  TTrainDataBlock* block_ = nullptr;
  uint8_t direction_ = 1;
  bool copies_ = false;
  bool search_ = false;   // the same-prompt search runs (KeepFiledLink clear)
  bool inPlace_ = false;  // no search: answers compared in place, no forms built
  std::vector<TForms> forms_;
  std::vector<uint64_t> keys_;  // every row's pair key, sorted
  std::string text_;  // every normalised text of the block, back to back
};

}  // namespace

int32_t CheckBlockAnswer(TTrainDataBlock& block, std::string_view blockName, bool judgeEmpty, int32_t index,
                         uint8_t direction, TLessonDataListExt* wrong) {
  if (block.Entry(index) == nullptr) return 1;
  TBlockJudge judge(block, direction);
  TLessonDataExtItem* item = nullptr;
  return judge.Judge(blockName, judgeEmpty, index, wrong, item);
}

namespace {

// FindByPath over a whole count: the list's path keys indexed once (a count
// over many blocks would otherwise compare every block with every item).
// Items are only appended while counting, and the first item of a key wins,
// as FindByPath's does.
class TWrongItemIndex {
 public:
  TLessonDataExtItem* operator()(TLessonDataListExt& wrong, std::string_view path) {
    if (!built_) {
      for (TLessonDataExtItem* item : wrong) byKey_.emplace(DictPathKey(item->Path), item);
      built_ = true;
    }
    std::string key = DictPathKey(path);
    auto it = byKey_.find(key);
    if (it != byKey_.end()) return it->second;
    TLessonDataExtItem* item = wrong.AddItem(path);
    byKey_.emplace(DictPathKey(item->Path), item);
    return item;
  }

 private:
  bool built_ = false;
  std::unordered_map<std::string, TLessonDataExtItem*> byKey_;
};

}  // namespace

namespace {

// The rows of blocks 0..last in order, as one walk.
class TRowWalk {
 public:
  TRowWalk(const TTrainDataList& list, int32_t last) : list_(list), last_(last) {}
  // The next entry, or nullptr past the last row.
  const TTrainEntry* Next() {
    while (row_ + 1 >= count_) {
      if (++block_ > last_) return nullptr;
      const TTrainDataBlock& b = *list_.BlockAt(block_)->Block;
      items_ = b.Items();
      count_ = b.Count();
      row_ = -1;
    }
    return static_cast<const TTrainEntry*>(items_[++row_]);
  }

 private:
  const TTrainDataList& list_;
  int32_t last_;
  int32_t block_ = -1, row_ = -1, count_ = 0;
  void* const* items_ = nullptr;
};

// The count without the same-prompt search: nothing is swapped, so each
// entry is judged on its own, and the walk asks for entries and their texts
// some rows ahead, across block ends too.
void CountKept(TTrainDataList& list, int32_t last, int32_t& total, int32_t& wrong, TLessonDataListExt* wrongList) {
  const uint8_t d = list.Direction;
  const bool copies = wrongList != nullptr;
  constexpr int kAhead = 32;
  TRowWalk entries(list, last), texts(list, last);
  auto askEntry = [](const TTrainEntry* e) {
    if (e == nullptr) return;
    PrefetchText(reinterpret_cast<const char*>(e));
    PrefetchText(reinterpret_cast<const char*>(e) + sizeof(TTrainEntry) - 1);
  };
  auto askTexts = [d, copies](const TTrainEntry* e) {
    if (e == nullptr) return;
    // The expected word may end on the next line; an answer seldom does.
    const std::string_view x = ExpectedWord(*e, d);
    PrefetchText(x.data());
    if (!x.empty()) PrefetchText(x.data() + x.size() - 1);
    PrefetchText(e->Answer.data());
    if (copies) PrefetchWord(e->Word);
  };
  for (int k = 0; k < kAhead; ++k) askEntry(entries.Next());
  for (int k = 0; k < kAhead / 2; ++k) askTexts(texts.Next());
  TWrongItemIndex index;
  for (int32_t i = 0; i <= last; ++i) {
    TTrainBlock* b = list.BlockAt(i);
    const TTrainDataBlock& block = *b->Block;
    const bool judgeEmpty = i != list.Current;
    TLessonDataExtItem* item = nullptr;
    for (int32_t j = 0; j < block.Count(); ++j) {
      askEntry(entries.Next());
      askTexts(texts.Next());
      const TTrainEntry& e = *static_cast<const TTrainEntry*>(block.Items()[j]);
      const int32_t r = JudgeKept(e, d, judgeEmpty);
      if (r == 2) continue;
      ++total;
      if (r == 0) {
        ++wrong;
        CopyWrong(e, b->Name, wrongList, item, index);
      }
    }
  }
}

}  // namespace

void CountTrainingResults(TTrainDataList& list, int32_t& total, int32_t& wrong, TLessonDataListExt* wrongList) {
  total = 0;
  wrong = 0;
  if ((Preferances.TrainingFlags & KeepFiledLink) != 0 && InPlaceCompare()) {
    CountKept(list, std::min(list.Current, list.Count() - 1), total, wrong, wrongList);
    return;
  }
  TWrongItemIndex index;
  std::optional<TBlockJudge> judge;
  for (int32_t i = 0; i <= list.Current && i < list.Count(); ++i) {
    TTrainBlock* b = list.BlockAt(i);
    TTrainDataBlock& block = *b->Block;
    const bool judgeEmpty = i != list.Current;
    if (judge)
      judge->Reset(block, list.Direction, wrongList != nullptr);
    else
      judge.emplace(block, list.Direction, wrongList != nullptr);
    TLessonDataExtItem* item = nullptr;
    for (int32_t j = 0; j < block.Count(); ++j) {
      ++total;
      int32_t r = judge->Judge(b->Name, judgeEmpty, j, wrongList, item, index);
      if (r == 0) ++wrong;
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
    std::optional<TBlockJudge> judge;
    if (mode == 0) judge.emplace(block, direction);
    TLessonDataExtItem* item = nullptr;
    for (int32_t j = 0; j < block.Count(); ++j) {
      if (mode == 0 && judge->Judge("", true, j, nullptr, item) == 1) continue;
      const TTrainEntry& e = *block.Entry(j);
      keys.AddUnique(e.Word.KeyWord);
      translated.AddUnique(e.Word.Translation);
    }
  }
  keyWords = keys.Joined();
  translations = translated.Joined();
}
