#include "kestoraccessor.h"

#include <algorithm>
#include <cstring>

#include "kestorfile.h"

std::unique_ptr<TKestorAccessor> TKestorAccessor::Create(const std::filesystem::path& path) {
  auto file = std::make_unique<TKestorFile>(path, TKestorFile::kmCreate);
  const int fd = file->Handle();
  auto a = std::make_unique<TKestorAccessor>(std::move(file), true);
  a->handle_ = fd;
  return a;
}

std::unique_ptr<TKestorAccessor> TKestorAccessor::Open(const std::filesystem::path& path) {
  auto file = std::make_unique<TKestorFile>(path, TKestorFile::kmOpen);
  const int fd = file->Handle();
  auto a = std::make_unique<TKestorAccessor>(std::move(file), false);
  a->handle_ = fd;
  return a;
}

TKestorAccessor::TKestorAccessor(std::unique_ptr<TStream> stream, bool fresh) : Stream(std::move(stream)) {
  if (!Stream) throw EStreamError("Stream read error");
  if (fresh) {
    if (!WriteFreshHeader() || !SaveFreeList()) throw EStreamError("Stream write error");
  } else if (!LoadFreeList()) {
    throw EStreamError("Stream read error");
  }
}

TKestorAccessor::~TKestorAccessor() {
  if (Manager.Dirty) SaveFreeList();
  Chain.Clear();
}

bool TKestorAccessor::ReadWholeHeader(uint8_t* image) {
  try {
    if (Stream->Seek(0, TSeekOrigin::soBeginning) != 0) return false;
    Stream->ReadBuffer(image, kKestorHeaderSize);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TKestorAccessor::WriteWholeHeader(const uint8_t* image) {
  try {
    if (Stream->Seek(0, TSeekOrigin::soBeginning) != 0) return false;
    Stream->WriteBuffer(image, kKestorHeaderSize);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TKestorAccessor::WriteFreshHeader() {
  uint8_t image[kKestorHeaderSize] = {};
  std::memcpy(image, "DATA", 4);
  std::memcpy(image + 2224, "DATA", 4);
  PutInt32LE(image + 8, 1);
  PutInt32LE(image + 12, 1);
  PutInt32LE(image + 2176, -1);
  for (int32_t i = 0; i < kFreeTableEntries; ++i) PutInt32LE(image + kHeaderRecordSize + 4 * i, -1);
  return WriteWholeHeader(image);
}

bool TKestorAccessor::SaveFreeList() {
  uint8_t image[kKestorHeaderSize];
  if (!ReadWholeHeader(image)) return false;
  Manager.FillTable(image + kHeaderRecordSize);
  if (!WriteWholeHeader(image)) return false;
  Manager.Dirty = false;
  return true;
}

bool TKestorAccessor::LoadFreeList() {
  uint8_t image[kKestorHeaderSize];
  if (!ReadWholeHeader(image)) return false;
  Manager.Clear();
  Manager.LoadTable(image + kHeaderRecordSize);
  Manager.Dirty = false;
  return true;
}

bool TKestorAccessor::ReadHeaderRecord(uint8_t* dest) {
  try {
    if (Stream->Seek(0, TSeekOrigin::soBeginning) != 0) return false;
    Stream->ReadBuffer(dest, kHeaderRecordSize);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TKestorAccessor::WriteHeaderRecord(const uint8_t* src) {
  uint8_t image[kKestorHeaderSize];
  if (!ReadWholeHeader(image)) return false;
  std::memcpy(image, src, kHeaderRecordSize);
  return WriteWholeHeader(image);
}

bool TKestorAccessor::ReadChain(int32_t first, void* buffer, int32_t length) {
  Chain.Clear();
  if (first < 0 || buffer == nullptr || length <= 0) return false;
  bool ok = false;
  try {
    ok = Chain.Load(first, *Stream) && Chain.TotalUsed() >= length && Chain.CopyTo(buffer, length);
  } catch (const std::exception&) {
    ok = false;
  }
  Chain.Clear();
  return ok;
}

bool TKestorAccessor::ReadChain(int32_t first, int32_t length, std::vector<uint8_t>& out,
                                std::vector<int32_t>* clusters) {
  // The same checks as a load of the chain and a copy of its bytes, in one walk
  // that reads each cluster with one transfer straight into `out`, which grows
  // only by bytes the chain really holds.
  out.clear();
  Chain.Clear();
  if (clusters) clusters->clear();
  if (first < 0 || length <= 0) return false;
  std::vector<int32_t> local;
  std::vector<int32_t>& visited = clusters ? *clusters : local;
  std::vector<bool> seen;  // made only for long chains; short ones are searched
  bool ok = false;
  try {
    const int64_t limit = TClasterManager::WholeClusters(Stream->Size());
    // No chain holds more than the file's clusters do.
    out.reserve(static_cast<size_t>(std::min<int64_t>(length, limit * kClasterDataSize)));
    uint8_t b[kClasterSize];
    int32_t n = first;
    ok = true;
    while (ok && n >= 0) {
      if (n >= limit) {
        ok = false;
        break;
      }
      if (seen.empty() && visited.size() >= 32) {
        seen.assign(static_cast<size_t>(limit), false);
        for (int32_t v : visited) seen[static_cast<size_t>(v)] = true;
      }
      const bool again = seen.empty() ? std::find(visited.begin(), visited.end(), n) != visited.end()
                                      : static_cast<bool>(seen[static_cast<size_t>(n)]);
      if (again || Stream->Seek(TClasterManager::ClusterOffset(n), TSeekOrigin::soBeginning) < 0) {
        ok = false;
        break;
      }
      if (!seen.empty()) seen[static_cast<size_t>(n)] = true;
      visited.push_back(n);
      // A cluster of a chain that holds `length` bytes uses no more than what is
      // still missing, so nothing past that is read.
      const int64_t want = std::min<int64_t>(kClasterDataSize, length - static_cast<int64_t>(out.size()));
      const int64_t got = Stream->Read(b, kClasterHeaderSize + want);
      const int32_t number = got >= kClasterHeaderSize ? GetInt32LE(b) : -1;
      const int32_t used = got >= kClasterHeaderSize ? GetInt32LE(b + 4) : 0;
      if (number != n || used < 1 || used > kClasterDataSize || got < kClasterHeaderSize + used ||
          static_cast<int64_t>(out.size()) + used > length) {
        ok = false;
        break;
      }
      out.insert(out.end(), b + kClasterHeaderSize, b + kClasterHeaderSize + used);
      n = GetInt32LE(b + 12);
    }
    ok = ok && static_cast<int32_t>(out.size()) == length;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    out.clear();
    if (clusters) clusters->clear();
  }
  return ok;
}

bool TKestorAccessor::FinishWrite(bool ok) {
  // A verified list is saved once, when the container closes: the table on disk
  // then lists only clusters the directory on disk does not use (the open sweeps
  // whatever a stop left), and a session does not rewrite the header per file.
  if (Manager.Dirty && !Manager.Verified && !SaveFreeList()) ok = false;
  Chain.Clear();
  return ok;
}

bool TKestorAccessor::WriteNewChain(int32_t& first, const void* buffer, int32_t length) {
  Chain.Clear();
  int32_t made = -1;
  bool ok = false;
  try {
    ok = Chain.Refill(-1, *Stream, Manager, buffer, length) && Chain.Save(*Stream, Manager, made);
  } catch (const std::exception&) {
    ok = false;
  }
  ok = FinishWrite(ok);
  if (ok) first = made;
  return ok;
}

bool TKestorAccessor::RewriteChain(int32_t first, const void* buffer, int32_t length) {
  Chain.Clear();
  if (first < 0) return false;
  int32_t kept = first;
  bool ok = false;
  try {
    ok = Chain.Refill(first, *Stream, Manager, buffer, length) && Chain.Save(*Stream, Manager, kept);
  } catch (const std::exception&) {
    ok = false;
  }
  return FinishWrite(ok);
}

bool TKestorAccessor::DeleteChain(int32_t first) {
  Chain.Clear();
  bool ok = false;
  try {
    ok = Chain.Delete(first, *Stream, Manager);
  } catch (const std::exception&) {
    ok = false;
  }
  return FinishWrite(ok);
}

void TKestorAccessor::NameOnDisk(int32_t first) {
  if (first < 0) return;
  if (static_cast<size_t>(first) >= onDisk_.size()) onDisk_.resize(static_cast<size_t>(first) + 1, false);
  onDisk_[static_cast<size_t>(first)] = true;
}

bool TKestorAccessor::StoreChain(int32_t& first, const void* buffer, int32_t length) {
  if (first >= 0 && !NamedOnDisk(first)) return RewriteChain(first, buffer, length);
  int32_t made = -1;
  if (!WriteNewChain(made, buffer, length)) return false;
  if (first >= 0) Superseded.push_back(first);
  first = made;
  return true;
}

bool TKestorAccessor::DropChain(int32_t first) {
  if (first < 0) return false;
  if (!NamedOnDisk(first)) return DeleteChain(first);
  Superseded.push_back(first);
  return true;
}

bool TKestorAccessor::ReleaseChains(const std::vector<int32_t>& firsts) {
  // Only the links are needed: each chain is walked header by header.
  Chain.Clear();
  bool ok = true;
  const int64_t limit = TClasterManager::WholeClusters(Stream->Size());
  std::vector<bool> freed(static_cast<size_t>(limit), false);
  for (int32_t n : firsts) {
    try {
      while (n >= 0 && n < limit && !freed[static_cast<size_t>(n)]) {
        const TClasterHeader h = ReadClasterHeader(*Stream, n);
        if (h.Number != n) break;
        TClaster c;
        c.Number = n;
        if (!c.MarkFree(*Stream)) {
          ok = false;
          break;
        }
        freed[static_cast<size_t>(n)] = true;
        Manager.Release(n);
        n = h.Next;
      }
    } catch (const std::exception&) {
      ok = false;
    }
  }
  return FinishWrite(ok);
}
