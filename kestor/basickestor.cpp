/*
 * Runs the operations on one open container, turning "volume:name" paths into directory records
 * and ids into open file objects. The constructor either lays down an empty directory or loads the
 * stored one into Volumes, which then serves the lookups. Creating or opening a file passes its
 * record to OpenFiles; calls by id go through that table, and CloseFile copies the chain start and
 * sizes back into the directory record. Directory changes stay in memory until Close or the
 * destructor runs WriteBack, which writes the directory chain first and the header last.
 */
#include "basickestor.h"

#include <cstring>
#include <unordered_set>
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
    PutInt32LE(Header + kHeaderDirFirst, -1);
    // Four zero bytes are a volume count of 0, the same string SaveToStream makes for an empty
    // list.
    const uint8_t empty[4] = {0, 0, 0, 0};
    int32_t first = -1;
    if (!Accessor->WriteNewChain(first, empty, 4)) throw EStreamError("Stream write error");
    // The chain exists before the header names it, so a failed chain write throws with no header
    // pointing at it.
    PutInt32LE(Header + kHeaderDirFirst, first);
    PutInt32LE(Header + kHeaderDirLength, 4);
    if (!Accessor->WriteHeaderRecord(Header)) throw EStreamError("Stream write error");
  } else {
    LoadDirectory();
    DropStaleChains();
  }
}

TBasicKestor::~TBasicKestor() {
  if (!closed_) WriteBack();
}

void TBasicKestor::LoadDirectory() {
  const int32_t first = DirFirst(), length = DirLength();
  if (length <= 0 || first < 0) return;
  // Opening a directory that does not read as empty would later write that empty
  // directory over the real one: it fails instead.
  std::vector<uint8_t> bytes;
  if (!Accessor->ReadChain(first, length, bytes)) throw EStreamError("Stream read error");
  TMemoryStream s(std::move(bytes));
  // Bytes left over after the last volume mean that the stored length and the content disagree,
  // and the directory is refused.
  if (!Volumes.LoadFromStream(s) || s.Remaining() != 0) throw EStreamError("General stream error");
}

// A program stopped before its last close leaves a directory whose records can
// name clusters freed or reused since; such a record keeps no chain, so two files
// never come to share one.
void TBasicKestor::DropStaleChains() {
  std::unordered_set<int32_t> taken;
  // The directory's own first cluster counts as taken, so a file record naming it loses its chain.
  if (DirFirst() >= 0) taken.insert(DirFirst());
  for (int32_t v = 0; v < Volumes.Count(); ++v) {
    TFilesList& files = Volumes.Get(v)->Files;
    for (int32_t i = 0; i < files.Count(); ++i) {
      TFileRecord* r = files.Get(i);
      if (r->FirstCluster < 0) continue;
      bool good = false;
      try {
        const TClasterHeader h = ReadClasterHeader(*Accessor->Stream, r->FirstCluster);
        // A freed cluster has Number -1 and one reused inside another chain has a Prev of 0 or
        // more; both fail, as only the head of a chain may be named.
        good = h.Number == r->FirstCluster && h.Prev == -1;
      } catch (const EStreamError&) {
      }
      // insert reports false for a number seen before, so of two records naming cluster 7 the
      // first in list order keeps it.
      if (!good || !taken.insert(r->FirstCluster).second) r->FirstCluster = -1;
    }
  }
}

bool TBasicKestor::WriteBack() {
  if (!Modified) return true;
  TMemoryStream dir;
  if (!Volumes.SaveToStream(dir)) return false;
  const auto& bytes = dir.Bytes();
  // Never below 4, since the volume count is written even when there are no volumes.
  const int32_t length = static_cast<int32_t>(bytes.size());
  int32_t first = DirFirst();
  // The header names the new directory only once its chain is whole.
  if (first < 0 || !Accessor->RewriteChain(first, bytes.data(), length)) {
    int32_t made = -1;
    if (!Accessor->WriteNewChain(made, bytes.data(), length)) return false;
    first = made;
  }
  // The changes go into a copy, so a failed header write leaves Header naming the old directory
  // and Modified still set.
  uint8_t header[kHeaderRecordSize];
  std::memcpy(header, Header, sizeof header);
  PutInt32LE(header + kHeaderDirFirst, first);
  PutInt32LE(header + kHeaderDirLength, length);
  if (!Accessor->WriteHeaderRecord(header)) return false;
  std::memcpy(Header, header, sizeof header);
  Modified = false;
  return true;
}

int32_t TBasicKestor::Close() {
  // Set before the attempt, so the destructor does not try again after a failed write.
  closed_ = true;
  return WriteBack() ? 0 : -5;
}

int32_t TBasicKestor::CreateVolume(std::string_view name) {
  // A name with a colon could never be reached through a path.
  if (Trim(name).find(':') != std::string::npos) return -7;
  // AddVolume refuses an empty name and one already present, so -7 covers these as well as the
  // colon.
  if (!Volumes.AddVolume(name)) return -7;
  Modified = true;
  return 0;
}

int32_t TBasicKestor::CreateFile(std::string_view path) {
  std::string volume, name;
  if (SplitPath(path, volume, name) != 0) return -9;
  TVolumeRecord* v = Volumes.FindVolume(volume);
  if (!v) return -9;
  // This test comes before the replacement below: an open file must not have its record and
  // clusters taken away. The key uses the volume's stored spelling, not the upper-cased one from
  // the path.
  if (OpenFiles.FindByName(v->Name + ":" + name)) return -8;
  int32_t index = 0;
  if (v->Files.Find(&name, index)) {
    // The new file replaces the old one, whose clusters go back to the free list.
    TFileRecord* old = v->Files.Get(index);
    if (old->FirstCluster >= 0) Accessor->DeleteChain(old->FirstCluster);
    v->Files.DeleteAt(index);
  }
  auto rec = std::make_unique<TFileRecord>();
  rec->Name = name;
  if (!v->Files.Add(rec.get())) return -5;
  // Ownership passes to the list only after Add has accepted the record; until then rec frees it
  // on return.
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
  TFileRecord rec;
  // CloseFile fills rec with the final state of the file. Its Name is a full path, so the
  // directory record is looked up again by volume and name instead of through a kept pointer.
  const int32_t r = OpenFiles.CloseFile(id, rec);
  if (r != 0) return r;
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
  const int32_t r = e->FileObj->WriteData(buffer, count, done);
  // Set whatever the result, so even a write that failed makes the directory be written back on
  // close.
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
