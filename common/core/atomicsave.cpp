/*
 * Lets a caller's writer fill a hidden temporary file beside the target, then swaps it in with a
 * rename. The stream class tracks its own position and size over the bare descriptor and latches
 * transfer errors, so a writer that ignores a short write still cannot get it committed. The save
 * function owns the descriptor; the stream does not close it. The order matters: write, set the
 * mode, fsync, close, rename, then fsync the folder.
 */
#include "atomicsave.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write-only stream over a descriptor that remembers any failed transfer.
class TTempFileStream : public TStream {
 public:
  explicit TTempFileStream(int fd) : fd_(fd) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    int64_t done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < count) {
      // The offset is passed explicitly, so Seek needs no system call. If 3 of 10 bytes went out,
      // the next pass writes 7 at pos_ + 3.
      ssize_t n = ::pwrite(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(pos_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) { failed_ = true; break; }
      done += n;
    }
    pos_ += done;
    if (pos_ > size_) size_ = pos_;
    return done;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    if (base + offset < 0) return -1;
    pos_ = base + offset;
    return pos_;
  }
  bool SetSize(int64_t size) override {
    if (size < 0 || ::ftruncate(fd_, size) != 0) { failed_ = true; return false; }
    size_ = size;
    if (pos_ > size_) pos_ = size_;
    return true;
  }
  int64_t Position() override { return pos_; }
  int64_t Size() override { return size_; }
  bool failed() const { return failed_; }

 private:
  int fd_;
  int64_t pos_ = 0;
  int64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(TStream&)>& writer) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A rename cannot cross file systems, hence the target's own folder. For "a/b.dat" the template
  // is "a/.b.dat.XXXXXX"; mkstemp replaces the X's in place, so templ then holds the real name.
  std::string templ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);

  bool ok = false;
  try {
    TTempFileStream stream(fd);
    ok = writer(stream) && !stream.failed();
  } catch (...) {
    ok = false;
  }
  // Keep the old file's permissions when there is one; otherwise the usual 0644.
  struct stat st;
  mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  if (ok) ::fchmod(fd, mode);
  if (ok) ok = ::fsync(fd) == 0;
  // Runs after a failure too, so the descriptor is released on every path.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(templ.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(templ.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
