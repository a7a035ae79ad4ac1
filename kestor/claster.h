// One cluster of the container file in memory, and the fixed sizes of the layout.
//
// The file is a 6236-byte header (see kestoraccessor.h) followed by clusters of
// 4112 bytes; cluster n lies at 6236 + n * 4112. Cluster, all int32 little-endian:
//   offset  size  field
//   0       4     Number  n while the cluster belongs to a chain; -1 once freed
//   4       4     Used    data bytes in use, 0..4096
//   8       4     Prev    previous cluster of the chain; -1 for the first
//   12      4     Next    next cluster of the chain; -1 for the last
//   16      4096  data    the first Used bytes; the rest zero when written here
// A freed cluster keeps its old data; only its header becomes -1, 0, -1, -1.
#pragma once

#include <cstdint>
#include <memory>

#include "stream.h"

constexpr int32_t kKestorHeaderSize = 6236;
constexpr int32_t kClasterSize = 4112;
constexpr int32_t kClasterHeaderSize = 16;
constexpr int32_t kClasterDataSize = 4096;

struct TClasterHeader {
  int32_t Number = -1;
  int32_t Used = 0;
  int32_t Prev = -1;
  int32_t Next = -1;
};

// Reads the 16-byte header of cluster n; throws EStreamError on a short read.
TClasterHeader ReadClasterHeader(TStream& stream, int32_t n);

class TClaster {
 public:
  TClaster() = default;
  TClaster(const TClaster&) = delete;
  TClaster& operator=(const TClaster&) = delete;

  // Drops the data and sets every number to -1 and Used to 0.
  void Reset();
  // Reads cluster n; fails unless its header says n and Used is at most 4096.
  // A header with Used 0 or below gives a cluster without data.
  bool Read(int32_t n, TStream& stream);
  // Writes the header at the cluster's offset, with header Number set to Number.
  bool WriteHeader(TStream& stream);
  // Writes header and data in one transfer; fails without data. When the write
  // was extending the file and failed part-way, the file is cut back to its last
  // whole cluster, so a later allocation from the end finds it aligned.
  bool WriteAll(TStream& stream);
  // Resets the cluster and writes the freed header at its offset.
  bool MarkFree(TStream& stream);
  // Keeps Number, holds `length` (1..4096) bytes copied from `buffer`, zero-padded.
  bool SetData(const void* buffer, int32_t length);

  int32_t Number = -1;
  TClasterHeader Header;
  std::unique_ptr<uint8_t[]> Data;  // 4096 bytes, or null when the cluster holds none
};
