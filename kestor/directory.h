// The container's directory: its volumes and their file records, held in sorted
// lists in memory and stored as one byte string in the directory chain.
//
// Directory string (int32 little-endian):
//   volume count V, then for each volume in list order:
//     TVolumeRecord (276 bytes), file count F, F x TFileRecord (269 bytes)
// TVolumeRecord:
//   0    256  Name   length byte + up to 255 cp1251 bytes as created (trimmed), zero padded
//   256  16   zero
//   272  4    zero (the in-memory file list's place)
// TFileRecord, packed:
//   0    256  Name          length byte + up to 255 bytes, upper case, zero padded
//   256  4    FirstCluster  first cluster of the file's chain; -1 for none
//   260  1    Compressed    1: compressed when written back
//   261  4    Size          file length; -1 for a file never written back
//   265  4    StoredSize    length of the compressed stream in the chain; -1 when raw
// Both lists order by names upper-cased with the cp1251 table and compared as
// unsigned bytes, the shorter first on a tie; no two names in a list are equal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basearray.h"
#include "stream.h"

constexpr int32_t kVolumeRecordSize = 276;
constexpr int32_t kFileRecordSize = 269;

struct TFileRecord {
  std::string Name;  // at most 255 bytes
  int32_t FirstCluster = -1;
  uint8_t Compressed = 1;
  int32_t Size = -1;
  int32_t StoredSize = -1;
};

// Order of two names: negative, 0 or positive.
int32_t CompareNames(std::string_view a, std::string_view b);

class TFilesList : public TOwningArray<TFileRecord, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override;
  const void* KeyOf(const void* item) const override;
  bool Add(void* item) override;

  TFileRecord* FindFile(std::string_view name) const;
  // The count and the records; throw EStreamError (the directory's readers catch it).
  void SaveToStream(TStream& s) const;
  // Appends the records read; one whose name is already present is dropped.
  void LoadFromStream(TStream& s);
};

struct TVolumeRecord {
  TVolumeRecord() = default;
  TVolumeRecord(const TVolumeRecord&) = delete;
  TVolumeRecord& operator=(const TVolumeRecord&) = delete;
  std::string Name;  // at most 255 bytes
  TFilesList Files;
};

class TVolumesList : public TOwningArray<TVolumeRecord, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override;
  const void* KeyOf(const void* item) const override;

  // Adds an empty volume of the trimmed name (cut to 255 bytes); false when that
  // is empty or a volume of the name exists.
  bool AddVolume(std::string_view name);
  TVolumeRecord* FindVolume(std::string_view name) const;
  // False on any stream failure.
  bool SaveToStream(TStream& s) const;
  // False on any failure; the volumes read before it stay, the one being read goes.
  bool LoadFromStream(TStream& s);
};
