// Random kills into sessions that write a container: a child runs the kill
// scenario's sessions one after another (alternating its two variants) and is
// killed with SIGKILL after a random delay; after every kill the container must
// open and hold exactly the state of the last session that reported its close,
// or of the one that was closing. Every 100 kills, and at the end, the image is
// checked for clusters that nothing reaches.
//   kestor_killrun [KILLS] [SEED]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../kestorimage.h"
#include "killscenario.h"

namespace {

namespace fs = std::filesystem;

// 0 base, 1 and 2 the variants; -1 when the container does not open or read.
int Observe(const std::string& path) {
  const int32_t h = DFOpenDFFile(path.c_str());
  if (h < 0) return -1;
  killcase::Files f;
  const bool ok = killcase::Snapshot(h, f);
  DFCloseDFFile(h);
  return ok ? killcase::StateOf(f) : -1;
}

// A session whose one write (a file written back as it was) runs the sweep,
// which puts every cluster nothing reaches on the free table.
bool Touch(const std::string& path) {
  const int32_t h = DFOpenDFFile(path.c_str());
  if (h < 0) return false;
  TDFSearchRec rec;
  bool ok = DFFindFirst(h, "SOUND:*.*", 0, &rec) == 0;
  const int32_t id = ok ? DFOpenFile(h, ("SOUND:" + std::string(rec.Name)).c_str()) : -1;
  int32_t done = 0;
  ok = id >= 0 && DFWriteFile(h, id, "", 0, &done) == 0 && DFCloseFile(h, id) == 0;
  return DFCloseDFFile(h) == 0 && ok;
}

[[noreturn]] void Child(const std::string& path, int first, int report) {
  for (int v = first;; v ^= 1) {
    const int32_t h = DFOpenDFFile(path.c_str());
    if (h < 0) _exit(3);
    killcase::Run(h, v);
    if (DFCloseDFFile(h) == 0) {
      const char b = static_cast<char>(v);
      if (::write(report, &b, 1) != 1) _exit(4);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::atoi(argv[1]) : 3000;
  std::mt19937 rng(argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 1u);
  std::string templ = (fs::temp_directory_path() / "kestor-killrun-XXXXXX").string();
  if (!::mkdtemp(templ.data())) return 2;
  const std::string path = templ + "/Zarnok.dat";
  DFInitLibrary(TDFInitRec{0, 1});
  if (killcase::MakeBase(path) != 0) return 2;

  // The length of one session, for the range of the delays.
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) {
    const int32_t h = DFOpenDFFile(path.c_str());
    killcase::Run(h, i & 1);
    DFCloseDFFile(h);
  }
  const auto session = (std::chrono::steady_clock::now() - t0) / 4;
  const int64_t maxDelay = std::chrono::duration_cast<std::chrono::microseconds>(session).count() * 3 + 50;
  int state = Observe(path);  // 2: variant 1 was written last

  int opened = 0, bad = 0, lostCommit = 0, auditsBad = 0, counts[3] = {0, 0, 0}, commits = 0;
  int64_t maxLost = 0;
  for (int k = 0; k < kills; ++k) {
    int fds[2];
    if (::pipe(fds) != 0) return 2;
    const int first = state == 1 ? 1 : 0;  // the variant the state is not in
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Child(path, first, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % maxDelay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The last variant the child reported closed, and the one it was on.
    int last = -1, sessions = 0;
    char b;
    while (::read(fds[0], &b, 1) == 1) {
      last = b;
      ++sessions;
    }
    ::close(fds[0]);
    commits += sessions;
    const int committed = last < 0 ? state : last + 1;
    const int inflight = (last < 0 ? first : last ^ 1) + 1;
    const int seen = Observe(path);
    if (seen >= 0) {
      ++opened;
      ++counts[seen];
      if (seen != committed && seen != inflight) ++lostCommit;
      state = seen;
    } else {
      ++bad;
      std::fprintf(stderr, "kill %d: the container does not open or read\n", k);
      break;
    }
    if (k % 100 == 99 || k + 1 == kills) {
      // After a session that wrote, nothing may be lost.
      if (!Touch(path)) ++auditsBad;
      const kimage::TAudit a = kimage::AuditImage(testutil::ReadFile(path));
      if (a.lost > maxLost) maxLost = a.lost;
      if (a.lost || a.listedLive || a.shared || !a.directoryRead) ++auditsBad;
    }
  }
  const kimage::TAudit a = kimage::AuditImage(testutil::ReadFile(path));
  std::printf("kills %d (session %.2f ms, delays 0..%lld us), sessions closed by the children %d\n", kills,
              std::chrono::duration<double, std::milli>(session).count(), static_cast<long long>(maxDelay), commits);
  std::printf("after the kills: opened and read %d, not opening %d; base %d, variant 0 %d, variant 1 %d\n", opened, bad,
              counts[0], counts[1], counts[2]);
  std::printf("states other than the last closed or the closing one: %d\n", lostCommit);
  std::printf("audits with lost, doubly used or listed live clusters: %d (most lost %lld)\n", auditsBad,
              static_cast<long long>(maxLost));
  std::printf("final file %lld bytes, %lld clusters: %lld on chains, %lld free, %lld lost\n",
              static_cast<long long>(fs::file_size(path)), static_cast<long long>(a.whole),
              static_cast<long long>(a.reached), static_cast<long long>(a.listed), static_cast<long long>(a.lost));
  DFFreeLibrary();
  std::error_code ec;
  fs::remove_all(templ, ec);
  return bad || lostCommit || auditsBad ? 1 : 0;
}
