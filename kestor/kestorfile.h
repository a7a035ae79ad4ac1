// The container's disk file: one descriptor held with an exclusive flock from open
// to close, so no other program (and no second open in this one) can use it, and
// positional transfers where a short count is a failure.
#pragma once

#include <cstdint>
#include <filesystem>

#include "stream.h"

class TKestorFile : public TStream {
 public:
  enum Mode { kmOpen, kmCreate };
  // kmOpen opens an existing file for reading and writing; kmCreate creates it or
  // empties an existing one, but only after the lock is taken, so a file another
  // holder has open stays intact. Throws EStreamError when either fails.
  TKestorFile(const std::filesystem::path& path, Mode mode);
  ~TKestorFile() override;
  TKestorFile(const TKestorFile&) = delete;
  TKestorFile& operator=(const TKestorFile&) = delete;

  // Transfer at the position with pread/pwrite; answer the bytes moved, short on failure.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  bool SetSize(int64_t size) override;
  int64_t Position() override { return pos_; }
  int64_t Size() override;

  // The descriptor, always above 2 (it doubles as the container handle).
  int Handle() const { return fd_; }

 private:
  int fd_ = -1;
  int64_t pos_ = 0;
  // The file's length, kept here: the file is held exclusively, so only this
  // object changes it, and reads need no system call to learn it.
  int64_t size_ = 0;
};
