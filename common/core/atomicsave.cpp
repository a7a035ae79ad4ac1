#include "atomicsave.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/file.h>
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

// A temporary is ".NAME.XXXXXX" beside its target.
bool IsTemporaryOf(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

// Removes the temporaries of earlier saves of the same target whose writer is
// gone (a killed save): each writer holds a lock on its temporary while it lives.
void SweepStrayTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  DIR* dir = ::fdopendir(dfd);
  if (dir == nullptr) {
    ::close(dfd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!IsTemporaryOf(name, prefix)) continue;
    int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held, now;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == held.st_ino &&
        now.st_dev == held.st_dev)
      ::unlinkat(dfd, name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Makes and locks a fresh temporary; answers -1 when none can be made. A
// sweep of another saver may take the name between creation and lock: then
// the file is gone from the folder and a new one is made.
int MakeLockedTemporary(std::string& templ, const std::string& pattern) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    templ = pattern;
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held, now;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::lstat(templ.c_str(), &now) == 0 &&
        now.st_ino == held.st_ino && now.st_dev == held.st_dev)
      return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(TStream&)>& writer) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string prefix(1, '.');
  prefix += target.filename().string();
  prefix += '.';
  SweepStrayTemporaries(folder, prefix);
  std::string templ;
  int fd = MakeLockedTemporary(templ, (folder / prefix).string() + "XXXXXX");
  if (fd < 0) return false;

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
  // The lock is held through the rename, so no sweep takes a live temporary.
  if (ok) ok = ::rename(templ.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(templ.c_str());
  ::close(fd);
  if (!ok) return false;
  // Make the rename itself durable.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
