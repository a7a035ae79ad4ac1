// One training run: the chosen subgroups copied into named blocks of entries
// (a word plus the learner's answer), built from a dictionary, shuffled,
// judged and counted. Nothing of a run is saved except as a training list
// (traininglist.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basearray.h"
#include "dictnode.h"

class TStream;
class TTaskData;

// A copy of a word and the answer typed for it.
struct TTrainEntry {
  TLessonData Word;
  TFieldString<255> Answer;
};

// The entries of one block (owns them).
class TTrainDataBlock : public TOwningArray<TTrainEntry> {
 public:
  TTrainDataBlock() = default;
  ~TTrainDataBlock() override { Clear(); }

  TTrainEntry* Entry(int32_t index) const { return Get(index); }
  // Appends an entry holding a copy of `word` and an empty answer.
  TTrainEntry* AddEntry(const TLessonData& word);
};

// A block and its name, the subgroup's path made by MakeBlockName.
struct TTrainBlock {
  TFieldString<255> Name;
  std::unique_ptr<TTrainDataBlock> Block;
};

// Direction 1: KeyWord shown, Translation typed; 0: the reverse.
std::string_view PromptWord(const TTrainEntry& e, uint8_t direction);
std::string_view ExpectedWord(const TTrainEntry& e, uint8_t direction);

class TTrainDataList : public TOwningArray<TTrainBlock> {
 public:
  TTrainDataList(std::string_view nativeName, std::string_view foreignName, uint8_t direction);
  ~TTrainDataList() override { Clear(); }

  TFieldString<255> NativeName;
  TFieldString<255> ForeignName;
  int32_t Current = -1;  // block shown; -1 before the first
  uint8_t Direction;

  TTrainBlock* BlockAt(int32_t index) const { return Get(index); }
  // The block shown, or nullptr when Current is not a block index.
  TTrainDataBlock* CurrentBlock() const;
  // Appends an empty block of that name (cut to 255 bytes); answers its entries.
  TTrainDataBlock* AddBlock(std::string_view name);

  void ShuffleBlocks();
  // Stores the trimmed text as the answer of that row of the block shown;
  // false when there is no block shown or no such row.
  bool SetAnswer(int32_t row, std::string_view text);
  // Translation of that row of the block shown; empty when out of range.
  std::string GetTranslation(int32_t row) const;
  // The pick-list texts of the block shown (both empty without one); see CollectBlockWords.
  void GetCurrentBlockWords(int32_t mode, std::string& keyWords, std::string& translations);
  // First block whose name equals `name` upper-cased (no trimming), or -1.
  int32_t IndexOfBlock(std::string_view name) const;
  // Writes every entry as a training list record (traininglist.cpp).
  bool SaveAsTrainingList(TStream& stream) const;
};

// ---- Building: each appends to `list`; a null dictionary builds nothing.

// "topic->group->subgroup", each name cut before its first "*" unless the name
// begins with "*", then trimmed; cut to 255 bytes.
std::string MakeBlockName(std::string_view topic, std::string_view group, std::string_view subgroup);
void FillTrainDataBlock(TTrainDataBlock& block, const TLessonDataList* words);
// One block per subgroup of the tree, empty subgroups included.
void FillTrainDataList(const TDictTopicsList* dict, TTrainDataList& list);
// Only subgroups the task's contents hold, keyed by whole names and the
// subgroup's position in its group; a null task keeps every subgroup, a task
// without contents none.
void FillTrainDataListForTask(const TDictTopicsList* dict, TTrainDataList& list, const TTaskData* task);
// As FillTrainDataListForTask, from the first topic, group or subgroup whose
// path (names cut at any "*", trimmed) equals `path` to the end of the tree.
void FillTrainDataListFromNode(const TDictTopicsList* dict, TTrainDataList& list, const TTaskData* task,
                               std::string_view path);

// ---- Shuffling. One generator for the process, seeded once from the clock
// and the system's entropy unless a test seeds it.
void SetTrainRandomSeed(uint64_t seed);
// A uniform random order of the block's entries.
void ShuffleBlock(TTrainDataBlock& block);

// ---- Answers and judging

// Stores Trim(text), cut to 255 bytes; false when the index is out of range.
bool SetBlockAnswer(TTrainDataBlock& block, int32_t index, std::string_view text);
std::string GetBlockTranslation(const TTrainDataBlock& block, int32_t index);
void SwapBlockEntries(TTrainDataBlock& block, int32_t i, int32_t j);
// The first entry whose normalised prompt and expected word equal `prompt` and
// `answer` (both already normalised by CheckBlockAnswer).
bool FindAlternativeAnswer(const TTrainDataBlock& block, std::string_view prompt, std::string_view answer,
                           int32_t& index, uint8_t direction);
// 0 wrong, 1 right (also for an index out of range), 2 unanswered (only when
// empty answers are not judged). Unless the global preferences hold
// KeepFiledLink, a wrong answer that is right for another row of the same
// prompt swaps the two rows' words and counts as right. A wrong word is copied
// into `wrong` (when given) under the item of `blockName`.
int32_t CheckBlockAnswer(TTrainDataBlock& block, std::string_view blockName, bool judgeEmpty, int32_t index,
                         uint8_t direction, TLessonDataListExt* wrong);
// Over blocks 0..Current: every entry counts, except the unanswered ones of
// the block shown; unanswered entries of earlier blocks are wrong.
void CountTrainingResults(TTrainDataList& list, int32_t& total, int32_t& wrong, TLessonDataListExt* wrongList);

// ---- Pick lists

// Unique strings (each at most 255 bytes) in unsigned byte order, case-sensitive;
// a prefix sorts first.
class TSortedStringsList : public TOwningArray<std::string, TSortedArray> {
 public:
  TSortedStringsList() = default;
  ~TSortedStringsList() override { Clear(); }

  int32_t Compare(const void* a, const void* b) const override;
  const std::string& String(int32_t index) const { return *Get(index); }
  // Adds a copy (cut to 255 bytes) unless an equal string is present.
  void AddUnique(std::string_view s);
  // Every string followed by ";"; empty for an empty list. Not length-bounded.
  std::string Joined() const;
};

// Mode 1: every entry's KeyWord and Translation; mode 0: those of entries not
// yet answered right (judging may swap words, as CheckBlockAnswer does); any
// other mode: nothing. Both texts are "w1;w2;" in TSortedStringsList order.
void CollectBlockWords(TTrainDataBlock& block, int32_t mode, uint8_t direction, std::string& keyWords,
                       std::string& translations);
