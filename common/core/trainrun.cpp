#include "trainrun.h"

#include <algorithm>
#include <array>
#include <chrono>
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
  return direction == 1 ? e.Word.KeyWord.view() : e.Word.Translation.view();
}

std::string_view ExpectedWord(const TTrainEntry& e, uint8_t direction) {
  return direction == 1 ? e.Word.Translation.view() : e.Word.KeyWord.view();
}

TTrainDataList::TTrainDataList(std::string_view nativeName, std::string_view foreignName, uint8_t direction)
    : NativeName(nativeName), ForeignName(foreignName), Direction(direction) {}

TTrainDataBlock* TTrainDataList::CurrentBlock() const {
  TTrainBlock* b = BlockAt(Current);
  return b != nullptr ? b->Block.get() : nullptr;
}

TTrainDataBlock* TTrainDataList::AddBlock(std::string_view name) {
  auto b = std::make_unique<TTrainBlock>();
  b->Name = name;
  b->Block = std::make_unique<TTrainDataBlock>();
  if (!Add(b.get())) throw std::bad_alloc();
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
  if (TTrainDataBlock* b = CurrentBlock()) CollectBlockWords(*b, mode, Direction, keyWords, translations);
}

int32_t TTrainDataList::IndexOfBlock(std::string_view name) const {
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
  return CutTo(BlockNamePart(topic) + "->" + BlockNamePart(group) + "->" + BlockNamePart(subgroup), 255);
}

void FillTrainDataBlock(TTrainDataBlock& block, const TLessonDataList* words) {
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
  bool started = false;
  // Paths of the node being visited: names cut at any "*", trimmed, 255 bytes.
  std::string topicPath, groupPath;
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
    if (!started && AnsiUpper(CutTo(groupPath + "->" + NodePathPart(s.Name), 255)) == wanted) started = true;
    return started && TaskHolds(task, t, g, s, k);
  };
  WalkTree(*dict, list, keep, visit);
}

// ---- Shuffling

namespace {

std::mt19937_64& TrainRandom() {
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

void SetTrainRandomSeed(uint64_t seed) { TrainRandom().seed(seed); }

void ShuffleBlock(TTrainDataBlock& block) {
  const int32_t n = block.Count();
  if (n < 2) return;
  std::vector<void*> items(block.Items(), block.Items() + n);
  // Fisher-Yates: every order equally likely, linear time.
  auto& rng = TrainRandom();
  for (int32_t i = n - 1; i > 0; --i) {
    std::uniform_int_distribution<int32_t> pick(0, i);
    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(pick(rng))]);
  }
  block.DetachAll();
  // Re-adding the same number of slots cannot fail for lack of room the
  // detached slots just left, but keep ownership safe if it ever does.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!block.Add(items[i])) {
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
  std::swap(a->Word, b->Word);
}

namespace {

// upper(trim(StripParens(upper(word)))): the form an expected word is compared in.
std::string NormalisedExpected(std::string_view word) { return AnsiUpper(Trim(StripParens(AnsiUpper(word)))); }
std::string NormalisedPrompt(std::string_view word) { return StripParens(AnsiUpper(word)); }

}  // namespace

bool FindAlternativeAnswer(const TTrainDataBlock& block, std::string_view prompt, std::string_view answer,
                           int32_t& index, uint8_t direction) {
  const std::string p = AnsiUpper(prompt);
  const std::string a = AnsiUpper(answer);
  for (int32_t j = 0; j < block.Count(); ++j) {
    const TTrainEntry& e = *block.Entry(j);
    if (NormalisedPrompt(PromptWord(e, direction)) == p && NormalisedExpected(ExpectedWord(e, direction)) == a) {
      index = j;
      return true;
    }
  }
  return false;
}

namespace {

// ---- Judging a whole block at once.
//
// A count may run after every keystroke over a training of 100,000 words, so
// the texts are normalised once per entry into one reused buffer (no
// allocation per entry), and the same-prompt search compares a hash of the
// normalised pair before it compares any text. The rules are those of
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
    const int32_t n = block.Count();
    const bool prompts = (Preferances.TrainingFlags & KeepFiledLink) == 0;
    search_ = prompts;
    forms_.assign(static_cast<size_t>(n), TForms());
    text_.clear();
    text_.reserve(static_cast<size_t>(n) * 48);
    TShortText t;
    // Entries and their texts lie apart on the heap: ask for the entries some
    // rows ahead and for their texts half as far, so the walk does not wait
    // on each one in turn.
    constexpr int32_t kAhead = 32;
    void* const* items = block.Items();
    auto at = [items](int32_t j) -> const TTrainEntry& { return *static_cast<const TTrainEntry*>(items[j]); };
    // An entry spans two or three cache lines; its answer is in the last.
    auto entry = [items](int32_t j) {
      const char* e = static_cast<const char*>(items[j]);
      PrefetchText(e);
      PrefetchText(e + sizeof(TTrainEntry) - 1);
    };
    for (int32_t j = 0; j < std::min(n, kAhead); ++j) entry(j);
    for (int32_t j = 0; j < n; ++j) {
      if (j + kAhead < n) entry(j + kAhead);
      if (j + kAhead / 2 < n) {
        const TTrainEntry& ahead = at(j + kAhead / 2);
        PrefetchText(ExpectedWord(ahead, direction).data());
        PrefetchText(ahead.Answer.data());
        if (prompts) PrefetchText(PromptWord(ahead, direction).data());
        if (copies) PrefetchWord(ahead.Word);
      }
      const TTrainEntry& e = at(j);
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
    if (wrong != nullptr) {
      if (item == nullptr) item = find(*wrong, blockName);
      if (!item->Words) item->Words = std::make_unique<TLessonDataList>();
      item->Words->AddWord(e->Word);
    }
    return 0;
  }

 private:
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
  bool search_ = false;  // the same-prompt search runs (KeepFiledLink clear)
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

void CountTrainingResults(TTrainDataList& list, int32_t& total, int32_t& wrong, TLessonDataListExt* wrongList) {
  total = 0;
  wrong = 0;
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
  int c = static_cast<const std::string*>(a)->compare(*static_cast<const std::string*>(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TSortedStringsList::AddUnique(std::string_view s) {
  auto copy = std::make_unique<std::string>(CutTo(s, 255));
  if (Add(copy.get())) copy.release();
}

std::string TSortedStringsList::Joined() const {
  size_t n = 0;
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
