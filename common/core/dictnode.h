// The in-memory dictionary: a tree of topics, groups in a topic, subgroups in a
// group and the words of a subgroup, plus the wrong-answer list a training run
// fills. The binary file of the tree is dictfile.h, the text form dicttext.h.
//
// Walking the tree (no caller casts by the kind byte):
//   for (TDictNode* topic : dict)
//     for (TDictNode* group : *topic->Groups())
//       for (TDictNode* sub : *group->SubGroups())
//         for (TLessonData* word : *sub->Words()) ...
//
// Names: a node name may carry hidden text after its first "*". Views show the
// text before it untrimmed (NodeShownName); paths use it trimmed (NodePathPart)
// joined by "->" (MakeDictPath) and compare trimmed and upper-cased
// (SameDictPath). FindByName and Lookup compare whole names, hidden text included.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "basearray.h"
#include "stream.h"

class TDictTextReader;

namespace dictdetail {

// Inline storage for short fields (a word's Status): no heap block per word.
template <size_t N, bool Inline = (N <= 30)>
class TFieldStorage {
 public:
  std::string_view view() const { return std::string_view(buf_, len_); }
  void set(std::string_view s) {
    size_t n = std::min(s.size(), N);
    if (n > 0) std::memmove(buf_, s.data(), n);
    len_ = static_cast<uint8_t>(n);
  }

 private:
  char buf_[N] = {};
  uint8_t len_ = 0;
};

// Longer fields: up to 15 bytes inside, a longer text in a heap block
// shared by the copies of the field. 16 bytes per field, against 32 for a
// std::string. A block is never written after it is made (every assignment
// makes a new one), so sharing cannot be seen; copying a word is then a count
// increment per long field instead of an allocation. The count is atomic: two
// fields in two threads may share a block even though neither field is shared.
template <size_t N>
class TFieldStorage<N, false> {
 public:
  TFieldStorage() = default;
  ~TFieldStorage() { release(); }
  TFieldStorage(const TFieldStorage& o) noexcept { share(o); }
  TFieldStorage(TFieldStorage&& o) noexcept { take(o); }
  TFieldStorage& operator=(const TFieldStorage& o) noexcept {
    if (this != &o) {
      // Share before releasing: `o` may hold the last other count of our block.
      TFieldStorage copy(o);
      release();
      take(copy);
    }
    return *this;
  }
  TFieldStorage& operator=(TFieldStorage&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }

  std::string_view view() const {
    return std::string_view(len_ <= kInline ? raw_ : block()->text(), len_);
  }
  // Safe when `s` points into this field's own text.
  void set(std::string_view s) {
    size_t n = std::min(s.size(), N);
    if (n <= kInline) {
      char tmp[kInline];
      if (n > 0) std::memcpy(tmp, s.data(), n);
      release();
      if (n > 0) std::memcpy(raw_, tmp, n);
    } else {
      TBlock* b = TBlock::Make(s.substr(0, n));
      release();
      std::memcpy(raw_, &b, sizeof b);
    }
    len_ = static_cast<uint8_t>(n);
  }

 private:
  static constexpr size_t kInline = 15;

  // The count of the fields holding the block, then the text (the field
  // knows its length). A count cannot overflow: 2^32 holders would need
  // 64 GiB of fields.
  struct TBlock {
    std::atomic<uint32_t> refs;

    char* text() { return reinterpret_cast<char*>(this) + sizeof(TBlock); }
    static TBlock* Make(std::string_view s) {
      TBlock* b = new (::operator new(sizeof(TBlock) + s.size())) TBlock{1};
      std::memcpy(b->text(), s.data(), s.size());
      return b;
    }
  };
  static_assert(sizeof(TBlock) == sizeof(uint32_t));

  TBlock* block() const {
    TBlock* b;
    std::memcpy(&b, raw_, sizeof b);
    return b;
  }
  void release() {
    if (len_ > kInline) {
      TBlock* b = block();
      // A sole holder needs no atomic step: nobody else can be copying it.
      if (b->refs.load(std::memory_order_acquire) == 1 ||
          b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        b->~TBlock();
        ::operator delete(b);
      }
    }
    len_ = 0;
  }
  void share(const TFieldStorage& o) {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    len_ = o.len_;
    if (len_ > kInline) block()->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void take(TFieldStorage& o) {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    len_ = o.len_;
    o.len_ = 0;
  }

  char raw_[kInline] = {};  // the text, or the address of its block
  uint8_t len_ = 0;
};

}  // namespace dictdetail

// A hint that the bytes at `p` are wanted soon. In asm on x86 because GCC
// drops some __builtin_prefetch calls whose address is picked by a branch
// (as a field's is: inside or in its block).
inline void PrefetchText(const char* p) {
#if defined(__GNUC__) && defined(__x86_64__)
  __asm__ volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p);
#endif
}

// A text field of at most N bytes (cp1251). Every assignment cuts to N, so a
// value can never outgrow what its record in a file can hold.
template <size_t N>
class TFieldString {
  static_assert(N >= 1 && N <= 255, "a field holds 1 to 255 bytes");

 public:
  static constexpr size_t Capacity = N;

  TFieldString() = default;
  TFieldString(std::string_view s) { store_.set(s); }  // NOLINT: implicit on purpose
  TFieldString(const char* s) { store_.set(s); }       // NOLINT
  TFieldString(const std::string& s) { store_.set(s); }  // NOLINT
  TFieldString& operator=(std::string_view s) {
    store_.set(s);
    return *this;
  }
  TFieldString& operator=(const char* s) { return *this = std::string_view(s); }
  TFieldString& operator=(const std::string& s) { return *this = std::string_view(s); }
  // From a field of another capacity (cut to this one's).
  template <size_t M>
  TFieldString(const TFieldString<M>& o) : TFieldString(o.view()) {}  // NOLINT
  template <size_t M>
  TFieldString& operator=(const TFieldString<M>& o) {
    return *this = o.view();
  }

  std::string_view view() const { return store_.view(); }
  operator std::string_view() const { return store_.view(); }  // NOLINT
  operator std::string() const { return std::string(store_.view()); }  // NOLINT
  std::string str() const { return std::string(store_.view()); }
  const char* data() const { return store_.view().data(); }
  size_t size() const { return store_.view().size(); }
  bool empty() const { return store_.view().empty(); }
  char operator[](size_t i) const { return store_.view()[i]; }
  void clear() { store_.set({}); }

  friend bool operator==(const TFieldString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TFieldString& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const TFieldString& a, const std::string& b) { return a.view() == b; }

 private:
  dictdetail::TFieldStorage<N> store_;
};

template <size_t N, size_t M>
bool operator==(const TFieldString<N>& a, const TFieldString<M>& b) {
  return a.view() == b.view();
}

// Kind bytes of nodes and words.
constexpr uint8_t dkTopic = 2;
constexpr uint8_t dkGroup = 3;
constexpr uint8_t dkSubGroup = 4;
constexpr uint8_t dkWord = 5;

// A word. A plain value: copying it copies the word whole. It costs what its
// texts hold: 96 bytes, plus a heap block per field over 15 bytes, which the
// word's copies share.
struct TLessonData {
  uint8_t Kind = 0;                 // 5 in every word the readers make; nothing depends on it
  TFieldString<255> KeyWord;        // the native-language word or phrase
  TFieldString<255> Translation;    // the foreign-language word; the key of its sound
  TFieldString<255> Transcription;  // drawn in the transcription font
  TFieldString<255> Sample;         // examples in sample markup
  TFieldString<30> Status;          // "0"/"1" marks; character 1 "0" = initial level

  friend bool operator==(const TLessonData&, const TLessonData&) = default;
};

// Asks the cache for the texts of a word about to be copied or freed (the
// counts of their blocks change).
inline void PrefetchWord(const TLessonData& w) {
  PrefetchText(w.KeyWord.data());
  PrefetchText(w.Translation.data());
  PrefetchText(w.Transcription.data());
  PrefetchText(w.Sample.data());
}

// ---- Node names and paths

constexpr size_t kDictPathMax = 255;
// The text before the first "*" (the whole name when there is none), untrimmed.
std::string NodeShownName(std::string_view name);
// NodeShownName trimmed: the name as it enters a path.
std::string NodePathPart(std::string_view name);
// "topic->group->subgroup" from the three whole names, each cut at "*" and
// trimmed; cut to kDictPathMax bytes.
std::string MakeDictPath(std::string_view topic, std::string_view group, std::string_view subgroup);
// The form paths are compared in: trimmed and upper-cased (cp1251 ANSI rules).
std::string DictPathKey(std::string_view path);
bool SameDictPath(std::string_view a, std::string_view b);

// ---- Lists

class TDictNode;
class TDictGroupsList;
class TDictSubGroupsList;
class TLessonDataList;

// Index-based iteration over a list's items as T*.
template <class T, class List>
class TListIterator {
 public:
  TListIterator(const List* list, int32_t i) : list_(list), i_(i) {}
  T* operator*() const { return list_->Get(i_); }
  TListIterator& operator++() {
    ++i_;
    return *this;
  }
  bool operator!=(const TListIterator& o) const { return i_ != o.i_; }
  bool operator==(const TListIterator& o) const { return i_ == o.i_; }

 private:
  const List* list_;
  int32_t i_;
};

// The words of one subgroup (owns them).
class TLessonDataList : public TOwningArray<TLessonData> {
 public:
  TLessonDataList() = default;
  ~TLessonDataList() override { Clear(); }
  // As the base's, first to last, with the words' texts asked for ahead.
  void Clear() override;

  int32_t Cursor = 0;  // loop position of the dictionary search walk

  TLessonData* Word(int32_t index) const { return Get(index); }
  // Appends a copy; answers the stored word. Throws std::bad_alloc when the list cannot grow.
  TLessonData* AddWord(const TLessonData& word);
  TLessonData* AddWord(TLessonData&& word);

  // Exchange the contents of the records at index-1 and index (MoveUp) or
  // index and index+1 (MoveDown); out of range does nothing. Pointers held by
  // callers then see the other record's contents.
  void MoveUp(int32_t index);
  void MoveDown(int32_t index);
  // Appends a copy of every word, in order, to `target` (nothing when nil).
  void AppendTo(TLessonDataList* target) const;

  // The words text (dictfile.cpp): records joined by 0x01, fields by TAB.
  std::string SaveToText() const;
  // Empties the list, then fills it from a words text.
  void LoadFromText(std::string_view text);
  // One words block: int32 N then N bytes of words text. False on any stream failure.
  bool SaveToStream(TStream* stream) const;
  bool LoadFromStream(TStream* stream);

  TListIterator<TLessonData, TLessonDataList> begin() const { return {this, 0}; }
  TListIterator<TLessonData, TLessonDataList> end() const { return {this, Count()}; }
};

// A topic (Kind 2), group (3) or subgroup (4) with its owned child list.
class TDictNode {
 public:
  // Makes the empty child list of that level: groups for a topic, subgroups
  // for a group, words for a subgroup (none for any other kind).
  TDictNode(uint8_t kind, std::string_view name);
  ~TDictNode();
  TDictNode(const TDictNode&) = delete;
  TDictNode& operator=(const TDictNode&) = delete;

  uint8_t Kind;                          // 2 topic, 3 group, 4 subgroup
  TFieldString<255> Name;                // whole name, hidden text included
  std::unique_ptr<TBaseArray> Children;  // the list below; use the typed access

  // The child list of that level, or nullptr when this node has another one.
  TDictGroupsList* Groups() const;
  TDictSubGroupsList* SubGroups() const;
  TLessonDataList* Words() const;

  std::string ShownName() const { return NodeShownName(Name); }
  std::string PathPart() const { return NodePathPart(Name); }

  // A new node with a deep copy of everything below this one.
  std::unique_ptr<TDictNode> Clone() const;
  // Exchanges kind, name and child list with `other`.
  void SwapContents(TDictNode& other);
};

// What the three node lists share. Level() is the kind of the nodes it holds.
class TDictNodeList : public TOwningArray<TDictNode> {
 public:
  explicit TDictNodeList(uint8_t level) : level_(level) {}
  ~TDictNodeList() override { Clear(); }

  int32_t Cursor = 0;  // loop position of the dictionary search walk
  uint8_t Level() const { return level_; }

  TDictNode* Node(int32_t index) const { return Get(index); }
  // Appends a node of this list's level with an empty child list.
  TDictNode* AddNode(std::string_view name);
  // Takes the node; throws std::bad_alloc (node freed) when the list cannot grow.
  TDictNode* Append(std::unique_ptr<TDictNode> node);

  void MoveUp(int32_t index);
  void MoveDown(int32_t index);
  // First node whose name trimmed equals `name` trimmed, case significant;
  // index -1 and nullptr when none.
  TDictNode* FindByName(std::string_view name, int32_t& index) const;
  TDictNode* FindByName(std::string_view name) const;
  // First node whose name trimmed and upper-cased equals `name` so treated.
  TDictNode* Lookup(std::string_view name) const;

  // int32 count, then per node its 264-byte image and its child list
  // (dictfile.cpp). False on any stream failure; a failing reader keeps the
  // nodes completed before the failure.
  bool SaveToStream(TStream* stream) const;
  bool LoadFromStream(TStream* stream);

  TListIterator<TDictNode, TDictNodeList> begin() const { return {this, 0}; }
  TListIterator<TDictNode, TDictNodeList> end() const { return {this, Count()}; }

 private:
  uint8_t level_;
};

class TDictGroupsList : public TDictNodeList {
 public:
  TDictGroupsList() : TDictNodeList(dkGroup) {}
};

class TDictSubGroupsList : public TDictNodeList {
 public:
  TDictSubGroupsList() : TDictNodeList(dkSubGroup) {}
};

class TLessonDataListExt;

// The dictionary: its topics and the two language names.
class TDictTopicsList : public TDictNodeList {
 public:
  // Empty, with the default language names "Русский" and "Английский".
  TDictTopicsList();

  TFieldString<255> NativeLanguage;   // column heading of KeyWord
  TFieldString<255> ForeignLanguage;  // column heading of Translation

  // Appends a deep copy of `other`'s topics (nil: nothing); copying a
  // dictionary into itself doubles it. Language names stay this dictionary's.
  void CopyFrom(const TDictTopicsList* other);
  // The subgroup of "topic->group->subgroup", made (with its topic and group)
  // when missing; nullptr for a path without two "->" or with an empty part
  // before one (a topic made on the way stays). Everything after the second
  // "->" names the subgroup.
  TDictNode* GetOrCreateSubgroup(std::string_view path);
  // Rebuilds wrongly answered words into this dictionary: 0, -3 (nil list),
  // -4 (a malformed path; what was built stays).
  int32_t LoadFromLessonListExt(const TLessonDataListExt* list);

  // Text import and export (dicttext.cpp). Import: 0 read whole, -1 cannot
  // open or a read failed, -2 a line without the node it belongs to (reading
  // stopped there). Appends; resets the language names to the defaults first.
  int32_t ImportFromText(const std::filesystem::path& fileName);
  int32_t ImportFromReader(TDictTextReader& reader);
  // Writes the tree as text through the atomic save; false when it failed.
  bool ExportToText(const std::filesystem::path& fileName) const;
  // Reads lines until one that counts or the end: true with name/kind/word set
  // (kinds: 0 native language, 1 foreign language, 2 topic, 3 group,
  // 4 subgroup, 5 word); false for a line that counts for nothing or at the end.
  virtual bool ParseLine(TDictTextReader& reader, std::string& name, int32_t& kind, TLessonData& word);
};

// One block of the wrong-answer list: a subgroup path and its wrong words.
struct TLessonDataExtItem {
  TFieldString<255> Path;
  std::unique_ptr<TLessonDataList> Words;  // owned; may be nil
};

// The wrong-answer list of a training run (owns its items).
class TLessonDataListExt : public TOwningArray<TLessonDataExtItem> {
 public:
  TLessonDataListExt() = default;
  ~TLessonDataListExt() override { Clear(); }

  TFieldString<255> NativeLanguage;
  TFieldString<255> ForeignLanguage;

  TLessonDataExtItem* Item(int32_t index) const { return Get(index); }
  // Appends an item with that path and an empty word list.
  TLessonDataExtItem* AddItem(std::string_view path);
  // First item whose path trimmed and upper-cased equals `path` so treated.
  TLessonDataExtItem* FindByPath(std::string_view path) const;

  TListIterator<TLessonDataExtItem, TLessonDataListExt> begin() const { return {this, 0}; }
  TListIterator<TLessonDataExtItem, TLessonDataListExt> end() const { return {this, Count()}; }
};
