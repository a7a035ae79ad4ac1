/*
 * Finds the program's folder, keeps one private temporary folder per process and deletes folder
 * trees. The temporary folder's state sits in a single record behind a mutex, and the folder is
 * made anew when the process id no longer matches its maker. Its removal, on request or at exit,
 * goes through DeleteFolderTree, which consults IsProtectedFolder before touching anything and
 * then descends through open folder descriptors.
 */
#include "folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string ReadProgramFolder() {
  std::error_code ec;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return {};
  // Drop the file name (and a " (deleted)" the kernel may add) up to the last "/".
  while (!exe.empty() && exe.back() != '/') exe.pop_back();
  return exe;
}

// ---- the private temporary folder

struct TempState {
  std::mutex lock;
  std::string path;  // with a trailing "/", empty while none
  pid_t owner = 0;   // the process that made `path`
  bool exitHook = false;
};

TempState& Temp() {
  static TempState state;
  return state;
}

void RemoveAtExit() { RemoveTempFolder(); }

std::string MakePrivateFolder() {
  std::vector<std::string> bases;
  if (const char* env = std::getenv("TMPDIR"); env != nullptr && env[0] != '\0') bases.emplace_back(env);
  bases.emplace_back("/tmp");
  for (std::string base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The root is special-cased to avoid a double slash. mkdtemp writes the final name over the X
    // characters, so templ holds the real path afterwards.
    std::string templ = (base == "/" ? "" : base) + "/zarnok-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) continue;
    // mkdtemp asks for 0700; make sure no umask left the owner without access.
    if (::chmod(templ.c_str(), 0700) != 0) {
      ::rmdir(templ.c_str());
      continue;
    }
    return WithSlash(templ);
  }
  return {};
}

// Caller holds the lock.
void EnsureTempFolder(TempState& t) {
  if (!t.path.empty() && t.owner == ::getpid()) return;
  // A forked child must not share (and later delete) its parent's folder.
  t.path = MakePrivateFolder();
  t.owner = ::getpid();
  // Registered once per process image: a forked child inherits both the flag and the hook. The
  // state was constructed before this registration, so the hook runs before the state is
  // destroyed.
  if (!t.path.empty() && !t.exitHook) {
    t.exitHook = true;
    std::atexit(RemoveAtExit);
  }
}

// ---- deletion

// Deletes everything inside the open folder `fd` (consumed). Never follows a link.
bool DeleteContents(int fd) {
  // On success the stream owns fd and closedir releases it; only a failed fdopendir leaves it to
  // be closed here.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  // Collect first: removing entries while reading the folder may skip some.
  std::vector<std::string> names;
  // readdir answers null both at the end and on an error; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
    errno = 0;
  }
  bool ok = errno == 0;
  int dfd = ::dirfd(dir);
  for (size_t i = 0; ok && i < names.size(); ++i) {
    const char* name = names[i].c_str();
    struct stat st;
    if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW makes the open fail if the entry was replaced by a link after fstatat. The
      // recursive call closes sub itself, and the emptied folder is removed only when that call
      // succeeded. Each level of depth keeps one folder open.
      int sub = ::openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ok = sub >= 0 && DeleteContents(sub) && ::unlinkat(dfd, name, AT_REMOVEDIR) == 0;
    } else {
      ok = ::unlinkat(dfd, name, 0) == 0;
    }
  }
  ::closedir(dir);
  return ok;
}

// Whether `outer` is `inner` or one of its ancestors (both canonical).
bool HoldsOrIs(const std::filesystem::path& outer, const std::filesystem::path& inner) {
  // Compares whole path components: /home holds /home/ann, but /home/an does not.
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  (void)i;
  return o == outer.end();
}

}  // namespace

const std::string& ProgramFolder() {
  static const std::string folder = ReadProgramFolder();
  return folder;
}

bool InitTempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.lock);
  EnsureTempFolder(t);
  return !t.path.empty();
}

const std::string& TempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.lock);
  EnsureTempFolder(t);
  // The reference is to the shared record, so one kept across RemoveTempFolder shows an empty text
  // until the folder is made again.
  return t.path;
}

void RemoveTempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.lock);
  // Runs under the lock, which works because DeleteFolderTree never takes it. In a forked child
  // the owner differs, so the parent's folder stays and only the path is forgotten.
  if (!t.path.empty() && t.owner == ::getpid()) DeleteFolderTree(t.path);
  t.path.clear();
}

bool IsProtectedFolder(const std::filesystem::path& folder, const std::filesystem::path& home) {
  std::error_code ec;
  // Links are resolved here, so a link leading to the home folder is refused too. A dangling link
  // cannot be resolved and may be removed.
  std::filesystem::path f = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  if (f == f.root_path()) return true;
  if (home.empty()) return false;
  std::filesystem::path h = std::filesystem::canonical(home, ec);
  return !ec && HoldsOrIs(f, h);
}

bool IsProtectedFolder(const std::filesystem::path& folder) {
  if (IsProtectedFolder(folder, std::filesystem::path())) return true;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0')
    if (IsProtectedFolder(folder, env)) return true;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0')
    if (IsProtectedFolder(folder, pw->pw_dir)) return true;
  return false;
}

bool DeleteFolderTree(const std::filesystem::path& folder) {
  std::string path = folder.native();
  if (path.empty()) return false;
  // With a trailing slash lstat would follow a link instead of describing it. The size test keeps
  // "/" whole.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (IsProtectedFolder(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
  if (!S_ISDIR(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return DeleteContents(fd) && ::rmdir(path.c_str()) == 0;
}
