// The cluster layer on damaged container images. The input describes an image
// compactly (so that short inputs make many clusters):
//   byte 0        flags: bit 0 adds an unaligned tail
//   byte 1        k, then k int8 free-table entries
//   then per cluster 6 bytes: int8 Number, int16 Used, int8 Prev, int8 Next, data fill byte
// Every chain must load or fail without hanging; chains written afterwards must
// read back and never share a cluster with a chain that still reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "kestoraccessor.h"

namespace {

std::vector<uint8_t> BuildImage(const uint8_t* data, size_t size) {
  std::vector<uint8_t> img(kKestorHeaderSize, 0);
  std::memcpy(img.data(), "DATA", 4);
  std::memcpy(img.data() + 2224, "DATA", 4);
  for (int i = 0; i < kFreeTableEntries; ++i) PutInt32LE(img.data() + kHeaderRecordSize + 4 * i, -1);
  size_t p = 0;
  const uint8_t flags = p < size ? data[p++] : 0;
  const size_t k = p < size ? data[p++] : 0;
  for (size_t i = 0; i < k && p < size && i < kFreeTableEntries; ++i)
    PutInt32LE(img.data() + kHeaderRecordSize + 4 * i, static_cast<int8_t>(data[p++]));
  while (p + 6 <= size) {
    uint8_t c[kClasterSize] = {};
    PutInt32LE(c, static_cast<int8_t>(data[p]));
    PutInt32LE(c + 4, static_cast<int16_t>(data[p + 1] | (data[p + 2] << 8)));
    PutInt32LE(c + 8, static_cast<int8_t>(data[p + 3]));
    PutInt32LE(c + 12, static_cast<int8_t>(data[p + 4]));
    std::memset(c + 16, data[p + 5], kClasterDataSize);
    img.insert(img.end(), c, c + kClasterSize);
    p += 6;
  }
  if (flags & 1) img.resize(img.size() + 1 + (flags >> 1), 0);
  return img;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> img = BuildImage(data, size);
  const int32_t clusters = static_cast<int32_t>((img.size() - kKestorHeaderSize) / kClasterSize);
  TKestorAccessor a(std::make_unique<TMemoryStream>(std::move(img)), false);

  // Chains that read now, by first cluster, and the clusters each one runs through.
  std::vector<std::vector<uint8_t>> readable(static_cast<size_t>(clusters));
  std::vector<std::set<int32_t>> members(static_cast<size_t>(clusters));
  for (int32_t n = 0; n < clusters; ++n) {
    TBaseClastersSet set;
    if (!set.Load(n, *a.Stream)) continue;
    for (int32_t i = 0; i < set.Count(); ++i) members[static_cast<size_t>(n)].insert(set.Get(i)->Number);
    const int64_t len = set.TotalUsed();
    if (len <= 0 || len > INT32_MAX) continue;
    // The chain reader (runs of clusters in one transfer) against the loaded
    // set: it reads exactly what the set holds, when every cluster has data.
    bool data = true;
    for (int32_t i = 0; i < set.Count(); ++i) data = data && set.Get(i)->Header.Used >= 1;
    std::vector<uint8_t> whole(static_cast<size_t>(len));
    const bool copied = set.CopyTo(whole.data(), len);
    const int32_t n32 = static_cast<int32_t>(len);
    std::vector<uint8_t> out;
    const bool ok = a.ReadChain(n, n32, out);
    if (ok != (data && copied) || (ok && out != whole)) std::abort();
    const uint8_t* stored = a.ReadStored(n, n32);
    if ((stored != nullptr) != ok || (stored && std::memcmp(stored, whole.data(), whole.size()) != 0)) std::abort();
    std::vector<uint8_t> other;
    if (a.ReadChain(n, n32 + 1, other) || (n32 > 1 && a.ReadChain(n, n32 - 1, other))) std::abort();
    if (ok) readable[static_cast<size_t>(n)] = out;
  }

  // Write two new chains and rewrite one chain, then every chain that read before
  // and shares no cluster with the rewritten one must read the same, and the new
  // ones their bytes.
  std::vector<uint8_t> bytes(9000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  int32_t f1 = -1, f2 = -1;
  const bool w1 = a.WriteNewChain(f1, bytes.data(), 5000);
  const bool w2 = a.WriteNewChain(f2, bytes.data(), 9000);
  int32_t grown = -1;
  for (int32_t n = 0; n < clusters; ++n)
    if (!readable[static_cast<size_t>(n)].empty()) {
      grown = n;
      break;
    }
  if (grown >= 0) {
    const std::set<int32_t> touched = members[static_cast<size_t>(grown)];
    for (int32_t n = 0; n < clusters; ++n)
      for (int32_t c : members[static_cast<size_t>(n)])
        if (touched.count(c)) {
          readable[static_cast<size_t>(n)].clear();
          break;
        }
    if (a.RewriteChain(grown, bytes.data(), 4097))
      readable[static_cast<size_t>(grown)].assign(bytes.begin(), bytes.begin() + 4097);
  }

  std::vector<uint8_t> out;
  if (w1 && (!a.ReadChain(f1, 5000, out) || std::memcmp(out.data(), bytes.data(), 5000) != 0)) std::abort();
  if (w2 && (!a.ReadChain(f2, 9000, out) || std::memcmp(out.data(), bytes.data(), 9000) != 0)) std::abort();
  for (int32_t n = 0; n < clusters; ++n) {
    const auto& want = readable[static_cast<size_t>(n)];
    if (want.empty()) continue;
    if (!a.ReadChain(n, static_cast<int32_t>(want.size()), out) || out != want) std::abort();
  }
  a.DeleteChain(f1);
  a.DeleteChain(f2);
  return 0;
}
