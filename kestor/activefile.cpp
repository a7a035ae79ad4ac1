/*
 * Loads a stored file into a memory stream, serves reads and writes from there, and stores the
 * stream again on demand. Opening a path that is already open hands out the same entry, so its
 * openers share one stream, one position and one Modified flag. Closing counts down; the last
 * close flushes a modified file and passes back the updated record, which the caller must copy
 * into the directory.
 */
#include "activefile.h"

#include <climits>
#include <vector>

#include "cp1251.h"
#include "lzw.h"

TActiveFile::TActiveFile(const TFileRecord& rec, TKestorAccessor* accessor) : Rec(rec), Accessor(accessor) {
  Load();
  Modified = false;
}

void TActiveFile::Load() {
  Stream.Clear();
  chainLost_ = false;
  if (Rec.FirstCluster < 0) return;
  // A StoredSize of -1 marks raw bytes: with Size 5000, 5000 bytes are read as they are. A
  // StoredSize of 1200 reads 1200 bytes and expands them.
  const int32_t n = Rec.StoredSize >= 0 ? Rec.StoredSize : Rec.Size;
  // The chain is read before anything is sized by n, into the accessor's own
  // buffer: a file opened costs no allocation of its stored bytes.
  const uint8_t* bytes = n > 0 ? Accessor->ReadStored(Rec.FirstCluster, n) : nullptr;
  // Also taken when the record names a chain but its length is 0 or less, since nothing is read
  // then.
  if (!bytes) {
    chainLost_ = true;
    return;
  }
  if (Rec.StoredSize > 0) {
    int32_t total = 0;
    LZWExpand(bytes, n, &Stream, total);
  } else {
    Stream.WriteBuffer(bytes, n);
  }
  // bytes points into the accessor's buffer, so this must come after its last use.
  Accessor->TrimReadBuffer();
  Stream.SetPosition(0);
}

int32_t TActiveFile::Flush() {
  try {
    const int32_t size = static_cast<int32_t>(Stream.Size());
    TMemoryStream packed;
    const std::vector<uint8_t>* stored = &Stream.Bytes();
    int32_t stored_size = -1;
    if (Rec.Compressed && size <= kMaxCompressedSize) {
      TCompressClass c;
      // A compression that fails (an empty file) stores the bytes raw.
      if (c.Compress(Stream.Bytes().data(), size, &packed)) {
        stored = &packed.Bytes();
        stored_size = static_cast<int32_t>(packed.Size());
      }
    }
    const int32_t length = static_cast<int32_t>(stored->size());
    bool ok = true;
    // A working copy: Rec changes only once the store has succeeded, so a failed flush leaves its
    // fields as they were.
    int32_t first = Rec.FirstCluster;
    // A chain that did not read is left alone (nothing may rely on its links);
    // the next open finds its clusters unused.
    if (chainLost_) first = -1;
    if (length == 0) {
      // No chain holds an empty string: an empty file has none.
      if (first >= 0) ok = Accessor->DropChain(first);
      if (ok) first = -1;
    } else {
      ok = Accessor->StoreChain(first, stored->data(), length);
    }
    if (!ok) return -5;
    Rec.FirstCluster = first;
    Rec.Size = size;
    Rec.StoredSize = stored_size;
    chainLost_ = false;
    return 0;
  } catch (const std::exception&) {
    return -5;
  }
}

int32_t TActiveFile::WriteData(const void* buffer, int32_t count, int32_t& done) {
  Modified = true;
  done = 0;
  if (buffer == nullptr || count < 0) return -4;
  try {
    // Summed in 64 bits before anything is written: position 2147483000 plus 1000 gives
    // 2147484000, above 2147483647, so the stream stays untouched.
    if (Stream.Position() + static_cast<int64_t>(count) > INT32_MAX) return -5;
    Stream.WriteBuffer(buffer, count);
    done = count;
    return 0;
  } catch (const std::exception&) {
    return -5;
  }
}

int32_t TActiveFile::ReadData(void* buffer, int32_t count, int32_t& done) {
  done = 0;
  if (buffer == nullptr || count < 0) return -4;
  if (Stream.Remaining() < count) {
    Stream.Seek(0, TSeekOrigin::soEnd);
    return -5;
  }
  Stream.ReadBuffer(buffer, count);
  done = count;
  return 0;
}

int32_t TActiveFile::GetPosition() {
  const int64_t p = Stream.Position();
  return p < 0 || p > INT32_MAX ? -5 : static_cast<int32_t>(p);
}

int32_t TActiveFile::GetSize() {
  const int64_t s = Stream.Size();
  return s > INT32_MAX ? -5 : static_cast<int32_t>(s);
}

int32_t TActiveFile::SetPosition(int32_t pos) {
  if (pos < 0) return -5;
  Stream.SetPosition(pos);
  return 0;
}

int32_t TActiveFile::SetSize(int32_t size) {
  Modified = true;
  if (size < 0) return -5;
  try {
    return Stream.SetSize(size) ? 0 : -5;
  } catch (const std::exception&) {
    return -5;
  }
}

// ---- TActiveFilesList

int32_t TActiveFilesList::Compare(const void* a, const void* b) const {
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  // Compared rather than subtracted, because x - y can overflow.
  return x < y ? -1 : x > y ? 1 : 0;
}

const void* TActiveFilesList::KeyOf(const void* item) const { return &static_cast<const TActiveFileEntry*>(item)->Id; }

TActiveFileEntry* TActiveFilesList::FindById(int32_t id) const {
  int32_t index = 0;
  return Find(&id, index) ? Get(index) : nullptr;
}

TActiveFileEntry* TActiveFilesList::FindByName(std::string_view path) const {
  const std::string key = AnsiUpper(path);
  // A scan over all entries, because the list is ordered by Id and not by name.
  for (int32_t i = 0; i < Count(); ++i)
    if (AnsiUpper(Get(i)->FileObj->Rec.Name) == key) return Get(i);
  return nullptr;
}

int32_t TActiveFilesList::OpenFile(const TVolumeRecord& volume, const TFileRecord& file, TKestorAccessor* accessor) {
  const std::string path = volume.Name + ":" + file.Name;
  if (TActiveFileEntry* e = FindByName(path)) {
    ++e->OpenCount;
    return e->Id;
  }
  TFileRecord rec = file;
  // The full path lets FindByName tell equal file names in different volumes apart.
  rec.Name = path;
  auto entry = std::make_unique<TActiveFileEntry>();
  entry->Id = NextId;
  entry->OpenCount = 1;
  entry->FileObj = std::make_unique<TActiveFile>(rec, accessor);
  if (!Add(entry.get())) throw EStreamError("General stream error");
  // The list owns the entry only after Add succeeded; until then the unique_ptr frees it on
  // failure.
  entry.release();
  // Identifiers rise from 32000, and a failed open uses none up.
  return NextId++;
}

int32_t TActiveFilesList::CloseFile(int32_t id, TFileRecord& record) {
  int32_t index = 0;
  if (!Find(&id, index)) return -6;
  TActiveFileEntry* e = Get(index);
  // With other openers left nothing is flushed, so the record still shows the chain and sizes of
  // the last load or flush.
  if (e->OpenCount >= 2) {
    --e->OpenCount;
    record = e->FileObj->Rec;
    return 0;
  }
  TActiveFile& f = *e->FileObj;
  if (f.Modified) {
    const int32_t r = f.Flush();
    // Copied after Flush, which may have changed the chain and both sizes.
    record = f.Rec;
    if (r != 0) return r;
  } else {
    record = f.Rec;
  }
  DeleteAt(index);
  return 0;
}
