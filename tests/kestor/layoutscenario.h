// One create-to-close run through the exported functions that touches every way
// a container's clusters are laid out: compressed and raw files, a file shrunk
// and one grown, a name replaced, an empty file, a file opened twice, one left
// open at the close, and a directory of two clusters. The bytes it leaves are
// kept in data/layout.dat, so the layout of a container built in one run stays
// the same from version to version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestor.h"

namespace layout {

// Deterministic bytes: text-like (compressible) or noise.
inline std::vector<uint8_t> Body(size_t n, uint32_t seed, bool text) {
  std::vector<uint8_t> b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = text ? static_cast<uint8_t>("abcdefgh ij\n"[(x >> 16) % 12]) : static_cast<uint8_t>(x >> 16);
  }
  return b;
}

// Writes `data` into a new file (or over `id` when given); answers the close's result.
inline int32_t Put(int32_t h, const std::string& path, const std::vector<uint8_t>& data) {
  const int32_t id = DFCreateFile(h, path.c_str());
  if (id < 0) return id;
  int32_t done = 0;
  if (!data.empty()) DFWriteFile(h, id, data.data(), static_cast<int32_t>(data.size()), &done);
  return DFCloseFile(h, id);
}

// Runs the calls on an initialised library; false when one of them failed.
inline bool BuildReference(const std::string& file) {
  const int32_t h = DFCreateDFFile(file.c_str());
  if (h < 0) return false;
  bool ok = DFCreateVolume(h, "SOUND") == 0 && DFCreateVolume(h, "Picture") == 0;
  ok = ok && Put(h, "SOUND:apple.wav", Body(3000, 1, true)) == 0;
  ok = ok && Put(h, "SOUND:raw.wav", Body(33000, 2, true)) == 0;    // raw, 9 clusters
  ok = ok && Put(h, "SOUND:noise.wav", Body(9000, 3, false)) == 0;  // compressed, larger than itself
  // The raw file cut to 5,000 bytes: compressed now, its surplus clusters freed.
  int32_t id = DFOpenFile(h, "SOUND:RAW.WAV");
  ok = ok && id >= 0 && DFSeek(h, id, 5000) == 0 && DFSetEndOfFile(h, id) == 0 && DFCloseFile(h, id) == 0;
  // A name replaced: its old clusters return to the free list at once.
  ok = ok && Put(h, "SOUND:apple.wav", Body(12000, 4, true)) == 0;
  // The noise file grown behind its first cluster, through two opens.
  id = DFOpenFile(h, "SOUND:NOISE.WAV");
  const int32_t again = DFOpenFile(h, "sound:noise.wav");
  const std::vector<uint8_t> more = Body(6000, 5, false);
  int32_t done = 0;
  ok = ok && id >= 0 && again == id && DFSeek(h, id, 9000) == 0 &&
       DFWriteFile(h, id, more.data(), static_cast<int32_t>(more.size()), &done) == 0 && DFCloseFile(h, id) == 0 &&
       DFCloseFile(h, id) == 0;
  ok = ok && DFCloseFile(h, DFCreateFile(h, "SOUND:never.wav")) == 0;  // never written back
  id = DFCreateFile(h, "SOUND:empty.wav");
  ok = ok && id >= 0 && DFWriteFile(h, id, nullptr, 0, &done) == -4 && DFCloseFile(h, id) == 0;  // placeholder
  for (int i = 0; i < 14; ++i)
    ok = ok && Put(h, "PICTURE:P" + std::to_string(i) + ".BMP", Body(100 + 300 * i, 10 + i, i % 3 == 0)) == 0;
  ok = ok && Put(h, "PICTURE:P3.BMP", Body(50, 30, true)) == 0;
  // Left open at the close: dropped with what was written.
  id = DFCreateFile(h, "SOUND:open.wav");
  ok = ok && id >= 0 && DFWriteFile(h, id, more.data(), 100, &done) == 0;
  return DFCloseDFFile(h) == 0 && ok;
}

}  // namespace layout
