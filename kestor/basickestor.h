// One open container: its header record, directory, open files and disk file,
// and the operations the exported functions run on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "activefile.h"
#include "directory.h"
#include "kestor.h"
#include "kestoraccessor.h"

// Splits "volume:name": trimmed, upper-cased, cut at the first colon, both parts
// trimmed again. 0, or -9 (both empty) without a colon or with the colon first.
int32_t SplitPath(std::string_view path, std::string& volume, std::string& name);

class TBasicKestor {
 public:
  // A new container file (an existing one is replaced): the empty directory in
  // cluster 0. Throws EStreamError when the file cannot be made.
  static std::unique_ptr<TBasicKestor> Create(const std::filesystem::path& path);
  // An existing container; throws EStreamError when the file cannot be opened,
  // is shorter than its header, or its directory cannot be read and parsed whole
  // (nothing is written then).
  static std::unique_ptr<TBasicKestor> Open(const std::filesystem::path& path);
  // The same over an accessor already made (a memory image, say).
  TBasicKestor(std::unique_ptr<TKestorAccessor> accessor, bool fresh);
  // Writes the directory back when it changed and Close has not run.
  ~TBasicKestor();
  TBasicKestor(const TBasicKestor&) = delete;
  TBasicKestor& operator=(const TBasicKestor&) = delete;

  // Writes the directory back when it changed: 0, or -5 exactly when the header
  // still names the old directory (which then still finds every file as it was
  // at the open). Open files are dropped unwritten when the object goes.
  int32_t Close();

  int32_t CreateVolume(std::string_view name);
  int32_t CreateFile(std::string_view path);
  int32_t OpenFile(std::string_view path);
  int32_t CloseFile(int32_t id);
  int32_t WriteFile(int32_t id, const void* buffer, int32_t count, int32_t& done);
  int32_t ReadFile(int32_t id, void* buffer, int32_t count, int32_t& done);
  int32_t GetFilePosition(int32_t id);
  int32_t Seek(int32_t id, int32_t position);
  int32_t GetFileSize(int32_t id);
  int32_t SetFileSize(int32_t id, int32_t size);
  int32_t FindFirst(std::string_view mask, int32_t attr, TDFSearchRec& rec);
  int32_t FindNext(TDFSearchRec& rec);
  int32_t FindClose(TDFSearchRec& rec);

  int Handle() const { return Accessor->Handle(); }
  int32_t DirFirst() const { return GetInt32LE(Header + kHeaderDirFirst); }
  int32_t DirLength() const { return GetInt32LE(Header + kHeaderDirLength); }

  uint8_t Header[kHeaderRecordSize] = {};
  std::unique_ptr<TKestorAccessor> Accessor;
  TVolumesList Volumes;
  TActiveFilesList OpenFiles;
  bool Modified = false;

 private:
  void LoadDirectory(std::vector<int32_t>& clusters);
  void SweepClusters(const std::vector<int32_t>& dirClusters);
  // Runs the sweep once, before anything of the session is written.
  void EnsureSwept();
  bool HeaderNames(int32_t first, int32_t length);
  bool WriteBack();
  bool closed_ = false;
  bool swept_ = false;
  std::vector<int32_t> dirClusters_;  // the directory's chain as read at the open, until the sweep
  int32_t diskDirFirst_ = -1;  // the directory chain the header on disk names, or -1
};
