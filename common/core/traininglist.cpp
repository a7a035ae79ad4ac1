/*
 * Converts training records to and from fixed 1024-byte blocks, and builds such records from a
 * training run. Saving a run goes from SaveTrainingListFile through SaveAsTrainingList, which
 * fills a temporary TTrainingList and lets that write itself. A stream error becomes a false
 * result, handed back up to the atomic save.
 */
#include "traininglist.h"

#include <cstring>
#include <memory>

#include "atomicsave.h"
#include "stream.h"
#include "trainrun.h"

namespace {

void PutField(uint8_t* p, std::string_view s) {
  p[0] = static_cast<uint8_t>(s.size());  // a TFieldString<255> holds at most 255 bytes
  std::memcpy(p + 1, s.data(), s.size());
}

std::string_view GetField(const uint8_t* p) { return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]); }

}  // namespace

TTrainingRecord* TTrainingList::AddRecord(const TTrainingRecord& r) {
  auto copy = std::make_unique<TTrainingRecord>(r);
  // The smart pointer keeps the copy until Add has accepted it, so a failed Add leaks nothing.
  // After release() the list owns the record and the caller only borrows the pointer.
  if (!Add(copy.get())) throw std::bad_alloc();
  return copy.release();
}

bool TTrainingList::SaveToStream(TStream& stream) const {
  try {
    WriteInt32(stream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
      const TTrainingRecord& r = *Record(i);
      // Cleared for each record, so the bytes behind a short string are zero and not left over
      // from the record before.
      uint8_t b[kTrainingRecordSize] = {};
      PutField(b + 0, r.Source);
      PutField(b + 256, r.Phonetic);
      PutField(b + 512, r.Translate);
      PutField(b + 768, r.Sample);
      stream.WriteBuffer(b, sizeof b);
    }
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TTrainingList::LoadFromStream(TStream& stream) {
  try {
    const int32_t n = ReadInt32(stream);
    for (int32_t i = 0; i < n; ++i) {
      uint8_t b[kTrainingRecordSize];
      stream.ReadBuffer(b, sizeof b);
      TTrainingRecord r;
      r.Source = GetField(b + 0);
      r.Phonetic = GetField(b + 256);
      r.Translate = GetField(b + 512);
      r.Sample = GetField(b + 768);
      // Running out of memory here is not an EStreamError, so it leaves the method as an exception
      // instead of a false result.
      AddRecord(r);
    }
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TTrainDataList::SaveAsTrainingList(TStream& stream) const {
  TTrainingList out;
  for (int32_t i = 0; i < Count(); ++i) {
    const TTrainDataBlock& block = *BlockAt(i)->Block;
    for (int32_t j = 0; j < block.Count(); ++j) {
      const TLessonData& w = block.Entry(j)->Word;
      TTrainingRecord r;
      // The run's Direction is not consulted: Source is the Translation even when that was the
      // word shown.
      r.Source = w.Translation;
      r.Phonetic = w.Transcription;
      r.Translate = w.KeyWord;
      r.Sample = w.Sample;
      out.AddRecord(r);
    }
  }
  return out.SaveToStream(stream);
}

bool SaveTrainingListFile(const std::filesystem::path& fileName, const TTrainDataList& list) {
  if (fileName.empty()) return false;
  return SaveFileAtomically(fileName, [&list](TStream& s) { return list.SaveAsTrainingList(s); });
}
