// The open files of a container: each is read whole into memory at its first
// open, worked on there, and written back into its chain (compressed when it
// qualifies) at its last close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basearray.h"
#include "directory.h"
#include "kestoraccessor.h"
#include "stream.h"

// Files of up to this many bytes are stored compressed when their record asks for it.
constexpr int32_t kMaxCompressedSize = 31999;

class TActiveFile {
 public:
  // Copies the record (whose Name is the full path) and loads the file.
  TActiveFile(const TFileRecord& rec, TKestorAccessor* accessor);
  TActiveFile(const TActiveFile&) = delete;
  TActiveFile& operator=(const TActiveFile&) = delete;

  // Reads the chain into Stream, expanding it when stored compressed. A chain
  // that does not read gives an empty file, written to a new chain when flushed.
  void Load();
  // Writes Stream back and updates Rec: 0, or -5 when the chain write failed.
  int32_t Flush();
  // 0 with done = count; -4 for a missing buffer or negative count; -5 (done 0)
  // when the stream fails or the file would pass 2^31 - 1 bytes. Sets Modified
  // even when it fails.
  int32_t WriteData(const void* buffer, int32_t count, int32_t& done);
  // 0 with exactly count bytes; -4 as above; -5 (done 0) when fewer are left,
  // and the position is then at the end.
  int32_t ReadData(void* buffer, int32_t count, int32_t& done);
  int32_t GetPosition();
  int32_t GetSize();
  // 0, or -5 for a negative position (which is then kept).
  int32_t SetPosition(int32_t pos);
  // 0, or -5 for a negative size; sets Modified.
  int32_t SetSize(int32_t size);

  TFileRecord Rec;
  TKestorAccessor* Accessor;  // not owned
  TMemoryStream Stream;
  bool Modified = false;

 private:
  bool chainLost_ = false;  // the record's chain did not read; flushing makes a new one
};

struct TActiveFileEntry {
  int32_t Id;
  int32_t OpenCount;
  std::unique_ptr<TActiveFile> FileObj;
};

class TActiveFilesList : public TOwningArray<TActiveFileEntry, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override;
  const void* KeyOf(const void* item) const override;

  TActiveFileEntry* FindById(int32_t id) const;
  // The entry whose full path equals `path` after upper-casing, or null.
  TActiveFileEntry* FindByName(std::string_view path) const;
  // The identifier of the file, opened now (read from its chain) or counted again.
  int32_t OpenFile(const TVolumeRecord& volume, const TFileRecord& file, TKestorAccessor* accessor);
  // -6 for an unknown id. The last close writes a changed file back and removes
  // it, unless the write-back fails (its error is answered and the file stays
  // open). `record` gets the open file's record either way.
  int32_t CloseFile(int32_t id, TFileRecord& record);

  int32_t NextId = 32000;
};
