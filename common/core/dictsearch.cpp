#include "dictsearch.h"

#include <new>

#include "cp1251.h"
#include "texthelpers.h"

TFindOptions FindOptions;
TFinderClass* Finder = nullptr;

namespace {

constexpr size_t kPathMax = 255;
constexpr std::string_view kResultSeparator = "||";

// The text before the first "*".
std::string BeforeStar(std::string_view text) {
  std::string rest(text);
  return ExtractToken("*", rest);
}

// Visits the list's items front to back, or back to front, with the list's
// Cursor holding the position. Items of another kind than expected are skipped
// by the callers (a nil child list).
template <class List, class Visit>
void WalkList(List& list, bool reverse, Visit visit) {
  const int32_t n = list.Count();
  const int32_t step = reverse ? -1 : 1;
  for (list.Cursor = reverse ? n - 1 : 0; list.Cursor >= 0 && list.Cursor < n; list.Cursor += step)
    visit(list.Get(list.Cursor));
}

// Whether `field` (already upper-cased when case is ignored) matches `pattern`.
bool FieldMatches(const std::string& field, const std::string& pattern, const TFindOptions& options) {
  if (Pos(pattern, field) == 0) return false;  // an empty pattern occurs nowhere
  return options.WholeWord == 0 || IsWholeWord(field, pattern);
}

// Adds at most one result for the word: its KeyWord when that matches, else its Translation.
void TestWord(const TLessonData& word, const std::string& path, const std::string& pattern,
              const TFindOptions& options, TFinderClass& results) {
  const bool ignoreCase = options.CaseSensitive == 0;
  if ((options.Fields & fsKeyWord) != 0) {
    std::string k = ignoreCase ? AnsiUpper(word.KeyWord) : word.KeyWord.str();
    if (FieldMatches(k, pattern, options)) {
      results.AddResult(path + std::string(kResultSeparator) + BeforeStar(word.KeyWord));
      return;
    }
  }
  if ((options.Fields & fsTranslation) != 0) {
    std::string t = ignoreCase ? AnsiUpper(word.Translation) : word.Translation.str();
    if (FieldMatches(t, pattern, options))
      results.AddResult(path + std::string(kResultSeparator) + BeforeStar(word.Translation));
  }
}

}  // namespace

void TFinderClass::AddResult(std::string_view text) {
  auto* item = new TFinderItem{std::string(text)};
  if (!Add(item)) {
    delete item;
    throw std::bad_alloc();
  }
}

std::string FinderResultPath(std::string_view text) {
  size_t p = text.find(kResultSeparator);
  if (p == std::string_view::npos || p == 0) return CutTo(text, kPathMax);
  return CutTo(text.substr(0, p), kPathMax);
}

void TFinderClass::FilterByTree(const TFindOptions& options, const TSearchTree* tree) {
  int32_t i = 0;
  while (i < Count()) {
    if (tree != nullptr && tree->PathExistsInTree(options, FinderResultPath(Item(i)->Text)))
      ++i;
    else
      DeleteAt(i);  // the next result moves into this place
  }
}

bool SearchDictionary(TDictTopicsList& dict, const TSearchTree* tree, const TFindOptions& options,
                      std::string& firstText, TFinderClass& results) {
  firstText.clear();
  results.Clear();
  results.Current = 0;

  const bool reverse = options.Direction == 1;
  const std::string pattern = options.CaseSensitive == 0 ? AnsiUpper(options.Text) : options.Text.str();
  WalkList(dict, reverse, [&](TDictNode* topic) {
    TDictGroupsList* groups = topic->Groups();
    if (groups == nullptr) return;
    WalkList(*groups, reverse, [&](TDictNode* group) {
      TDictSubGroupsList* subs = group->SubGroups();
      if (subs == nullptr) return;
      WalkList(*subs, reverse, [&](TDictNode* sub) {
        TLessonDataList* words = sub->Words();
        if (words == nullptr) return;
        const std::string path = MakeDictPath(topic->Name, group->Name, sub->Name);
        WalkList(*words, reverse, [&](TLessonData* word) { TestWord(*word, path, pattern, options, results); });
      });
    });
  });

  results.FilterByTree(options, tree);
  if (results.Count() == 0) return false;
  firstText = results.Item(0)->Text;
  return true;
}

bool SearchDictionary(TDictTopicsList& dict, const TSearchTree* tree, const TFindOptions& options,
                      std::string& firstText) {
  firstText.clear();
  if (Finder == nullptr) return false;
  return SearchDictionary(dict, tree, options, firstText, *Finder);
}
