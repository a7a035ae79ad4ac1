/*
 * Measures and copies folder trees recursively, working from one sorted listing per folder.
 * CopyFolderTree goes down into real folders and hands regular files to CopyFileWithProgress,
 * which moves the bytes over raw descriptors. A failure travels up through the `error` string, and
 * each level of the recursion returns as soon as it finds it filled. Folder arguments must end in
 * "/", since entry names are appended directly.
 */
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

// The folder's entries in name order, so reports come in a stable order.
std::vector<TEntry> ListFolder(const std::string& folder) {
  std::vector<TEntry> entries;
  std::error_code ec;
  // Errors land in ec instead of being thrown; a folder that cannot be opened lists as empty.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    TEntry e{it->path().filename().string(), false, false, 0};
    std::error_code ec2;
    // symlink_status looks at the link itself, while status below follows it, so a linked folder
    // is not entered and a cycle of links cannot recurse forever.
    e.folder = fs::is_directory(it->symlink_status(ec2));
    e.file = !e.folder && fs::is_regular_file(it->status(ec2));
    if (e.file) {
      const auto size = fs::file_size(it->path(), ec2);
      e.size = ec2 ? 0 : static_cast<int64_t>(size);
    }
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.name < b.name; });
  return entries;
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
  for (const TEntry& e : ListFolder(folder)) {
    if (window) window->CopyName(0, folder + e.name);
    if (e.folder) total += GetFolderTreeSize(window, folder + e.name + "/");
    else total += e.size;
  }
  return total;
}

void CopyFolderTree(const std::string& source, const std::string& target, TCopyReceiver* window,
                    std::string& error, int message) {
  error.clear();
  for (const TEntry& e : ListFolder(source)) {
    if (e.folder) {
      const std::string sub = target + e.name + "/";
      std::error_code ec;
      if (!fs::is_directory(sub, ec)) {
        // Set before the attempt so that a failed ForceFolders returns with it; after a success
        // the recursive call clears it on entry.
        error = "Невозможно создать целевую папку: " + sub;
        if (!ForceFolders(sub)) return;
      }
      CopyFolderTree(source + e.name + "/", sub, window, error, message);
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

int CopyFileWithProgress(TCopyReceiver* window, int message, const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return -2;
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return -1;
  // Asking the open descriptor, not the name, ties the type, mode and size to the very file being
  // read.
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const mode_t mode = st.st_mode & 0777;
  // open() applies the umask to a new file and leaves an existing target's bits alone, hence the
  // fchmod after it.
  TFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (out.get() < 0) return -1;
  ::fchmod(out.get(), mode);
  const int64_t total = st.st_size;
  int64_t copied = 0;
  std::vector<char> buffer(kChunk);
  // With full reads, 70000 bytes go as 65536 and then 4464. An empty file skips the loop and so
  // brings no progress report.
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
