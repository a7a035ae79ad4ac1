/*
 * Opens, locks and sizes the disk file, then serves transfers from its own position and length
 * fields instead of the kernel's file offset. A failed step in the constructor closes the
 * descriptor and throws; later failures come back as a short count, -1 or false. Reads and writes
 * share one position, so a Seek decides where the next of either lands.
 */
#include "kestorfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The error code comes by value because close may overwrite errno before the message is built.
[[noreturn]] void Fail(int fd, const std::filesystem::path& path, const char* what, int err) {
  if (fd >= 0) ::close(fd);
  throw EStreamError(std::string(what) + " \"" + path.string() + "\": " + std::strerror(err));
}

}  // namespace

TKestorFile::TKestorFile(const std::filesystem::path& path, Mode mode) {
  int flags = O_RDWR | O_CLOEXEC;
  if (mode == kmCreate) flags |= O_CREAT;
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) Fail(-1, path, mode == kmCreate ? "Cannot create file" : "Cannot open file", errno);
  // The descriptor is also the container handle, which callers expect above the
  // standard streams.
  if (fd <= 2) {
    // Takes the lowest free descriptor from 3 up; the low one is closed either way.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int err = errno;
    ::close(fd);
    if (moved < 0) Fail(-1, path, "Cannot open file", err);
    fd = moved;
  }
  // flock, not fcntl locks: those vanish when any descriptor of the file closes and
  // never conflict inside one process.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    Fail(fd, path, "File is in use", errno);
  }
  if (mode == kmCreate) {
    while (::ftruncate(fd, 0) != 0) {
      if (errno == EINTR) continue;
      Fail(fd, path, "Cannot create file", errno);
    }
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail(fd, path, "Cannot open file", errno);
  // Stored last: a throwing constructor runs no destructor, so until here Fail does the closing.
  fd_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
}

TKestorFile::~TKestorFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TKestorFile::Read(void* buffer, int64_t count) {
  if (count <= 0 || pos_ < 0) return 0;
  auto* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(pos_ + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file; the bytes moved so far still count and advance the position.
    if (n <= 0) break;
    done += n;
  }
  pos_ += done;
  return done;
}

int64_t TKestorFile::Write(const void* buffer, int64_t count) {
  if (count <= 0 || pos_ < 0) return 0;
  auto* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(pos_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  pos_ += done;
  // Writing 10 bytes at 95 of 100 makes the length 105; overwriting inside the file leaves it
  // alone.
  if (pos_ > size_) size_ = pos_;
  return done;
}

int64_t TKestorFile::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = pos_;
  if (origin == TSeekOrigin::soEnd) {
    base = Size();
    if (base < 0) return -1;
  }
  // A position past the end is accepted, and the length grows only when something is written
  // there.
  int64_t p = base + offset;
  if (p < 0) return -1;
  pos_ = p;
  return pos_;
}

bool TKestorFile::SetSize(int64_t size) {
  if (size < 0) return false;
  while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return false;
  }
  // The position stays put, so after shrinking it may lie past the end.
  size_ = size;
  return true;
}

int64_t TKestorFile::Size() { return size_; }
