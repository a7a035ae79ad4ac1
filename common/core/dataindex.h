// A subgroup index: a set of references to dictionary subgroups by their
// names. It holds a task's contents and the selections built from check trees.
//
// TDataIndexEntry image (772 bytes), little-endian:
//   offset size  field
//        0  256  Topic     length byte + up to 255 bytes (cp1251), zeros behind
//      256  256  Group     the same
//      512  256  SubGroup  the same
//      768    4  Tag       int32; every writer of entries stores -1
// Index stream: int32 entry count M, then M entry images in list order.
#pragma once

#include <cstdint>
#include <string>

#include "basearray.h"
#include "stream.h"

constexpr int kDataIndexEntrySize = 772;

struct TDataIndexEntry {
  // The nodes' whole names (hidden text after "*" included), cp1251; at most
  // 255 bytes are kept when the entry is stored or written.
  std::string Topic;
  std::string Group;
  std::string SubGroup;
  // Below 0: matches a key of any tag. Entries made by the system carry -1.
  int32_t Tag = -1;
};

// Owns its entries (items are TDataIndexEntry*, read them with Get).
class TDataIndex : public TOwningArray<TDataIndexEntry> {
 public:
  TDataIndex() = default;
  ~TDataIndex() override;

  // Stores a copy. False, and nothing stored, when a name is empty (length 0;
  // blanks are not empty) or Find already finds the entry.
  bool Add(const TDataIndexEntry& entry);
  // Index of the first entry whose three names equal the key's, each trimmed
  // and ANSI upper-cased, and whose Tag is below 0 or equals the key's Tag; -1 if none.
  int32_t Find(const TDataIndexEntry& key) const;
  int32_t Find(std::string_view topic, std::string_view group, std::string_view subGroup, int32_t tag) const;
  // Adds a copy of every entry, in order, through target->Add (so the target
  // gets no duplicates and no empty names). Nothing when target is null.
  void AppendTo(TDataIndex* target) const;

  // Stream readers and writers answer false on any stream failure (or a null
  // stream). Reading appends without checks; an entry cut short is dropped,
  // the entries read before it stay.
  bool SaveToStream(TStream& stream) const;
  bool SaveToStream(TStream* stream) const { return stream != nullptr && SaveToStream(*stream); }
  bool LoadFromStream(TStream& stream);
  bool LoadFromStream(TStream* stream) { return stream != nullptr && LoadFromStream(*stream); }

 private:
  // Items enter only through the typed Add or the reader.
  using TOwningArray<TDataIndexEntry>::Add;
};

// The entry image helpers (also used by the task list stream). WriteDataIndexEntry
// cuts names to 255 bytes; both throw EStreamError on a short transfer.
void WriteDataIndexEntry(TStream& stream, const TDataIndexEntry& entry);
void ReadDataIndexEntry(TStream& stream, TDataIndexEntry& entry);
