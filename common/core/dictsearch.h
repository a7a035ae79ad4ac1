// Finding words in the open dictionary by their native or foreign text: the
// options record the find dialog edits, the result list the find-next command
// steps through, and the walk that fills it. What the walk needs of the
// navigator tree comes through TSearchTree, so the model stays free of widgets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basearray.h"
#include "dictnode.h"

// Bits of TFindOptions::Fields.
constexpr uint8_t fsKeyWord = 1;      // search TLessonData::KeyWord (the native word)
constexpr uint8_t fsTranslation = 2;  // search TLessonData::Translation (the foreign word)

struct TFindOptions {
  TFieldString<255> Text;     // the text to find (cp1251)
  uint8_t CaseSensitive = 0;  // 1: letter case matters
  uint8_t WholeWord = 0;      // 1: the text must stand as a whole word
  uint8_t Direction = 0;      // 1: walk the dictionary from its end to its beginning
  uint8_t Origin = 0;         // 1: keep only results at or after the tree's selected node
  uint8_t Fields = fsKeyWord | fsTranslation;
};

// The one options record of the program: empty text, both fields, all else 0.
extern TFindOptions FindOptions;

// What the search asks of the navigator tree.
class TSearchTree {
 public:
  virtual ~TSearchTree() = default;
  // Whether a node whose path ("topic->group->subgroup" of trimmed node texts)
  // equals `path`, case ignored, lies from the tree's selected node on
  // (options.Origin 1) or anywhere from its first node. False with no start node.
  virtual bool PathExistsInTree(const TFindOptions& options, std::string_view path) const = 0;
};

// One result: the subgroup's path, "||", and the matching field's text before its first "*".
struct TFinderItem {
  std::string Text;
};

// The results of the last search, in the order found (owns them).
class TFinderClass : public TOwningArray<TFinderItem> {
 public:
  TFinderClass() = default;
  ~TFinderClass() override { Clear(); }

  int32_t Current = 0;  // index of the result shown; the find-next command raises it

  TFinderItem* Item(int32_t index) const { return Get(index); }
  // Appends a result. Throws std::bad_alloc when the list cannot grow.
  void AddResult(std::string_view text);
  // Removes every result whose subgroup the tree does not hold (all of them
  // when `tree` is nil: a missing tree has no start node).
  void FilterByTree(const TFindOptions& options, const TSearchTree* tree);
};

// The subgroup path of a result: the text before its first "||" (the whole
// text when there is none or it stands first), cut to 255 bytes.
std::string FinderResultPath(std::string_view text);

// The global result list, created at program start by the find dialog's
// module and freed at exit; nil until then.
extern TFinderClass* Finder;

// Empties `results` (Current 0), collects every matching word of `dict` in
// dictionary order (reversed with options.Direction 1), at most one result per
// word, and keeps those whose subgroup the tree holds. True when any remain;
// `firstText` is then the text of result 0, otherwise empty. Moves the lists'
// Cursor fields.
bool SearchDictionary(TDictTopicsList& dict, const TSearchTree* tree, const TFindOptions& options,
                      std::string& firstText, TFinderClass& results);
// The same into the global `Finder`; false (and nothing searched) while it is nil.
bool SearchDictionary(TDictTopicsList& dict, const TSearchTree* tree, const TFindOptions& options,
                      std::string& firstText);
