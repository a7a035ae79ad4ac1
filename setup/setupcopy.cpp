#include "setupcopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "setupfolders.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kChunk = 65536;

// Both flags are false for a link to a folder, a broken link or a socket: measuring reports such
// an entry with size 0, copying passes over it.
struct TEntry {
  std::string name;
  bool folder;  // a real folder, not a link to one
  bool file;    // a regular file (a link to one included)
  int64_t size;
};

TListingFault& Fault() {
  static TListingFault fault;
  return fault;
}

// The folder's entries in name order, so reports come in a stable order.
// False when the listing broke off (then `entries` holds what came before).
bool ListFolder(const std::string& folder, std::vector<TEntry>& entries) {
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (Fault() && !Fault()(folder, entries.size())) {
      ec = std::make_error_code(std::errc::io_error);
      break;
    }
    TEntry e{it->path().filename().string(), false, false, 0};
    std::error_code ec2;
    e.folder = fs::is_directory(it->symlink_status(ec2));
    e.file = !e.folder && fs::is_regular_file(it->status(ec2));
    if (e.file) {
      const auto size = fs::file_size(it->path(), ec2);
      e.size = ec2 ? 0 : static_cast<int64_t>(size);
    }
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.name < b.name; });
  return !ec;
}

// True when `inner` is `outer` or lies below it (both resolved as far as they exist).
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
  std::error_code ec;
  const fs::path o = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  const fs::path i = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  auto oi = o.begin(), ii = i.begin();
  for (; oi != o.end(); ++oi, ++ii) {
    if (oi->empty()) continue;  // the empty name after a trailing "/"
    if (ii == i.end() || *ii != *oi) return false;
  }
  return true;
}

void CopyTree(const std::string& source, const std::string& target, TCopyReceiver* window, std::string& error,
              int message) {
  error.clear();
  std::vector<TEntry> entries;
  if (!ListFolder(source, entries)) {
    // A listing cut short would pass for a copy of fewer files.
    error = "Ошибка при копировании файла: " + source;
    return;
  }
  for (const TEntry& e : entries) {
    if (e.folder) {
      const std::string sub = target + e.name + "/";
      std::error_code ec;
      if (!fs::is_directory(sub, ec)) {
        error = "Невозможно создать целевую папку: " + sub;
        if (!ForceFolders(sub)) return;
      }
      CopyTree(source + e.name + "/", sub, window, error, message);
      if (!error.empty()) return;
    } else if (e.file) {
      if (window) {
        window->CopyName(0, source);
        window->CopyName(1, target);
        window->CopyName(2, e.name);
      }
      if (CopyFileWithProgress(window, message, source + e.name, target + e.name) != 0) {
        error = "Ошибка при копировании файла: " + target + e.name;
        return;
      }
    }
  }
  error.clear();
}

bool WriteAll(int fd, const char* data, ssize_t count) {
  // write() may take less than asked, so the loop goes on from where it stopped: of 65536 bytes
  // with 40000 taken, 25536 remain. EINTR only repeats the call.
  while (count > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= n;
  }
  return true;
}

ssize_t ReadSome(int fd, char* data, size_t count) {
  ssize_t n;
  do {
    n = ::read(fd, data, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Owns one descriptor and closes it on each way out of the copy. Copying is deleted because two
// owners would close the same number twice.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }
  // Gives up the descriptor first so the destructor does not close it again, and reports the
  // result, since close() can bring a late write error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

int64_t GetFolderTreeSize(TCopyReceiver* window, const std::string& folder) {
  int64_t total = 0;
  std::vector<TEntry> entries;
  ListFolder(folder, entries);
  for (const TEntry& e : entries) {
    if (window) window->CopyName(0, folder + e.name);
    if (e.folder) total += GetFolderTreeSize(window, folder + e.name + "/");
    else total += e.size;
  }
  return total;
}

void CopyFolderTree(const std::string& source, const std::string& target, TCopyReceiver* window,
                    std::string& error, int message) {
  // A target inside the source would be listed into itself until the path is too long.
  if (IsSameOrInside(target, source)) {
    error = "Невозможно создать целевую папку: " + target;
    return;
  }
  CopyTree(source, target, window, error, message);
}

void SetListingFault(TListingFault fault) { Fault() = std::move(fault); }

int CopyFileWithProgress(TCopyReceiver* window, int message, const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return -2;
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return -1;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const mode_t mode = st.st_mode & 0777;
  // Opening the source itself for writing would truncate it before a byte is read.
  struct stat tst {};
  if (::stat(target.c_str(), &tst) == 0 && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino) return -1;
  TFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (out.get() < 0) return -1;
  ::fchmod(out.get(), mode);
  const int64_t total = st.st_size;
  int64_t copied = 0;
  std::vector<char> buffer(kChunk);
  while (copied < total) {
    const int64_t want = std::min(total - copied, kChunk);
    const ssize_t got = ReadSome(in.get(), buffer.data(), static_cast<size_t>(want));
    // A source that shrank under us is a read failure, not an endless wait.
    if (got <= 0) return -1;
    if (!WriteAll(out.get(), buffer.data(), got)) return -1;
    copied += got;
    if (window && message > 0) window->CopyProgress(message, copied, total);
  }
  if (!out.Close()) return -1;
  return 0;
}
