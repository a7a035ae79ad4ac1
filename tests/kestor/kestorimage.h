// Container images written by hand from the layout tables, for fixtures, and a
// memory stream that can be made to fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "stream.h"
#include "testutil.h"

namespace kimage {

using testutil::Bytes;

// The 6236-byte header: fixed fields, DirFirst, DirLength, the free table.
inline Bytes Header(int32_t dirFirst, int32_t dirLength, const std::vector<int32_t>& freeTable = {}) {
  testutil::Image img;
  img.raw("DATA").zeros(4).i32(1).i32(1).i32(dirFirst).i32(dirLength).zeros(2151).u8(0).i32(-1).zeros(44);
  img.raw("DATA").zeros(4);
  for (int i = 0; i < 1001; ++i) img.i32(i < static_cast<int>(freeTable.size()) ? freeTable[i] : -1);
  return img.bytes();
}

// One 4112-byte cluster; the data is padded with zeros.
inline Bytes Cluster(int32_t number, int32_t used, int32_t prev, int32_t next, const Bytes& data = {}) {
  testutil::Image img;
  img.i32(number).i32(used).i32(prev).i32(next);
  Bytes b = img.bytes();
  b.insert(b.end(), data.begin(), data.end());
  b.resize(4112, 0);
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Offset of cluster n.
inline size_t At(int32_t n) { return 6236 + static_cast<size_t>(n) * 4112; }

inline int32_t Int(const Bytes& b, size_t offset) { return GetInt32LE(b.data() + offset); }

// A memory stream whose writes can fail: at chosen offsets, or beyond a capacity
// (a full disk writes part and then stops).
class TFaultyStream : public TMemoryStream {
 public:
  explicit TFaultyStream(std::vector<uint8_t> b = {}) : TMemoryStream(std::move(b)) {}
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t pos = Position();
    if (failAt.count(pos)) return 0;
    const int64_t allowed = std::max<int64_t>(0, std::min(count, capacity - pos));
    return TMemoryStream::Write(buffer, allowed);
  }
  std::set<int64_t> failAt;
  int64_t capacity = INT64_MAX;
};

}  // namespace kimage

namespace kimage {

// Where every whole cluster of a container image stands: on a chain that the
// header's directory names (the directory's own or a file's), on the free
// table, or nowhere (lost).
struct TAudit {
  int64_t whole = 0, reached = 0, listed = 0, lost = 0;
  int64_t listedLive = 0;  // on the free table and on a chain as well
  int64_t shared = 0;      // reached from two chains, or twice from one
  bool directoryRead = false;
};

inline TAudit AuditImage(const Bytes& img) {
  TAudit a;
  if (img.size() < 6236) return a;
  a.whole = static_cast<int64_t>((img.size() - 6236) / 4112);
  std::vector<int> mark(static_cast<size_t>(a.whole), 0);
  auto header = [&](int32_t n, int f) { return Int(img, At(n) + 4 * f); };
  // Walks a chain; answers its bytes.
  auto walk = [&](int32_t n) {
    Bytes data;
    while (n >= 0 && n < a.whole && header(n, 0) == n) {
      if (mark[static_cast<size_t>(n)]++) {
        ++a.shared;
        break;
      }
      const int32_t used = header(n, 1);
      if (used > 0 && used <= 4096) data.insert(data.end(), img.begin() + At(n) + 16, img.begin() + At(n) + 16 + used);
      n = header(n, 3);
    }
    return data;
  };
  const int32_t dirFirst = Int(img, 16), dirLength = Int(img, 20);
  if (dirFirst >= 0 && dirLength > 0) {
    const Bytes dir = walk(dirFirst);
    if (static_cast<int32_t>(dir.size()) == dirLength && dir.size() >= 4) {
      a.directoryRead = true;
      size_t p = 4;
      const int32_t volumes = Int(dir, 0);
      for (int32_t v = 0; v < volumes && p + 280 <= dir.size(); ++v) {
        p += 276;
        const int32_t files = Int(dir, p);
        p += 4;
        for (int32_t f = 0; f < files && p + 269 <= dir.size(); ++f, p += 269) walk(Int(dir, p + 256));
      }
    }
  }
  std::vector<int> onTable(static_cast<size_t>(a.whole), 0);
  for (int i = 0; i < 1001; ++i) {
    const int32_t n = Int(img, 2232 + 4 * static_cast<size_t>(i));
    if (n < 0) break;
    if (n < a.whole) onTable[static_cast<size_t>(n)] = 1;
  }
  for (int64_t n = 0; n < a.whole; ++n) {
    const bool r = mark[static_cast<size_t>(n)] > 0, l = onTable[static_cast<size_t>(n)] > 0;
    a.reached += r;
    a.listed += l;
    a.listedLive += r && l;
    a.lost += !r && !l;
  }
  return a;
}

}  // namespace kimage
