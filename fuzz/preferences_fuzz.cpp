// The preferences reader on arbitrary bytes: answers a Boolean, never crashes,
// and what it reads writes back as a well-formed file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in(data, size);
  TPreferances p;
  bool ok = ReadPreferances(in, p);
  if (ok != (size >= static_cast<size_t>(kPreferancesFileSize))) std::abort();
  TMemoryStream out;
  if (!WritePreferances(out, p) || out.Size() != kPreferancesFileSize) std::abort();
  // The record read back from its own image writes the same image (compared
  // as bytes: a NaN margin is unequal to itself).
  out.SetPosition(0);
  TPreferances again;
  if (!ReadPreferances(out, again)) std::abort();
  TMemoryStream out2;
  if (!WritePreferances(out2, again) || out2.Bytes() != out.Bytes()) std::abort();
  return 0;
}
