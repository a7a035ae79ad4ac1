// The run that the kill tests stop at every write: one open-to-close session on
// a container with two volumes that creates files, rewrites one at another
// length and one at the same length, cuts one, empties one, replaces one by
// name and grows the directory past a cluster. Two variants write different
// bytes, so a container that went through either can be told apart; a run
// over its own result changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kestor.h"

namespace killcase {

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>;  // full path -> contents

inline Bytes Body(size_t n, uint32_t seed, bool text) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 7;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = text ? static_cast<uint8_t>("etaoin shrdlu\n"[(x >> 16) % 14]) : static_cast<uint8_t>(x >> 16);
  }
  return b;
}

inline Files BaseFiles() {
  Files f;
  f["SOUND:A.WAV"] = Body(2000, 1, true);
  f["SOUND:B.WAV"] = Body(5000, 2, false);
  f["SOUND:C.WAV"] = Body(40000, 3, true);  // raw
  f["SOUND:D.WAV"] = Body(3000, 4, true);
  f["SOUND:E.WAV"] = Body(7000, 5, false);
  for (int i = 1; i <= 5; ++i) f["PICTURE:P" + std::to_string(i) + ".BMP"] = Body(500 * i, 10 + i, true);
  return f;
}

inline Bytes NewA(int v) { return Body(45000, 20 + v, false); }
inline Bytes NewB(int v) { return Body(5000, 30 + v, false); }
inline Bytes NewC(int v) { return Body(100 + 50 * v, 40 + v, true); }
inline Bytes NewE(int v) { return Body(7000, 60 + v, true); }
inline Bytes NewN(int i, int v) { return Body(300 + 100 * i, 70 + i + 20 * v, true); }

inline Files NewFiles(int v) {
  Files f = BaseFiles();
  f["SOUND:A.WAV"] = NewA(v);
  f["SOUND:B.WAV"] = NewB(v);
  f["SOUND:C.WAV"] = NewC(v);
  f["SOUND:D.WAV"] = Bytes();
  f["SOUND:E.WAV"] = NewE(v);
  for (int i = 0; i < 11; ++i) f["SOUND:N" + std::to_string(i) + ".WAV"] = NewN(i, v);
  return f;
}

inline int32_t WriteAll(int32_t h, int32_t id, const Bytes& b) {
  int32_t done = 0;
  return DFWriteFile(h, id, b.data(), static_cast<int32_t>(b.size()), &done);
}

// A new container holding BaseFiles; 0 or the first failing code.
inline int32_t MakeBase(const std::string& path) {
  const int32_t h = DFCreateDFFile(path.c_str());
  if (h < 0) return h;
  int32_t r = DFCreateVolume(h, "SOUND");
  if (r == 0) r = DFCreateVolume(h, "PICTURE");
  for (const auto& [name, body] : BaseFiles()) {
    const int32_t id = DFCreateFile(h, name.c_str());
    if (r == 0 && id < 0) r = id;
    if (r == 0) r = WriteAll(h, id, body);
    if (r == 0) r = DFCloseFile(h, id);
  }
  const int32_t c = DFCloseDFFile(h);
  return r != 0 ? r : c;
}

// Rewrites the open file `path` with `b` and ends it there.
inline int32_t Rewrite(int32_t h, const char* path, const Bytes& b) {
  const int32_t id = DFOpenFile(h, path);
  if (id < 0) return id;
  int32_t r = DFSeek(h, id, 0);
  if (r == 0 && !b.empty()) r = WriteAll(h, id, b);
  if (r == 0) r = DFSetEndOfFile(h, id);
  const int32_t c = DFCloseFile(h, id);
  return r != 0 ? r : c;
}

// The session on an open container; every step runs whatever the earlier ones
// answered. 0, or the first failing code.
inline int32_t Run(int32_t h, int v) {
  int32_t first = 0;
  auto note = [&](int32_t r) {
    if (first == 0 && r != 0) first = r;
  };
  for (int i = 0; i < 11; i += 2) {
    const std::string p = "SOUND:N" + std::to_string(i) + ".WAV";
    const int32_t id = DFCreateFile(h, p.c_str());
    note(id < 0 ? id : WriteAll(h, id, NewN(i, v)));
    note(DFCloseFile(h, id));
  }
  note(Rewrite(h, "SOUND:A.WAV", NewA(v)));  // another length
  note(Rewrite(h, "SOUND:B.WAV", NewB(v)));  // the same length
  note(Rewrite(h, "SOUND:C.WAV", NewC(v)));  // cut
  note(Rewrite(h, "SOUND:D.WAV", Bytes()));  // emptied: no chain
  const int32_t e = DFCreateFile(h, "SOUND:E.WAV");  // replaced by name
  note(e < 0 ? e : WriteAll(h, e, NewE(v)));
  note(DFCloseFile(h, e));
  for (int i = 1; i < 11; i += 2) {
    const std::string p = "SOUND:N" + std::to_string(i) + ".WAV";
    const int32_t id = DFCreateFile(h, p.c_str());
    note(id < 0 ? id : WriteAll(h, id, NewN(i, v)));
    note(DFCloseFile(h, id));
  }
  return first;
}

// Every file of both volumes as the container holds it; false when a listed
// file does not open or read.
inline bool Snapshot(int32_t h, Files& out) {
  out.clear();
  for (const char* vol : {"SOUND", "PICTURE"}) {
    std::vector<std::string> names;
    TDFSearchRec rec;
    const std::string mask = std::string(vol) + ":*.*";
    for (int32_t r = DFFindFirst(h, mask.c_str(), 0, &rec); r == 0; r = DFFindNext(h, &rec))
      names.push_back(std::string(vol) + ":" + rec.Name);
    DFFindClose(h, &rec);
    for (const std::string& p : names) {
      const int32_t id = DFOpenFile(h, p.c_str());
      if (id < 0) return false;
      const int32_t size = DFGetFileSize(h, id);
      Bytes b(static_cast<size_t>(size > 0 ? size : 0) + 1);
      int32_t done = 0;
      const bool ok = size >= 0 && DFReadFile(h, id, b.data(), size, &done) == 0;
      b.pop_back();
      DFCloseFile(h, id);
      if (!ok) return false;
      out[p] = b;
    }
  }
  return true;
}

// Which whole state a snapshot is: 0 the base, 1 and 2 the variants, -1 none.
inline int StateOf(const Files& f) {
  if (f == BaseFiles()) return 0;
  if (f == NewFiles(0)) return 1;
  if (f == NewFiles(1)) return 2;
  return -1;
}

}  // namespace killcase
