// The training list reader on arbitrary bytes: answers a Boolean, never
// crashes or allocates by the stored count, and what it read writes back and
// reads again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stream.h"
#include "traininglist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in(data, size);
  TTrainingList list;
  const bool ok = list.LoadFromStream(in);
  const int64_t records = list.Count();
  if (ok && size >= 4) {
    const int32_t n = GetInt32LE(data);
    if (records != (n > 0 ? n : 0)) std::abort();
  }
  if (records > 0 && 4 + records * kTrainingRecordSize > static_cast<int64_t>(size)) std::abort();

  TMemoryStream out;
  if (!list.SaveToStream(out) || out.Size() != 4 + records * kTrainingRecordSize) std::abort();
  out.SetPosition(0);
  TTrainingList again;
  if (!again.LoadFromStream(out) || again.Count() != list.Count()) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TTrainingRecord& a = *list.Record(i);
    const TTrainingRecord& b = *again.Record(i);
    if (!(a.Source == b.Source && a.Phonetic == b.Phonetic && a.Translate == b.Translate && a.Sample == b.Sample))
      std::abort();
  }
  return 0;
}
