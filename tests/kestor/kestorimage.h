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
