#include "kestoraccessor.h"

#include <algorithm>
#include <cstring>

#include "kestorfile.h"

std::unique_ptr<TKestorAccessor> TKestorAccessor::Create(const std::filesystem::path& path) {
  auto file = std::make_unique<TKestorFile>(path, TKestorFile::kmCreate);
  // Read before the move below, which leaves `file` null. The constructor sees just a TStream, so
  // the descriptor is set afterwards.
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

// When this throws, the destructor does not run, but the Stream member is still destroyed and
// closes the file.
TKestorAccessor::TKestorAccessor(std::unique_ptr<TStream> stream, bool fresh) : Stream(std::move(stream)) {
  if (!Stream) throw EStreamError("Stream read error");
  if (fresh) {
    // The order matters: SaveFreeList first reads the whole header back, which a newly emptied
    // file cannot supply.
    if (!WriteFreshHeader() || !SaveFreeList()) throw EStreamError("Stream write error");
  } else if (!LoadFreeList()) {
    throw EStreamError("Stream read error");
  }
}

TKestorAccessor::~TKestorAccessor() {
  // Stream is destroyed after this body, so it is still open for the save. The result is dropped,
  // as a destructor has no way to report it.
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
  // Marks each table entry empty. The last, entry 1000, lies at 2232 + 4000 = 6232 and ends with
  // the header at 6236.
  for (int32_t i = 0; i < kFreeTableEntries; ++i) PutInt32LE(image + kHeaderRecordSize + 4 * i, -1);
  return WriteWholeHeader(image);
}

bool TKestorAccessor::SaveFreeList() {
  uint8_t image[kKestorHeaderSize];
  if (!ReadWholeHeader(image)) return false;
  Manager.FillTable(image + kHeaderRecordSize);
  if (!WriteWholeHeader(image)) return false;
  // Cleared only after the write succeeded, so a failed save is tried again by the next
  // FinishWrite or by the destructor.
  Manager.Dirty = false;
  return true;
}

bool TKestorAccessor::LoadFreeList() {
  uint8_t image[kKestorHeaderSize];
  if (!ReadWholeHeader(image)) return false;
  // Reached only after a good read, so a failed one leaves the list in memory as it was.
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
  // The table part comes from the file, not from `Manager`: changes to the list that are not yet
  // saved stay unsaved and Dirty.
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
  out.clear();
  Chain.Clear();
  const bool ok = GatherChain(first, length, &out, clusters);
  if (!ok) {
    out.clear();
    if (clusters) clusters->clear();
  }
  TrimReadBuffer();
  return ok;
}

const uint8_t* TKestorAccessor::ReadStored(int32_t first, int32_t length) {
  return GatherChain(first, length, nullptr, nullptr) ? scratch_.get() : nullptr;
}

void TKestorAccessor::TrimReadBuffer() {
  // A large raw file's or the directory's buffer is not kept for the session.
  if (scratchSize_ > kKeptReadBuffer) {
    scratch_.reset();
    scratchSize_ = 0;
  }
}

uint8_t* TKestorAccessor::Scratch(size_t size, size_t keep) {
  if (size > scratchSize_) {
    const size_t grown = std::max(size, std::min(2 * scratchSize_, size + kKeptReadBuffer));
    std::unique_ptr<uint8_t[]> b(new uint8_t[grown]);  // not zeroed: every byte used is read first
    if (keep > 0) std::memcpy(b.get(), scratch_.get(), keep);
    scratch_ = std::move(b);
    scratchSize_ = grown;
  }
  return scratch_.get();
}

// The same checks as a load of the chain and a copy of its bytes, in one walk
// that takes memory only for bytes the chain really holds. A run of clusters
// that follow one another in the file comes in one transfer: what the chain
// still misses decides how many are asked for, and a chain that turns away
// early makes the next guess short, so a scattered chain is not read many
// times over. The bytes are appended to `into`, or without it gathered at the
// start of the scratch buffer, each cluster's data moved down behind the last.
bool TKestorAccessor::GatherChain(int32_t first, int32_t length, std::vector<uint8_t>* into,
                                  std::vector<int32_t>* clusters) {
  if (clusters) clusters->clear();
  if (first < 0 || length <= 0) return false;
  std::vector<int32_t>& visited = clusters ? *clusters : visited_;
  visited.clear();
  std::vector<bool> seen;  // made only for long chains; short ones are searched
  try {
    const int64_t limit = TClasterManager::WholeClusters(Stream->Size());
    // No chain holds more than the file's clusters do.
    if (into) into->reserve(static_cast<size_t>(std::min<int64_t>(length, limit * kClasterDataSize)));
    int64_t done = 0;  // bytes gathered
    int64_t cap = 8;   // most clusters the next transfer may guess
    int32_t n = first;
    while (n >= 0) {
      const int32_t start = n;
      // The clusters a run from n may hold: as many as the missing bytes fill,
      // none past the last whole one.
      const int64_t missing = length - done;
      if (missing <= 0 || n >= limit) return false;
      const int64_t k = std::min({(missing + kClasterDataSize - 1) / kClasterDataSize, limit - n, cap});
      const int64_t lastWant = std::min<int64_t>(kClasterDataSize, missing - (k - 1) * kClasterDataSize);
      const int64_t ask = (k - 1) * kClasterSize + kClasterHeaderSize + lastWant;
      const size_t base = into ? 0 : static_cast<size_t>(done);
      uint8_t* const run = Scratch(base + static_cast<size_t>(ask), base) + base;
      if (Stream->Seek(TClasterManager::ClusterOffset(n), TSeekOrigin::soBeginning) < 0) return false;
      const int64_t got = Stream->Read(run, ask);
      for (int64_t i = 0;; ++i) {
        const int32_t c = start + static_cast<int32_t>(i);
        if (seen.empty() && visited.size() >= 32) {
          seen.assign(static_cast<size_t>(limit), false);
          for (int32_t v : visited) seen[static_cast<size_t>(v)] = true;
        }
        const bool again = seen.empty() ? std::find(visited.begin(), visited.end(), c) != visited.end()
                                        : static_cast<bool>(seen[static_cast<size_t>(c)]);
        if (again) return false;
        if (!seen.empty()) seen[static_cast<size_t>(c)] = true;
        visited.push_back(c);
        // As a walk one cluster at a time reads it: the header and no more
        // data than is still missing.
        const int64_t want = std::min<int64_t>(kClasterDataSize, length - done);
        const int64_t at = i * kClasterSize;
        const int64_t have = std::min<int64_t>(got - at, kClasterHeaderSize + want);
        const uint8_t* h = run + at;
        const int32_t number = have >= kClasterHeaderSize ? GetInt32LE(h) : -1;
        const int32_t used = have >= kClasterHeaderSize ? GetInt32LE(h + 4) : 0;
        if (number != c || used < 1 || used > kClasterDataSize || done + used > length) return false;
        if (have < kClasterHeaderSize + used) {
          // The guess of the run's last cluster asked for fewer bytes than it
          // holds (a cluster before it was not full): it is read again alone.
          if (i + 1 != k || got < ask) return false;
          visited.pop_back();
          if (!seen.empty()) seen[static_cast<size_t>(c)] = false;
          n = c;
          cap = 1;
          break;
        }
        n = GetInt32LE(h + 12);
        if (into) {
          into->insert(into->end(), h + kClasterHeaderSize, h + kClasterHeaderSize + used);
        } else {
          std::memmove(scratch_.get() + done, h + kClasterHeaderSize, static_cast<size_t>(used));
        }
        done += used;
        if (n < 0 || i + 1 >= k || n != c + 1) {
          // A guess used whole lets the next be longer.
          cap = i + 1 >= k && n == c + 1 ? std::min<int64_t>(cap * 2, 1 << 16) : 2;
          break;
        }
      }
    }
    return done == length;
  } catch (const std::exception&) {
    return false;
  }
}

bool TKestorAccessor::FinishWrite(bool ok) {
  // A verified list is saved once, when the container closes: the table on disk
  // then lists only clusters the directory on disk does not use (a session
  // sweeps whatever a stop left before its first write), and a session does not
  // rewrite the header per file.
  if (Manager.Dirty && !Manager.Verified && !SaveFreeList()) ok = false;
  Chain.Clear();
  return ok;
}

bool TKestorAccessor::WriteNewChain(int32_t& first, const void* buffer, int32_t length) {
  Chain.Clear();
  int32_t made = -1;
  bool ok = false;
  try {
    // -1 stands for no existing chain. The new number goes to `made`, so `first` keeps its value
    // if this or the free-list save fails.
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
  // A negative number must stop here: Refill would take -1 as a new chain, and the caller would
  // never learn its first cluster.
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
