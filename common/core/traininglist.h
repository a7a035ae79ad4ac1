// The training list file (".lst"): the words Zarnok hands to the background
// trainer, one fixed record per word.
//
// File, little-endian:
//   offset        size  content
//   0             4     record count N, int32
//   4 + 1024*i    1024  record i, i = 0 .. N-1
// Record (each field a length byte, up to 255 bytes cp1251, zero filler):
//   0    256  Source     the foreign word (the dictionary's Translation)
//   256  256  Phonetic   its transcription
//   512  256  Translate  the native word (the dictionary's KeyWord)
//   768  256  Sample     sample markup
// No signature or end marker; bytes behind record N-1 are ignored.
#pragma once

#include <cstdint>
#include <filesystem>

#include "basearray.h"
#include "dictnode.h"

class TStream;
class TTrainDataList;

constexpr int kTrainingRecordSize = 1024;

struct TTrainingRecord {
  TFieldString<255> Source;
  TFieldString<255> Phonetic;
  TFieldString<255> Translate;
  TFieldString<255> Sample;
};

// Owns its records.
class TTrainingList : public TOwningArray<TTrainingRecord> {
 public:
  TTrainingList() = default;
  ~TTrainingList() override { Clear(); }

  TTrainingRecord* Record(int32_t index) const { return Get(index); }
  TTrainingRecord* AddRecord(const TTrainingRecord& r);

  // The count, then every record; false on a stream error (what was written stays).
  bool SaveToStream(TStream& stream) const;
  bool SaveToStream(TStream* stream) const { return stream != nullptr && SaveToStream(*stream); }
  // Appends the file's records. A count of 0 or below reads nothing (true).
  // A short read answers false: the records read before stay, the one cut is
  // dropped. The count never sizes an allocation.
  bool LoadFromStream(TStream& stream);
  bool LoadFromStream(TStream* stream) { return stream != nullptr && LoadFromStream(*stream); }
};

// Writes `list` as a training list file through the atomic save: a failed
// write leaves the old file as it was.
bool SaveTrainingListFile(const std::filesystem::path& fileName, const TTrainDataList& list);
