// The subgroup index reader on arbitrary bytes: answers false or true, never
// crashes, and what it read writes back to an image it reads again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dataindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in(data, size);
  TDataIndex idx;
  bool ok = idx.LoadFromStream(in);
  if (ok && idx.Count() > 0 && idx.Find(*idx.Get(idx.Count() - 1)) < 0) std::abort();

  TMemoryStream out;
  if (!idx.SaveToStream(out)) std::abort();
  out.SetPosition(0);
  TDataIndex again;
  if (!again.LoadFromStream(out) || again.Count() != idx.Count()) std::abort();
  TMemoryStream out2;
  if (!again.SaveToStream(out2) || out2.Bytes() != out.Bytes()) std::abort();

  TDataIndex unique;
  idx.AppendTo(&unique);
  if (unique.Count() > idx.Count()) std::abort();
  return 0;
}
