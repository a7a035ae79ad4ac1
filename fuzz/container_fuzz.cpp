// Container images, made by a few operations and then damaged, opened, listed
// and read file by file, then written to. The input:
//   up to 16 operations until a byte 0xFF: op & 3 = 0 volume "V<n>", 1 file "V<n>:F<m>"
//     written with (next byte) * 130 bytes, 2 that file cut to half, 3 nothing
//   then damage, 4 bytes each: offset (3 bytes, modulo the image size), value
// Opening must succeed or fail cleanly; without damage every file must read back,
// and the image a session leaves has every whole cluster on exactly one chain or
// on the free table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basickestor.h"
#include "kestor.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TInput {
 public:
  TInput(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool More() const { return p_ < n_; }
  uint8_t Next() { return p_ < n_ ? d_[p_++] : 0; }
  size_t Left() const { return n_ - p_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t p_ = 0;
};

std::unique_ptr<TKestorAccessor> Over(Bytes image, TMemoryStream*& stream, bool fresh) {
  auto s = std::make_unique<TMemoryStream>(std::move(image));
  stream = s.get();
  return std::make_unique<TKestorAccessor>(std::move(s), fresh);
}

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * seed) ^ (i >> 7));
  return b;
}

// Reads the whole file through the operations the exports use.
bool ReadWhole(TBasicKestor& k, const std::string& path, Bytes& out) {
  const int32_t id = k.OpenFile(path);
  if (id < 0) return false;
  const int32_t size = k.GetFileSize(id);
  out.assign(static_cast<size_t>(size > 0 ? size : 0) + 1, 0);
  int32_t done = 0;
  const bool ok = size >= 0 && k.Seek(id, 0) == 0 && k.ReadFile(id, out.data(), size, done) == 0;
  out.resize(out.size() - 1);
  k.CloseFile(id);
  return ok;
}

int32_t At32(const Bytes& b, size_t at) { return GetInt32LE(b.data() + at); }

// Aborts unless every whole cluster of `img` is on one chain that the directory
// names (reached once) or on the free table, and never on both.
void CheckClusters(const Bytes& img) {
  const size_t whole = (img.size() - kKestorHeaderSize) / kClasterSize;
  std::vector<int> reached(whole, 0), listed(whole, 0);
  auto walk = [&](int32_t n) {
    Bytes data;
    while (n >= 0 && static_cast<size_t>(n) < whole && At32(img, TClasterManager::ClusterOffset(n)) == n) {
      const size_t at = static_cast<size_t>(TClasterManager::ClusterOffset(n));
      if (reached[static_cast<size_t>(n)]++) std::abort();  // on two chains
      const int32_t used = At32(img, at + 4);
      if (used > 0 && used <= kClasterDataSize) data.insert(data.end(), img.begin() + at + 16, img.begin() + at + 16 + used);
      n = At32(img, at + 12);
    }
    return data;
  };
  const Bytes dir = walk(At32(img, kHeaderDirFirst));
  if (static_cast<int32_t>(dir.size()) != At32(img, kHeaderDirLength)) std::abort();
  size_t p = 4;
  for (int32_t v = At32(dir, 0); v > 0; --v) {
    p += kVolumeRecordSize;
    const int32_t files = At32(dir, p);
    p += 4;
    for (int32_t f = 0; f < files; ++f, p += kFileRecordSize) walk(At32(dir, p + 256));
  }
  int32_t entries = 0;
  for (; entries < kFreeTableEntries; ++entries) {
    const int32_t n = At32(img, kHeaderRecordSize + 4 * static_cast<size_t>(entries));
    if (n < 0) break;
    if (static_cast<size_t>(n) >= whole || reached[static_cast<size_t>(n)] || listed[static_cast<size_t>(n)]++)
      std::abort();
  }
  // Nothing is lost while the table has room for every free cluster.
  if (entries < kFreeTableEntries)
    for (size_t n = 0; n < whole; ++n)
      if (!reached[n] && !listed[n]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  std::map<std::string, Bytes> expect;
  Bytes image;
  {
    TMemoryStream* s = nullptr;
    TBasicKestor k(Over({}, s, true), true);
    std::map<std::string, int32_t> open;
    for (int ops = 0; in.More() && ops < 16; ++ops) {
      const uint8_t op = in.Next();
      if (op == 0xFF) break;
      const std::string vol = "V" + std::to_string((op >> 2) & 3);
      const std::string path = vol + ":F" + std::to_string((op >> 4) & 3);
      if ((op & 3) == 0) {
        k.CreateVolume(vol);
      } else if ((op & 3) == 1) {
        const Bytes b = Pattern(in.Next() * 130u, op);
        if (open.count(path)) continue;
        const int32_t id = k.CreateFile(path);
        if (id < 0) continue;
        int32_t done = 0;
        k.WriteFile(id, b.data(), static_cast<int32_t>(b.size()), done);
        if (k.CloseFile(id) == 0) expect[path] = b;
      } else if ((op & 3) == 2) {
        auto it = expect.find(path);
        if (it == expect.end()) continue;
        const int32_t id = k.OpenFile(path);
        if (id < 0) continue;
        k.SetFileSize(id, static_cast<int32_t>(it->second.size() / 2));
        if (k.CloseFile(id) == 0) it->second.resize(it->second.size() / 2);
      }
    }
    if (k.Close() != 0) std::abort();
    image = s->Bytes();
  }
  CheckClusters(image);

  bool damaged = false;
  while (in.Left() >= 4) {
    const size_t off = (in.Next() | (in.Next() << 8) | (in.Next() << 16)) % image.size();
    image[off] = in.Next();
    damaged = true;
  }

  Bytes result;
  try {
    TMemoryStream* s = nullptr;
    TBasicKestor k(Over(image, s, false), false);
    std::vector<std::string> paths;
    for (int32_t v = 0; v < k.Volumes.Count(); ++v) {
      const std::string vol = k.Volumes.Get(v)->Name;
      TDFSearchRec rec;
      for (int32_t r = k.FindFirst(vol + ":*", 0, rec); r == 0; r = k.FindNext(rec))
        paths.push_back(vol + ":" + rec.Name);
      k.FindClose(rec);
    }
    for (const std::string& p : paths) {
      Bytes got;
      const bool ok = ReadWhole(k, p, got);
      if (!damaged) {
        auto it = expect.find(p);
        if (it == expect.end() || !ok || got != it->second) std::abort();
      }
    }
    if (!damaged && paths.size() != expect.size()) std::abort();
    // Writing into what was opened must keep working or fail cleanly.
    if (k.Volumes.Count() > 0) {
      const Bytes b = Pattern(5000, 3);
      const int32_t id = k.CreateFile(k.Volumes.Get(0)->Name + ":NEW");
      if (id >= 0) {
        int32_t done = 0;
        k.WriteFile(id, b.data(), static_cast<int32_t>(b.size()), done);
        k.CloseFile(id);
      }
    }
    if (!paths.empty()) {
      const int32_t id = k.OpenFile(paths[0]);
      int32_t done = 0;
      if (id >= 0) {
        k.WriteFile(id, "more", 4, done);
        k.CloseFile(id);
      }
    }
    const int32_t closed = k.Close();
    result = s->Bytes();
    if (!damaged && closed != 0) std::abort();
  } catch (const EStreamError&) {
    if (!damaged) std::abort();
    return 0;
  }

  // What was written last reads back from the image it left.
  try {
    TMemoryStream* s = nullptr;
    TBasicKestor k(Over(result, s, false), false);
    if (k.Volumes.Count() > 0) {
      Bytes got;
      const std::string p = k.Volumes.Get(0)->Name + ":NEW";
      if (!damaged && (!ReadWhole(k, p, got) || got != Pattern(5000, 3))) std::abort();
    }
    // The session's first write puts every cluster nothing reaches on the free list.
    k.CreateVolume("SWEPT");
    if (k.Close() != 0) std::abort();
    if (k.Accessor->Manager.Dirty && !k.Accessor->SaveFreeList()) std::abort();
    if (!damaged) CheckClusters(s->Bytes());
  } catch (const EStreamError&) {
    if (!damaged) std::abort();
  }
  return 0;
}
