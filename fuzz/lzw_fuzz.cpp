// The LZW expander on arbitrary stream images, and the coder on arbitrary data
// (alone, and repeated behind bytes that fill the table): expanding must end
// cleanly with at most Total bytes, and what the coder writes must expand back
// to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "lzw.h"
#include "stream.h"

namespace {

void RoundTrip(const uint8_t* data, size_t size) {
  TCompressClass c;
  TMemoryStream packed;
  if (!c.Compress(data, static_cast<int32_t>(size), &packed)) std::abort();
  TExpandClass e;
  TMemoryStream back;
  if (!e.Expand(packed.Bytes().data(), static_cast<int32_t>(packed.Size()), &back)) std::abort();
  if (back.Bytes().size() != size || std::memcmp(back.Bytes().data(), data, size) != 0) std::abort();
}

}  // namespace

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
  if (size > 0 && size <= 31999) RoundTrip(data, size);
  // The input again behind bytes that fill the table, repeated up to the
  // largest compressed file: most of it is coded with the table full.
  if (size > 0) {
    std::vector<uint8_t> longer(31999);
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
    std::mt19937 rng(seed);
    const size_t fill = 3000 + rng() % 3000;
    for (size_t i = 0; i < fill; ++i) longer[i] = static_cast<uint8_t>(rng());
    for (size_t i = fill; i < longer.size(); ++i) longer[i] = data[(i - fill) % size];
    RoundTrip(longer.data(), longer.size());
  }
  return 0;
}
