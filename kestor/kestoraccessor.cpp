/*
 * Stores byte strings as cluster chains in one stream and looks after the header in front of them.
 * Every chain operation works through the shared `Chain`, cleared at the start and the end, so
 * operations must not be nested. Those that write take and free clusters through `Manager` and end
 * in FinishWrite, which puts a changed free list back into the header. Stream and chain errors
 * become a false result, while a failed construction throws. Each operation moves the stream's
 * position, so each one seeks for itself.
 */
#include "kestoraccessor.h"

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

bool TKestorAccessor::ReadChain(int32_t first, int32_t length, std::vector<uint8_t>& out) {
  out.clear();
  Chain.Clear();
  if (first < 0 || length <= 0) return false;
  bool ok = false;
  try {
    if (Chain.Load(first, *Stream) && Chain.TotalUsed() == length) {
      out.resize(static_cast<size_t>(length));
      ok = Chain.CopyTo(out.data(), length);
    }
  } catch (const std::exception&) {
    // A failed allocation in resize lands here as well, and `out` is emptied below, so the caller
    // gets no half-filled result.
    ok = false;
  }
  Chain.Clear();
  if (!ok) out.clear();
  return ok;
}

// Saves the list even when `ok` is false, since the failed operation may already have taken or
// freed clusters. A failed save turns success into failure, never the reverse.
bool TKestorAccessor::FinishWrite(bool ok) {
  if (Manager.Dirty && !SaveFreeList()) ok = false;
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
