/*
 * Stores subgroup references as a list of owned name triples and moves them to and from fixed-size
 * stream images. Lookup is a linear scan that ignores case and outer blanks, and the typed Add
 * relies on it to refuse duplicates. Loading goes straight to the base list's Add, so entries read
 * from a stream skip those checks. Stream helpers report trouble by exception, which the list's
 * save and load turn into false.
 */
#include "dataindex.h"

#include <memory>

#include "cp1251.h"

namespace {

constexpr int kNameCapacity = 255;

// Returns a view into the caller's text, so it is valid only as long as that text; an all-blank
// name gives an empty view.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint8_t>(s[b]) <= 32) ++b;
  while (e > b && static_cast<uint8_t>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Trimmed, ANSI upper-cased equality without building new strings: Find runs
// for every subgroup a view shows.
bool SameName(std::string_view a, std::string_view b) {
  a = TrimView(a);
  b = TrimView(b);
  // Upper-casing maps one byte to one byte, so names of different trimmed length can never be
  // equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AnsiUpperChar(static_cast<uint8_t>(a[i])) != AnsiUpperChar(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

}  // namespace

void WriteDataIndexEntry(TStream& stream, const TDataIndexEntry& entry) {
  // The reader must take the three names and the tag in this same order and with the same
  // capacity.
  WriteShortString(stream, entry.Topic, kNameCapacity);
  WriteShortString(stream, entry.Group, kNameCapacity);
  WriteShortString(stream, entry.SubGroup, kNameCapacity);
  WriteInt32(stream, entry.Tag);
}

void ReadDataIndexEntry(TStream& stream, TDataIndexEntry& entry) {
  entry.Topic = ReadShortString(stream, kNameCapacity);
  entry.Group = ReadShortString(stream, kNameCapacity);
  entry.SubGroup = ReadShortString(stream, kNameCapacity);
  entry.Tag = ReadInt32(stream);
}

TDataIndex::~TDataIndex() { Clear(); }

int32_t TDataIndex::Find(std::string_view topic, std::string_view group, std::string_view subGroup,
                         int32_t tag) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TDataIndexEntry* e = Get(i);
    // The stored tag decides, not the key's: a stored -1 matches key tag 5, but a stored 3 does
    // not match key tag -1. The integer test comes first as the cheapest, then the names from the
    // innermost level outwards.
    if ((e->Tag < 0 || e->Tag == tag) && SameName(e->SubGroup, subGroup) && SameName(e->Group, group) &&
        SameName(e->Topic, topic))
      return i;
  }
  return -1;
}

int32_t TDataIndex::Find(const TDataIndexEntry& key) const {
  return Find(key.Topic, key.Group, key.SubGroup, key.Tag);
}

bool TDataIndex::Add(const TDataIndexEntry& entry) {
  if (entry.Topic.empty() || entry.Group.empty() || entry.SubGroup.empty()) return false;
  if (Find(entry) >= 0) return false;
  auto copy = std::make_unique<TDataIndexEntry>();
  copy->Topic = CutTo(entry.Topic, kNameCapacity);
  copy->Group = CutTo(entry.Group, kNameCapacity);
  copy->SubGroup = CutTo(entry.SubGroup, kNameCapacity);
  copy->Tag = entry.Tag;
  // The list takes the pointer only on success. Until release() the unique_ptr still owns the copy
  // and frees it if the insertion is refused.
  if (!TBaseArray::Add(copy.get())) return false;
  copy.release();
  return true;
}

void TDataIndex::AppendTo(TDataIndex* target) const {
  // The self check also keeps the loop from adding to the list it is walking.
  if (target == nullptr || target == this) return;
  for (int32_t i = 0; i < Count(); ++i) target->Add(*Get(i));
}

bool TDataIndex::SaveToStream(TStream& stream) const {
  try {
    // The count leads because the reader has no end mark and relies on it to know where the
    // entries stop.
    WriteInt32(stream, Count());
    for (int32_t i = 0; i < Count(); ++i) WriteDataIndexEntry(stream, *Get(i));
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TDataIndex::LoadFromStream(TStream& stream) {
  try {
    // The count sizes nothing: each entry is allocated only once its bytes are read.
    int32_t count = ReadInt32(stream);
    for (int32_t i = 0; i < count; ++i) {
      auto entry = std::make_unique<TDataIndexEntry>();
      ReadDataIndexEntry(stream, *entry);
      if (!TBaseArray::Add(entry.get())) return false;
      entry.release();
    }
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}
