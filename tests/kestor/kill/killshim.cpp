// Preloaded into a process that writes a container: after KESTOR_KILL_AFTER
// writes to files (descriptors above 2) the process ends at the next one, as a
// kill would end it. With KESTOR_KILL_TORN set, that write first puts down the
// part before the next page boundary of the file, as a kill inside the copy
// of a write can leave it.
#include <dlfcn.h>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace {

long g_limit = -2;
long g_count = 0;
bool g_torn = false;

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);

void Setup() {
  if (g_limit != -2) return;
  const char* s = std::getenv("KESTOR_KILL_AFTER");
  g_limit = s ? std::atol(s) : -1;
  g_torn = std::getenv("KESTOR_KILL_TORN") != nullptr;
}

// True when this write is the one the process ends at.
bool Ends(int fd) {
  Setup();
  if (fd <= 2 || g_limit < 0) return false;
  if (g_count == g_limit) return true;
  ++g_count;
  return false;
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  static PwriteFn real = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
  if (Ends(fd)) {
    if (g_torn) {
      const size_t cut = 4096 - static_cast<size_t>(off % 4096);
      if (cut < n) real(fd, buf, cut, off);
    }
    _exit(99);
  }
  return real(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) { return pwrite(fd, buf, n, off); }

ssize_t write(int fd, const void* buf, size_t n) {
  static WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  if (Ends(fd)) _exit(99);
  return real(fd, buf, n);
}

}  // extern "C"
