/*
 * Orders volumes and files by case-folded names and converts the two nested lists to and from the
 * directory's byte string. CompareNames is the one order behind sorting, binary search and the
 * append shortcut, which work only while they agree on it. On saving and loading, a volume handles
 * its own fields first and then hands the same stream to its file list. Stream errors leave the
 * file list as exceptions and become a false result in the volume list.
 */
#include "directory.h"

#include <array>
#include <cstring>
#include <memory>

#include "cp1251.h"

namespace {

constexpr int kNameCapacity = 255;

[[noreturn]] void GeneralError() { throw EStreamError("General stream error"); }

}  // namespace

namespace {

// The upper-casing of every byte, taken once: lookups compare many names.
const std::array<uint8_t, 256>& UpperTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = AnsiUpperChar(static_cast<uint8_t>(c));
    return t;
  }();
  return table;
}

}  // namespace

// Folds both names byte by byte and lets the first difference decide; length counts only when one
// is a prefix of the other. "ab" against "ABC" matches for two bytes, then 2 < 3 gives -1.
int32_t CompareNames(std::string_view a, std::string_view b) {
  const std::array<uint8_t, 256>& up = UpperTable();
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // The casts turn bytes from 0x80 up into indexes 128 to 255; a signed char would index below
    // the table.
    const uint8_t x = up[static_cast<uint8_t>(a[i])], y = up[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---- TFilesList

int32_t TFilesList::Compare(const void* a, const void* b) const {
  return CompareNames(*static_cast<const std::string*>(a), *static_cast<const std::string*>(b));
}

// Compare casts its arguments to std::string, so the key handed out must be the address of the
// Name itself.
const void* TFilesList::KeyOf(const void* item) const { return &static_cast<const TFileRecord*>(item)->Name; }

// The test is strict: after "B", "C" is appended at once, while "A" or a second "B" takes the base
// Add.
bool TFilesList::Add(void* item) {
  // A directory read back comes in order: a record past the last one goes to
  // the end without a search.
  if (item != nullptr && Count() > 0 &&
      CompareNames(Get(Count() - 1)->Name, static_cast<const TFileRecord*>(item)->Name) < 0)
    return Insert(Count(), item);
  return TSortedArray::Add(item);
}

TFileRecord* TFilesList::FindFile(std::string_view name) const {
  // The sorted list's own search, without a key copy or calls through Compare:
  // every open of a file looks its name up here.
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    TFileRecord* r = Get(mid);
    const int32_t c = CompareNames(r->Name, name);
    if (c == 0) return r;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

void TFilesList::SaveToStream(TStream& s) const {
  WriteInt32(s, Count());
  for (int32_t i = 0; i < Count(); ++i) {
    const TFileRecord* r = Get(i);
    // Zeroing the whole record first pads the name field, so no stack bytes reach the stream.
    uint8_t b[kFileRecordSize] = {};
    const size_t len = r->Name.size() < kNameCapacity ? r->Name.size() : kNameCapacity;
    b[0] = static_cast<uint8_t>(len);
    std::memcpy(b + 1, r->Name.data(), len);
    PutInt32LE(b + 256, r->FirstCluster);
    b[260] = r->Compressed;
    PutInt32LE(b + 261, r->Size);
    PutInt32LE(b + 265, r->StoredSize);
    s.WriteBuffer(b, kFileRecordSize);
  }
}

void TFilesList::LoadFromStream(TStream& s) {
  const int32_t count = ReadInt32(s);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t b[kFileRecordSize];
    if (s.Read(b, kFileRecordSize) != kFileRecordSize) GeneralError();
    auto r = std::make_unique<TFileRecord>();
    r->Name.assign(reinterpret_cast<const char*>(b + 1), b[0]);
    r->FirstCluster = GetInt32LE(b + 256);
    r->Compressed = b[260];
    r->Size = GetInt32LE(b + 261);
    r->StoredSize = GetInt32LE(b + 265);
    // The unique_ptr lets go only once Add accepts the record; a refused one is freed at the end
    // of the pass.
    if (Add(r.get())) r.release();
  }
}

// ---- TVolumesList

int32_t TVolumesList::Compare(const void* a, const void* b) const {
  return CompareNames(*static_cast<const std::string*>(a), *static_cast<const std::string*>(b));
}

const void* TVolumesList::KeyOf(const void* item) const { return &static_cast<const TVolumeRecord*>(item)->Name; }

bool TVolumesList::AddVolume(std::string_view name) {
  const std::string trimmed = CutTo(Trim(name), kNameCapacity);
  if (trimmed.empty() || FindVolume(trimmed)) return false;
  auto v = std::make_unique<TVolumeRecord>();
  v->Name = trimmed;
  if (!Add(v.get())) return false;
  v.release();
  return true;
}

TVolumeRecord* TVolumesList::FindVolume(std::string_view name) const {
  // The key travels as an untyped pointer and Compare reads it as std::string, so a view would not
  // do.
  const std::string key(name);
  int32_t index = 0;
  return Find(&key, index) ? Get(index) : nullptr;
}

bool TVolumesList::SaveToStream(TStream& s) const {
  try {
    WriteInt32(s, Count());
    for (int32_t i = 0; i < Count(); ++i) {
      const TVolumeRecord* v = Get(i);
      WriteShortString(s, v->Name, kNameCapacity);
      WriteZeros(s, kVolumeRecordSize - 256);
      try {
        v->Files.SaveToStream(s);
      } catch (const EStreamError&) {
        GeneralError();
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TVolumesList::LoadFromStream(TStream& s) {
  try {
    const int32_t count = ReadInt32(s);
    for (int32_t i = 0; i < count; ++i) {
      auto v = std::make_unique<TVolumeRecord>();
      v->Name = ReadShortString(s, kNameCapacity);
      SkipBytes(s, kVolumeRecordSize - 256);
      try {
        v->Files.LoadFromStream(s);
      } catch (const EStreamError&) {
        GeneralError();
      }
      // The file list is read before this test, so a refused volume still leaves the stream at the
      // next one.
      if (Add(v.get())) v.release();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
