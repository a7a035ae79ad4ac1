/*
 * Builds, copies and reorders the dictionary tree in memory: topics hold groups, groups hold
 * subgroups, subgroups hold words. A node's kind picks its child list when it is made, and Groups,
 * SubGroups and Words find that list again by its real type. Lists take ownership of what is
 * added, copies are deep, and moves swap the contents of neighbours. A flat list of paths with
 * words becomes a tree through GetOrCreateSubgroup, which adds the nodes a path lacks.
 */
#include "dictnode.h"

#include <algorithm>
#include <new>
#include <utility>

#include "cp1251.h"
#include "stringtable.h"

// ---- Names and paths

std::string NodeShownName(std::string_view name) {
  // "Food*1" gives "Food"; a name that opens with the star gives an empty text.
  size_t star = name.find('*');
  return std::string(star == std::string_view::npos ? name : name.substr(0, star));
}

std::string NodePathPart(std::string_view name) { return Trim(NodeShownName(name)); }

// " Food *1", "Fruit" and "Citrus" give "Food->Fruit->Citrus".
std::string MakeDictPath(std::string_view topic, std::string_view group, std::string_view subgroup) {
  std::string path = NodePathPart(topic);
  path += "->";
  path += NodePathPart(group);
  path += "->";
  path += NodePathPart(subgroup);
  // The test matters: resize alone would pad a shorter path with zero bytes.
  if (path.size() > kDictPathMax) path.resize(kDictPathMax);
  return path;
}

// Folds case and outer blanks only. Text after a star stays in the key, unlike in NodePathPart.
std::string DictPathKey(std::string_view path) { return Trim(AnsiUpper(path)); }

bool SameDictPath(std::string_view a, std::string_view b) { return DictPathKey(a) == DictPathKey(b); }

// ---- TLessonDataList

TLessonData* TLessonDataList::AddWord(const TLessonData& word) {
  auto item = std::make_unique<TLessonData>(word);
  // The unique_ptr still owns the copy here, so a refused Add frees it; release comes only once
  // the list holds it.
  if (!Add(item.get())) throw std::bad_alloc();
  return item.release();
}

TLessonData* TLessonDataList::AddWord(TLessonData&& word) {
  auto item = std::make_unique<TLessonData>(std::move(word));
  if (!Add(item.get())) throw std::bad_alloc();
  return item.release();
}

void TLessonDataList::Clear() {
  // Freeing a word lowers the counts in its texts' blocks, scattered over the
  // heap: two steps ahead, the records first, then the blocks they point to.
  constexpr int32_t kAhead = 8;
  const int32_t n = Count();
  if (n == 0) return;
  // With 20 words, this fetches records 0 to 15 and the next line the blocks of words 0 to 7. Step
  // 0 below then fetches record 16 and the blocks of word 8.
  for (int32_t i = 0; i < std::min(n, 2 * kAhead); ++i) __builtin_prefetch(Word(i));
  for (int32_t i = 0; i < std::min(n, kAhead); ++i) PrefetchWord(*Word(i));
  for (int32_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) __builtin_prefetch(Word(i + 2 * kAhead));
    // PrefetchWord gets the record itself, so it must look only at words ahead of i, which are not
    // freed yet.
    if (i + kAhead < n) PrefetchWord(*Word(i + kAhead));
    FreeItem(Word(i));
  }
  // The slots still hold the freed pointers until this call empties the list.
  DetachAll();
}

void TLessonDataList::MoveUp(int32_t index) {
  if (index < 1 || index > Count() - 1) return;
  // The words trade contents while the slots keep their objects, so a pointer to a word stays
  // valid but now shows its neighbour.
  std::swap(*Word(index - 1), *Word(index));
}

void TLessonDataList::MoveDown(int32_t index) {
  if (index < 0 || index > Count() - 2) return;
  std::swap(*Word(index), *Word(index + 1));
}

void TLessonDataList::AppendTo(TLessonDataList* target) const {
  if (target == nullptr) return;
  // Copying a list onto itself takes the words that were there at the start.
  int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) target->AddWord(*Word(i));
}

// ---- TDictNode

TDictNode::TDictNode(uint8_t kind, std::string_view name) : Kind(kind), Name(name) {
  // Any other kind leaves Children null, and the three typed accessors then answer null.
  switch (kind) {
    case dkTopic: Children = std::make_unique<TDictGroupsList>(); break;
    case dkGroup: Children = std::make_unique<TDictSubGroupsList>(); break;
    case dkSubGroup: Children = std::make_unique<TLessonDataList>(); break;
    default: break;
  }
}

TDictNode::~TDictNode() = default;

TDictGroupsList* TDictNode::Groups() const { return dynamic_cast<TDictGroupsList*>(Children.get()); }

TDictSubGroupsList* TDictNode::SubGroups() const {
  return dynamic_cast<TDictSubGroupsList*>(Children.get());
}

TLessonDataList* TDictNode::Words() const { return dynamic_cast<TLessonDataList*>(Children.get()); }

std::unique_ptr<TDictNode> TDictNode::Clone() const {
  // Kind 0 keeps the constructor from making a child list that would be replaced below; the real
  // kind follows.
  auto copy = std::make_unique<TDictNode>(0, Name);
  copy->Kind = Kind;
  if (auto* list = dynamic_cast<const TDictNodeList*>(Children.get())) {
    std::unique_ptr<TDictNodeList> children;
    // The concrete class must match the level, because Groups and SubGroups of the copy find the
    // list by dynamic_cast.
    if (list->Level() == dkGroup)
      children = std::make_unique<TDictGroupsList>();
    else if (list->Level() == dkSubGroup)
      children = std::make_unique<TDictSubGroupsList>();
    else
      children = std::make_unique<TDictNodeList>(list->Level());
    // Count taken first: a node list never holds its own ancestor, but keep
    // the copy bounded by what was there when it began.
    int32_t n = list->Count();
    for (int32_t i = 0; i < n; ++i) children->Append(list->Node(i)->Clone());
    children->Cursor = 0;
    copy->Children = std::move(children);
  } else if (TLessonDataList* words = Words()) {
    auto copyWords = std::make_unique<TLessonDataList>();
    words->AppendTo(copyWords.get());
    copy->Children = std::move(copyWords);
  }
  return copy;
}

// Children change hands by pointer, so a whole subtree moves with its name and no node below is
// copied.
void TDictNode::SwapContents(TDictNode& other) {
  std::swap(Kind, other.Kind);
  std::swap(Name, other.Name);
  std::swap(Children, other.Children);
}

// ---- TDictNodeList

TDictNode* TDictNodeList::AddNode(std::string_view name) {
  // The list's level becomes the node's kind, which gives the new node the child list for its
  // depth.
  return Append(std::make_unique<TDictNode>(level_, name));
}

TDictNode* TDictNodeList::Append(std::unique_ptr<TDictNode> node) {
  if (!Add(node.get())) throw std::bad_alloc();
  return node.release();
}

void TDictNodeList::MoveUp(int32_t index) {
  if (index < 1 || index > Count() - 1) return;
  Node(index - 1)->SwapContents(*Node(index));
}

void TDictNodeList::MoveDown(int32_t index) {
  if (index < 0 || index > Count() - 2) return;
  Node(index)->SwapContents(*Node(index + 1));
}

// Compares whole names, hidden text included, trimmed but with case respected; the first match
// wins, and index is -1 when there is none.
TDictNode* TDictNodeList::FindByName(std::string_view name, int32_t& index) const {
  std::string want = Trim(name);
  for (int32_t i = 0; i < Count(); ++i) {
    if (Trim(Node(i)->Name) == want) {
      index = i;
      return Node(i);
    }
  }
  index = -1;
  return nullptr;
}

TDictNode* TDictNodeList::FindByName(std::string_view name) const {
  int32_t index = -1;
  return FindByName(name, index);
}

// Unlike FindByName this ignores case: "food" finds "Food", but not "Food*1".
TDictNode* TDictNodeList::Lookup(std::string_view name) const {
  std::string want = DictPathKey(name);
  for (int32_t i = 0; i < Count(); ++i)
    if (DictPathKey(Node(i)->Name) == want) return Node(i);
  return nullptr;
}

// ---- TDictTopicsList

TDictTopicsList::TDictTopicsList()
    : TDictNodeList(dkTopic), NativeLanguage(LoadStr(65286)), ForeignLanguage(LoadStr(65287)) {}

void TDictTopicsList::CopyFrom(const TDictTopicsList* other) {
  if (other == nullptr) return;
  // Taken first, so copying into itself copies each original topic once.
  int32_t n = other->Count();
  for (int32_t i = 0; i < n; ++i) Append(other->Node(i)->Clone());
}

namespace {

// Splits "name->rest" at the first "->": false when there is none or it opens the text.
bool CutPathPart(std::string_view& text, std::string& part) {
  // "A->B->C" gives part "A" and leaves "B->C" in text. On false both arguments stay as they were.
  size_t arrow = text.find("->");
  if (arrow == std::string_view::npos || arrow == 0) return false;
  part = Trim(text.substr(0, arrow));
  text.remove_prefix(arrow + 2);
  return true;
}

TDictNode* LookupOrAdd(TDictNodeList& list, const std::string& name) {
  if (TDictNode* node = list.Lookup(name)) return node;
  return list.AddNode(name);
}

}  // namespace

TDictNode* TDictTopicsList::GetOrCreateSubgroup(std::string_view path) {
  std::string trimmed = Trim(path);
  // A view into trimmed, which must therefore outlive every cut below.
  std::string_view rest = trimmed;
  if (rest.empty()) return nullptr;
  std::string name;
  if (!CutPathPart(rest, name)) return nullptr;
  TDictNode* topic = LookupOrAdd(*this, name);
  // The topic is already in the tree at this point, so "A->B" answers null but leaves topic A
  // behind.
  if (!CutPathPart(rest, name)) return nullptr;
  TDictGroupsList* groups = topic->Groups();
  if (groups == nullptr) return nullptr;
  TDictNode* group = LookupOrAdd(*groups, name);
  TDictSubGroupsList* subgroups = group->SubGroups();
  if (subgroups == nullptr) return nullptr;
  // Everything after the second arrow is the subgroup's name: "A->B->C->D" gives subgroup "C->D".
  return LookupOrAdd(*subgroups, Trim(rest));
}

int32_t TDictTopicsList::LoadFromLessonListExt(const TLessonDataListExt* list) {
  if (list == nullptr) return -3;
  // Replaces the names the constructor took from the string table, even if a path below fails.
  NativeLanguage = list->NativeLanguage;
  ForeignLanguage = list->ForeignLanguage;
  for (TLessonDataExtItem* item : *list) {
    TDictNode* subgroup = GetOrCreateSubgroup(item->Path);
    // Stops at the first path that cannot be resolved; nodes and words added before it stay.
    if (subgroup == nullptr) return -4;
    // Copies the words, so the source list keeps its own. Items whose paths lead to the same
    // subgroup add up there in list order.
    if (item->Words) item->Words->AppendTo(subgroup->Words());
  }
  return 0;
}

// ---- TLessonDataListExt

TLessonDataExtItem* TLessonDataListExt::AddItem(std::string_view path) {
  auto item = std::make_unique<TLessonDataExtItem>();
  item->Path = path;
  // Gives the item an empty word list at once, so the caller can add words without making one.
  item->Words = std::make_unique<TLessonDataList>();
  if (!Add(item.get())) throw std::bad_alloc();
  return item.release();
}

TLessonDataExtItem* TLessonDataListExt::FindByPath(std::string_view path) const {
  // The path is compared as one text, so blanks beside an arrow count here, while
  // GetOrCreateSubgroup trims each part.
  std::string want = DictPathKey(path);
  for (TLessonDataExtItem* item : *this)
    if (DictPathKey(item->Path) == want) return item;
  return nullptr;
}
