// The LZW expander on arbitrary stream images, and the coder on arbitrary data:
// expanding must end cleanly with at most Total bytes, and what the coder writes
// must expand back to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lzw.h"
#include "stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  {
    TExpandClass e;
    TMemoryStream out;
    const bool ok = e.Expand(data, static_cast<int32_t>(size), &out);
    if (size >= 4) {
      const int32_t total = GetInt32LE(data);
      const int64_t want = total < 0 ? 0 : total;
      if (out.Size() > want) std::abort();
      if (ok && out.Size() != want) std::abort();
    }
  }
  if (size > 0 && size <= 31999) {
    TCompressClass c;
    TMemoryStream packed;
    if (!c.Compress(data, static_cast<int32_t>(size), &packed)) std::abort();
    TExpandClass e;
    TMemoryStream back;
    if (!e.Expand(packed.Bytes().data(), static_cast<int32_t>(packed.Size()), &back)) std::abort();
    if (back.Bytes().size() != size || std::memcmp(back.Bytes().data(), data, size) != 0) std::abort();
  }
  return 0;
}
