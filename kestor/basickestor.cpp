#include "basickestor.h"

#include <cstring>
#include <vector>

#include "claster.h"
#include "cp1251.h"

int32_t SplitPath(std::string_view path, std::string& volume, std::string& name) {
  // For " vol1 : a.txt " p is "VOL1 : A.TXT" with the colon at 5, giving "VOL1" and "A.TXT". Only
  // the first colon cuts, so "A:B:C" gives "A" and "B:C".
  const std::string p = AnsiUpper(Trim(path));
  const size_t colon = p.find(':');
  volume.clear();
  name.clear();
  if (colon == std::string::npos || colon == 0) return -9;
  volume = Trim(std::string_view(p).substr(0, colon));
  name = Trim(std::string_view(p).substr(colon + 1));
  return 0;
}

namespace {

void ClearSearch(TDFSearchRec& rec) {
  std::memset(&rec, 0, sizeof rec);
  // Index -1 marks a record with no search running; FindNext answers it with -9.
  rec.Index = -1;
}

void CopyName(char (&field)[256], std::string_view s) {
  std::memset(field, 0, sizeof field);
  // At most 255 of the 256 bytes are filled, so the last one stays zero and ends the string; a
  // 300-byte name loses 45 bytes.
  std::memcpy(field, s.data(), s.size() < 255 ? s.size() : 255);
}

}  // namespace

std::unique_ptr<TBasicKestor> TBasicKestor::Create(const std::filesystem::path& path) {
  return std::make_unique<TBasicKestor>(TKestorAccessor::Create(path), true);
}

std::unique_ptr<TBasicKestor> TBasicKestor::Open(const std::filesystem::path& path) {
  return std::make_unique<TBasicKestor>(TKestorAccessor::Open(path), false);
}

TBasicKestor::TBasicKestor(std::unique_ptr<TKestorAccessor> accessor, bool fresh) : Accessor(std::move(accessor)) {
  if (!Accessor) throw EStreamError("General stream error");
  if (!Accessor->ReadHeaderRecord(Header)) throw EStreamError("Stream read error");
  if (fresh) {
    Modified = true;
    swept_ = true;
    // Every cluster of a new file is known: its list needs no checks.
    Accessor->Manager.Verified = true;
    PutInt32LE(Header + kHeaderDirFirst, -1);
    const uint8_t empty[4] = {0, 0, 0, 0};
    int32_t first = -1;
    if (!Accessor->WriteNewChain(first, empty, 4)) throw EStreamError("Stream write error");
    PutInt32LE(Header + kHeaderDirFirst, first);
    PutInt32LE(Header + kHeaderDirLength, 4);
    // The header on disk keeps its fresh "no directory" until the first close
    // writes the real one, so the empty directory's chain is not named on disk
    // and the close may write it in place: a container stopped before that
    // opens empty.
  } else {
    // The sweep waits for the first write of the session (EnsureSwept): a
    // session that only reads pays for no look at every record's chain.
    LoadDirectory(dirClusters_);
    if (dirClusters_.empty()) {
      // No directory was read: its place must not be taken for a chain to reuse.
      PutInt32LE(Header + kHeaderDirFirst, -1);
    } else {
      diskDirFirst_ = DirFirst();
    }
  }
}

// Nothing is written before the first write of a session, so the sweep then
// finds the container just as it was at the open. Files opened before it keep
// copies of their records: a record the sweep took its chain from loses it in
// the open file as well, or that file's close would name the chain again.
void TBasicKestor::EnsureSwept() {
  if (swept_) return;
  SweepClusters(dirClusters_);
  swept_ = true;
  std::vector<int32_t>().swap(dirClusters_);
  std::string volume, name;
  for (int32_t i = 0; i < OpenFiles.Count(); ++i) {
    TFileRecord& open = OpenFiles.Get(i)->FileObj->Rec;
    if (open.FirstCluster < 0) continue;
    SplitPath(open.Name, volume, name);
    const TVolumeRecord* v = Volumes.FindVolume(volume);
    const TFileRecord* f = v ? v->Files.FindFile(name) : nullptr;
    if (f && f->FirstCluster < 0) open.FirstCluster = -1;
  }
}

TBasicKestor::~TBasicKestor() {
  if (!closed_) WriteBack();
}

void TBasicKestor::LoadDirectory(std::vector<int32_t>& clusters) {
  const int32_t first = DirFirst(), length = DirLength();
  if (length <= 0 || first < 0) return;
  // Opening a directory that does not read as empty would later write that empty
  // directory over the real one: it fails instead.
  std::vector<uint8_t> bytes;
  if (!Accessor->ReadChain(first, length, bytes, &clusters)) throw EStreamError("Stream read error");
  TMemoryStream s(std::move(bytes));
  if (!Volumes.LoadFromStream(s) || s.Remaining() != 0) throw EStreamError("General stream error");
}

// A program stopped before its last close leaves a directory whose records can
// name clusters freed or reused since: such a record keeps no chain, so two
// files never come to share one. It also leaves clusters that nothing reaches
// (written for a directory that was never switched to, or freed but not yet
// listed): they join the free list, so no space is lost for good. Listed
// numbers that a chain reaches, repeat, or lie past the last whole cluster go.
void TBasicKestor::SweepClusters(const std::vector<int32_t>& dirClusters) {
  TStream& stream = *Accessor->Stream;
  TClasterManager& manager = Accessor->Manager;
  const int64_t whole = TClasterManager::WholeClusters(stream.Size());
  std::vector<uint8_t> reached(static_cast<size_t>(whole), 0);
  for (int32_t n : dirClusters)
    if (n >= 0 && n < whole) reached[static_cast<size_t>(n)] = 1;
  for (int32_t v = 0; v < Volumes.Count(); ++v) {
    TFilesList& files = Volumes.Get(v)->Files;
    for (int32_t i = 0; i < files.Count(); ++i) {
      TFileRecord* r = files.Get(i);
      int32_t n = r->FirstCluster;
      if (n < 0) continue;
      bool good = n < whole && !reached[static_cast<size_t>(n)];
      TClasterHeader h;
      if (good) {
        try {
          h = ReadClasterHeader(stream, n);
          good = h.Number == n && h.Prev == -1;
        } catch (const EStreamError&) {
          good = false;
        }
      }
      if (!good) {
        r->FirstCluster = -1;
        continue;
      }
      Accessor->NameOnDisk(n);
      // The chain's clusters, up to the first that is not what its link says.
      while (true) {
        reached[static_cast<size_t>(n)] = 1;
        n = h.Next;
        if (n < 0 || n >= whole || reached[static_cast<size_t>(n)]) break;
        try {
          h = ReadClasterHeader(stream, n);
        } catch (const EStreamError&) {
          break;
        }
        if (h.Number != n) break;
      }
    }
  }
  std::vector<uint8_t> listed(static_cast<size_t>(whole), 0);
  std::vector<int32_t> list;
  bool changed = false;
  for (int32_t i = 0; i < manager.Count(); ++i) {
    const int32_t n = manager.At(i);
    if (n < 0 || n >= whole || reached[static_cast<size_t>(n)] || listed[static_cast<size_t>(n)]) {
      changed = true;
      continue;
    }
    listed[static_cast<size_t>(n)] = 1;
    list.push_back(n);
  }
  for (int64_t n = 0; n < whole; ++n)
    if (!reached[static_cast<size_t>(n)] && !listed[static_cast<size_t>(n)]) {
      list.push_back(static_cast<int32_t>(n));
      changed = true;
    }
  if (changed) {
    manager.Clear();
    for (int32_t n : list) manager.Release(n);
    manager.Dirty = true;
  }
  manager.Verified = true;
}

bool TBasicKestor::HeaderNames(int32_t first, int32_t length) {
  uint8_t header[kHeaderRecordSize];
  return Accessor->ReadHeaderRecord(header) && GetInt32LE(header + kHeaderDirFirst) == first &&
         GetInt32LE(header + kHeaderDirLength) == length;
}

// The new directory goes to clusters nothing on disk names, one header write
// switches to it, and only then are the old directory and the chains that only
// it named freed: a stop at any point leaves the old container or the new one.
bool TBasicKestor::WriteBack() {
  if (!Modified) return true;
  EnsureSwept();
  TMemoryStream dir;
  if (!Volumes.SaveToStream(dir)) return false;
  const auto& bytes = dir.Bytes();
  const int32_t length = static_cast<int32_t>(bytes.size());
  const int32_t old = DirFirst();
  const bool oldOnDisk = old >= 0 && old == diskDirFirst_;
  int32_t first = old;
  // A directory chain made since the open (a new container's) is written in place.
  if (first < 0 || oldOnDisk || !Accessor->RewriteChain(first, bytes.data(), length)) {
    int32_t made = -1;
    if (!Accessor->WriteNewChain(made, bytes.data(), length)) return false;
    first = made;
  }
  uint8_t header[kHeaderRecordSize];
  std::memcpy(header, Header, sizeof header);
  PutInt32LE(header + kHeaderDirFirst, first);
  PutInt32LE(header + kHeaderDirLength, length);
  // A write that reports failure may still have put the two fields down.
  if (!Accessor->WriteHeaderRecord(header) && !HeaderNames(first, length)) return false;
  std::memcpy(Header, header, sizeof header);
  Modified = false;
  std::vector<int32_t> gone;
  gone.swap(Accessor->Superseded);
  if (oldOnDisk && old != first) gone.push_back(old);
  Accessor->ReleaseChains(gone);
  if (Accessor->Manager.Dirty) Accessor->SaveFreeList();
  // The directory on disk is this one now.
  Accessor->ForgetOnDisk();
  for (int32_t v = 0; v < Volumes.Count(); ++v) {
    const TFilesList& files = Volumes.Get(v)->Files;
    for (int32_t i = 0; i < files.Count(); ++i) Accessor->NameOnDisk(files.Get(i)->FirstCluster);
  }
  diskDirFirst_ = first;
  return true;
}

int32_t TBasicKestor::Close() {
  // Set before the attempt, so the destructor does not try again after a failed write.
  closed_ = true;
  return WriteBack() ? 0 : -5;
}

int32_t TBasicKestor::CreateVolume(std::string_view name) {
  EnsureSwept();
  // A name with a colon could never be reached through a path.
  if (Trim(name).find(':') != std::string::npos) return -7;
  if (!Volumes.AddVolume(name)) return -7;
  Modified = true;
  return 0;
}

int32_t TBasicKestor::CreateFile(std::string_view path) {
  EnsureSwept();
  std::string volume, name;
  if (SplitPath(path, volume, name) != 0) return -9;
  TVolumeRecord* v = Volumes.FindVolume(volume);
  if (!v) return -9;
  if (OpenFiles.FindByName(v->Name + ":" + name)) return -8;
  int32_t index = 0;
  if (v->Files.Find(&name, index)) {
    // The new file replaces the old one, whose clusters go back to the free list.
    TFileRecord* old = v->Files.Get(index);
    if (old->FirstCluster >= 0) Accessor->DropChain(old->FirstCluster);
    v->Files.DeleteAt(index);
  }
  auto rec = std::make_unique<TFileRecord>();
  rec->Name = name;
  if (!v->Files.Add(rec.get())) return -5;
  TFileRecord* added = rec.release();
  Modified = true;
  return OpenFiles.OpenFile(*v, *added, Accessor.get());
}

int32_t TBasicKestor::OpenFile(std::string_view path) {
  std::string volume, name;
  if (SplitPath(path, volume, name) != 0) return -9;
  TVolumeRecord* v = Volumes.FindVolume(volume);
  if (!v) return -9;
  TFileRecord* f = v->Files.FindFile(name);
  if (!f) return -10;
  return OpenFiles.OpenFile(*v, *f, Accessor.get());
}

int32_t TBasicKestor::CloseFile(int32_t id) {
  const TActiveFileEntry* e = OpenFiles.FindById(id);
  if (!e) return -6;
  // Only a write-back changes the open file's record; an unchanged one is the
  // directory's own and needs no look-up.
  const bool changed = e->FileObj->Modified;
  if (changed) EnsureSwept();
  TFileRecord rec;
  const int32_t r = OpenFiles.CloseFile(id, rec);
  if (r != 0 || !changed) return r;
  std::string volume, name;
  SplitPath(rec.Name, volume, name);
  TVolumeRecord* v = Volumes.FindVolume(volume);
  TFileRecord* f = v ? v->Files.FindFile(name) : nullptr;
  if (!f) return -9;
  f->FirstCluster = rec.FirstCluster;
  f->Compressed = rec.Compressed;
  f->Size = rec.Size;
  f->StoredSize = rec.StoredSize;
  return 0;
}

int32_t TBasicKestor::WriteFile(int32_t id, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  TActiveFileEntry* e = OpenFiles.FindById(id);
  if (!e) return -6;
  EnsureSwept();
  const int32_t r = e->FileObj->WriteData(buffer, count, done);
  Modified = true;
  return r;
}

int32_t TBasicKestor::ReadFile(int32_t id, void* buffer, int32_t count, int32_t& done) {
  done = 0;
  TActiveFileEntry* e = OpenFiles.FindById(id);
  if (!e) return -6;
  return e->FileObj->ReadData(buffer, count, done);
}

int32_t TBasicKestor::GetFilePosition(int32_t id) {
  TActiveFileEntry* e = OpenFiles.FindById(id);
  return e ? e->FileObj->GetPosition() : -6;
}

int32_t TBasicKestor::Seek(int32_t id, int32_t position) {
  TActiveFileEntry* e = OpenFiles.FindById(id);
  return e ? e->FileObj->SetPosition(position) : -6;
}

int32_t TBasicKestor::GetFileSize(int32_t id) {
  TActiveFileEntry* e = OpenFiles.FindById(id);
  return e ? e->FileObj->GetSize() : -6;
}

int32_t TBasicKestor::SetFileSize(int32_t id, int32_t size) {
  TActiveFileEntry* e = OpenFiles.FindById(id);
  if (!e) return -6;
  EnsureSwept();
  const int32_t r = e->FileObj->SetSize(size);
  Modified = true;
  return r;
}

int32_t TBasicKestor::FindFirst(std::string_view mask, int32_t attr, TDFSearchRec& rec) {
  ClearSearch(rec);
  const size_t colon = mask.find(':');
  if (colon == std::string_view::npos || colon == 0) return -9;
  // Only the part before the colon selects anything, and the search then walks all files of that
  // volume in list order. The part is not trimmed, but FindVolume ignores case.
  const std::string_view volume = mask.substr(0, colon);
  TVolumeRecord* v = Volumes.FindVolume(volume);
  if (!v) return -9;
  if (v->Files.Count() == 0) return -10;
  rec.Attr = DF_ATTR_ARCHIVE;
  CopyName(rec.Name, v->Files.Get(0)->Name);
  rec.FindAttr = attr;
  CopyName(rec.Volume, volume);
  // The search state is the volume name and this position in the sorted list, so it holds only
  // while the volume's files stay the same.
  rec.Index = 0;
  return 0;
}

int32_t TBasicKestor::FindNext(TDFSearchRec& rec) {
  if (rec.Index < 0) return -9;
  // The length is bounded by the field, so a Volume without a zero byte is not read past its end.
  const std::string_view volume(rec.Volume, strnlen(rec.Volume, sizeof rec.Volume));
  TVolumeRecord* v = Volumes.FindVolume(volume);
  if (!v) return -9;
  if (v->Files.Count() == 0) return -10;
  // The sum is made in 64 bits because an Index of 2147483647 plus 1 would overflow int32. At the
  // end rec is left unchanged, so a further call gives -10 again.
  if (static_cast<int64_t>(rec.Index) + 1 >= v->Files.Count()) return -10;
  ++rec.Index;
  rec.Attr = DF_ATTR_ARCHIVE;
  CopyName(rec.Name, v->Files.Get(rec.Index)->Name);
  return 0;
}

int32_t TBasicKestor::FindClose(TDFSearchRec& rec) {
  ClearSearch(rec);
  return 0;
}
