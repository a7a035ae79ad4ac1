// The container's commit order: a stop at any write of a session, a full disk
// and a failing header write leave a container that opens with every file as
// it was or as the session made it; what a stop leaves behind is reused.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "basickestor.h"
#include "kestor.h"
#include "kestorimage.h"
#include "kill/killscenario.h"
#include "layoutscenario.h"
#include "testutil.h"

namespace {

using kimage::Bytes;
using kimage::Int;
namespace fs = std::filesystem;

class CommitOrder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DFInitLibrary(TDFInitRec{0, 1}), 0); }
  void TearDown() override { DFFreeLibrary(); }
  std::string Path(const char* name = "Zarnok.dat") { return (dir / name).string(); }

  // The state of the container: -1 when it does not open or a file does not read.
  int State(const std::string& path, killcase::Files* files = nullptr) {
    const int32_t h = DFOpenDFFile(path.c_str());
    if (h < 0) return -1;
    killcase::Files f;
    const bool ok = killcase::Snapshot(h, f);
    EXPECT_EQ(DFCloseDFFile(h), 0);
    if (files) *files = f;
    return ok ? killcase::StateOf(f) : -1;
  }
  // The image after a session with one write (a file written back as it was),
  // which puts every unreached cluster on the free table before it takes one:
  // nothing may be lost, listed while in use or used twice.
  void ExpectNothingLost(const std::string& path, const std::string& volume = "SOUND") {
    const int32_t h = DFOpenDFFile(path.c_str());
    ASSERT_GT(h, 2);
    TDFSearchRec rec;
    ASSERT_EQ(DFFindFirst(h, (volume + ":*.*").c_str(), 0, &rec), 0);
    const int32_t id = DFOpenFile(h, (volume + ":" + rec.Name).c_str());
    int32_t done = 0;
    ASSERT_EQ(DFWriteFile(h, id, "", 0, &done), 0);
    ASSERT_EQ(DFCloseFile(h, id), 0);
    ASSERT_EQ(DFCloseDFFile(h), 0);
    const kimage::TAudit a = kimage::AuditImage(testutil::ReadFile(path));
    EXPECT_TRUE(a.directoryRead);
    EXPECT_EQ(a.lost, 0);
    EXPECT_EQ(a.listedLive, 0);
    EXPECT_EQ(a.shared, 0);
  }
  // One session of the scenario in this process: the close's answer.
  int32_t Session(const std::string& path, int variant) {
    const int32_t h = DFOpenDFFile(path.c_str());
    if (h < 0) return h;
    killcase::Run(h, variant);
    return DFCloseDFFile(h);
  }
  // Runs the scenario's session in the child program, ended at write `n`
  // (after n writes; torn: with a part of that write done). Its exit status:
  // 99 when the shim ended it, 0 when it ran to its end.
  int KilledChild(const std::string& path, long n, bool torn) {
    const std::string child = std::string(TEST_BIN_DIR) + "/kestor_killchild";
    const std::string preload = "LD_PRELOAD=" + std::string(TEST_BIN_DIR) + "/libkestor_killshim.so";
    const std::string after = "KESTOR_KILL_AFTER=" + std::to_string(n);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<std::string> env = {preload, after, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
      if (torn) env.push_back("KESTOR_KILL_TORN=1");
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::string a0 = child, a1 = path, a2 = "0";
      char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
      ::execve(child.c_str(), argv, envp.data());
      _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testutil::TempDir dir;
};

}  // namespace

TEST_F(CommitOrder, ContainerBuiltInOneRunKeepsItsLayout) {
  // data/layout.dat holds the bytes these calls gave before the commit order
  // changed: a container built between one open and its close is unchanged.
  ASSERT_TRUE(layout::BuildReference(Path()));
  const Bytes got = testutil::ReadFile(Path());
  const Bytes want = testutil::ReadFile(fs::path(TEST_DATA_DIR) / "layout.dat");
  ASSERT_EQ(want.size(), 6236u + 28u * 4112u);
  EXPECT_EQ(Int(want, 16), 0);                             // the directory in cluster 0 and on
  EXPECT_EQ(Int(want, 20), 4 + 2 * (276 + 4) + 20 * 269);  // 6 + 14 files
  EXPECT_EQ(Int(want, 2232), -1);                          // every freed cluster reused
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

TEST_F(CommitOrder, StopAtEveryWriteOfASessionLeavesTheOldOrTheNewContainer) {
  ASSERT_EQ(killcase::MakeBase(Path("base.dat")), 0);
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "torn writes" : "whole writes");
    long n = 0;
    int ended = 0;
    for (;; ++n) {
      SCOPED_TRACE("stopped after " + std::to_string(n) + " writes");
      fs::copy_file(Path("base.dat"), Path(), fs::copy_options::overwrite_existing);
      const int status = KilledChild(Path(), n, torn);
      ASSERT_TRUE(status == 99 || status == 0) << status;
      const int state = State(Path());
      if (status == 0) {
        EXPECT_EQ(state, 1);
        break;
      }
      ++ended;
      ASSERT_TRUE(state == 0 || state == 1) << state;
      ExpectNothingLost(Path());
      // The container goes on growing and taking sessions (a torn append left
      // a partial cluster at its end).
      if (torn || n % 4 == 0) {
        ASSERT_EQ(Session(Path(), 1), 0);
        EXPECT_EQ(State(Path()), 2);
        ASSERT_NO_FATAL_FAILURE(ExpectNothingLost(Path()));
      }
      ASSERT_LT(n, 1000);
    }
    EXPECT_GT(ended, 20);
  }
}

TEST_F(CommitOrder, ManyStopsOnOneContainerLoseNoSpace) {
  ASSERT_EQ(killcase::MakeBase(Path()), 0);
  const Bytes base = testutil::ReadFile(Path());
  uintmax_t largest = 0;
  for (long n = 0; n < 400; n += 3) {
    SCOPED_TRACE("stopped after " + std::to_string(n) + " writes");
    const int status = KilledChild(Path(), n, n % 2 == 1);
    ASSERT_TRUE(status == 99 || status == 0) << status;
    const int state = State(Path());
    ASSERT_TRUE(state == 0 || state == 1) << state;
    largest = std::max(largest, fs::file_size(Path()));
    if (status == 0) break;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectNothingLost(Path()));
  EXPECT_GT(largest, base.size());
  // What the stopped sessions wrote is all free again: whole sessions from here
  // on find their room inside the file.
  const uintmax_t size = fs::file_size(Path());
  for (int v = 0; v < 4; ++v) ASSERT_EQ(Session(Path(), v & 1), 0);
  EXPECT_EQ(fs::file_size(Path()), size);
}

// Runs `fn` in a child whose files may grow to `limit` bytes; answers the two
// codes it puts in `codes`.
std::array<int32_t, 2> UnderLimitInChild(uintmax_t limit, const std::function<std::array<int32_t, 2>()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return {1, 1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::array<int32_t, 2> codes = {1, 1};
    testutil::UnderFileSizeLimit(static_cast<rlim_t>(limit), [&] {
      codes = fn();
      return true;
    });
    _exit(::write(fds[1], codes.data(), sizeof codes) == sizeof codes ? 0 : 1);
  }
  ::close(fds[1]);
  std::array<int32_t, 2> codes = {1, 1};
  if (::read(fds[0], codes.data(), sizeof codes) != static_cast<ssize_t>(sizeof codes)) codes = {1, 1};
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return codes;
}

TEST_F(CommitOrder, FullDiskKeepsTheOldBytesAndTheOldContainer) {
  ASSERT_EQ(killcase::MakeBase(Path("base.dat")), 0);
  const uintmax_t baseSize = fs::file_size(Path("base.dat"));
  const killcase::Files before = killcase::BaseFiles(), after = killcase::NewFiles(0);
  // The session with room for k more clusters: files that fail to be written
  // back stay open, and a close whose directory does not fit answers -5.
  bool sawFailedClose = false;
  int k = 0;
  for (; k < 60; ++k) {
    SCOPED_TRACE("room for " + std::to_string(k) + " more clusters");
    fs::copy_file(Path("base.dat"), Path(), fs::copy_options::overwrite_existing);
    const auto codes = UnderLimitInChild(baseSize + static_cast<uintmax_t>(k) * 4112, [&] {
      const int32_t h = DFOpenDFFile(Path().c_str());
      const int32_t run = killcase::Run(h, 0);
      return std::array<int32_t, 2>{run, DFCloseDFFile(h)};
    });
    killcase::Files files;
    const int state = State(Path(), &files);
    if (codes[1] != 0) {
      // The close could not switch: the container is the old one, whole.
      EXPECT_EQ(codes[1], DF_IO_ERROR);
      EXPECT_EQ(state, 0);
      sawFailedClose = true;
      ASSERT_NO_FATAL_FAILURE(ExpectNothingLost(Path()));
      continue;
    }
    ASSERT_NE(state, -1);
    if (codes[0] == 0) {
      EXPECT_EQ(state, 1);
      break;
    }
    // Rewritten files read as old or new; a file that a create replaced and
    // whose write-back failed is the empty file the create made.
    for (const auto& [path, body] : files) {
      SCOPED_TRACE(path);
      const auto old = before.find(path);
      const bool isOld = old != before.end() && old->second == body;
      const bool created = path == "SOUND:E.WAV" || path.rfind("SOUND:N", 0) == 0;
      EXPECT_TRUE(isOld || body == after.at(path) || (created && body.empty()));
    }
  }
  EXPECT_TRUE(sawFailedClose);
  EXPECT_LT(k, 60);

  // A rewrite that does not fit fails and keeps the file open; the close then
  // writes the unchanged directory into the clusters the rewrite gave back.
  fs::copy_file(Path("base.dat"), Path(), fs::copy_options::overwrite_existing);
  const auto codes = UnderLimitInChild(baseSize + 3 * 4112, [&] {
    const int32_t h = DFOpenDFFile(Path().c_str());
    const int32_t rewrite = killcase::Rewrite(h, "SOUND:A.WAV", killcase::NewA(0));
    return std::array<int32_t, 2>{rewrite, DFCloseDFFile(h)};
  });
  EXPECT_EQ(codes[0], DF_IO_ERROR);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(State(Path()), 0);
  EXPECT_LE(fs::file_size(Path()), baseSize + 3 * 4112);
  ASSERT_NO_FATAL_FAILURE(ExpectNothingLost(Path()));
}

TEST_F(CommitOrder, PartialClusterAtTheEndIsWrittenOver) {
  ASSERT_EQ(killcase::MakeBase(Path()), 0);
  Bytes img = testutil::ReadFile(Path());
  const size_t whole = img.size();
  img.resize(whole + 1000, 0xAB);  // an append cut short
  testutil::WriteFile(Path(), img);
  ASSERT_EQ(Session(Path(), 0), 0);
  const uintmax_t size = fs::file_size(Path());
  EXPECT_GT(size, whole);
  EXPECT_EQ((size - 6236) % 4112, 0u);
  EXPECT_EQ(State(Path()), 1);
  ASSERT_NO_FATAL_FAILURE(ExpectNothingLost(Path()));
}

TEST_F(CommitOrder, UnreachedClustersJoinTheFreeList) {
  // The directory (cluster 0) names one file, cluster 1; cluster 2 is a chain
  // nothing names, cluster 3 was freed but never listed, the table lists 1 (in
  // use), 9 (past the end) and 4 twice.
  testutil::Image dir;
  dir.i32(1).sstr("V", 255).zeros(20).i32(1).sstr("F", 255).i32(1).u8(0).i32(3).i32(-1);
  const Bytes img = kimage::Concat({kimage::Header(0, static_cast<int32_t>(dir.size()), {1, 9, 4, 4}),
                                    kimage::Cluster(0, static_cast<int32_t>(dir.size()), -1, -1, dir.bytes()),
                                    kimage::Cluster(1, 3, -1, -1, {'a', 'b', 'c'}),
                                    kimage::Cluster(2, 3, -1, -1, {'x', 'y', 'z'}), kimage::Cluster(-1, 0, -1, -1),
                                    kimage::Cluster(-1, 0, -1, -1)});
  testutil::WriteFile(Path(), img);
  // A session that only reads leaves the container as it was; the next one
  // that writes finds those clusters before it takes any.
  int32_t h = DFOpenDFFile(Path().c_str());
  ASSERT_GT(h, 2);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  EXPECT_TRUE(testutil::ReadFile(Path()) == img);
  // A session that only changes the directory: the sweep listed 4, 2, 3, the
  // new directory took 4 and the old one (0) was freed behind them.
  h = DFOpenDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "W"), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  const Bytes after = testutil::ReadFile(Path());
  ASSERT_EQ(after.size(), img.size());
  EXPECT_EQ(Int(after, 16), 4);
  EXPECT_EQ(Int(after, 2232), 2);
  EXPECT_EQ(Int(after, 2236), 3);
  EXPECT_EQ(Int(after, 2240), 0);
  EXPECT_EQ(Int(after, 2244), -1);
  EXPECT_EQ(Bytes(after.begin() + 6236 + 4112, after.begin() + 6236 + 4 * 4112),
            Bytes(img.begin() + 6236 + 4112, img.begin() + 6236 + 4 * 4112));
  // The next clusters taken are those, and the file still reads.
  h = DFOpenDFFile(Path().c_str());
  const Bytes big = testutil::RandomBytes(3 * 4096 + 5, 1);
  const int32_t id = DFCreateFile(h, "V:G");
  int32_t done = 0;
  ASSERT_EQ(DFWriteFile(h, id, big.data(), static_cast<int32_t>(big.size()), &done), 0);
  ASSERT_EQ(DFSeek(h, id, 32000), 0);
  ASSERT_EQ(DFSetEndOfFile(h, id), 0);  // stored raw
  ASSERT_EQ(DFCloseFile(h, id), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  // 8 clusters for the file and one for the directory: 2, 3 and 0 reused, 6 appended.
  EXPECT_EQ(testutil::ReadFile(Path()).size(), img.size() + 6 * 4112);
  ExpectNothingLost(Path(), "V");
  h = DFOpenDFFile(Path().c_str());
  const int32_t f = DFOpenFile(h, "V:F");
  char buf[3] = {};
  ASSERT_EQ(DFReadFile(h, f, buf, 3, &done), 0);
  EXPECT_EQ(std::string(buf, 3), "abc");
  DFCloseDFFile(h);
}

namespace {

// A stream whose write of the whole header can fail: cleanly, or after the
// first page of it went down.
class THeaderFaultStream : public TMemoryStream {
 public:
  explicit THeaderFaultStream(std::vector<uint8_t> b) : TMemoryStream(std::move(b)) {}
  int64_t Write(const void* buffer, int64_t count) override {
    if (armed && Position() == 0 && count == 6236) return tornAt ? TMemoryStream::Write(buffer, tornAt) : 0;
    return TMemoryStream::Write(buffer, count);
  }
  bool armed = false;
  int64_t tornAt = 0;
};

Bytes OneFileContainer() {
  TBasicKestor k(std::make_unique<TKestorAccessor>(std::make_unique<TMemoryStream>(), true), true);
  EXPECT_EQ(k.CreateVolume("V"), 0);
  const int32_t id = k.CreateFile("V:F");
  int32_t done = 0;
  EXPECT_EQ(k.WriteFile(id, "old", 3, done), 0);
  EXPECT_EQ(k.CloseFile(id), 0);
  EXPECT_EQ(k.Close(), 0);
  return static_cast<TMemoryStream&>(*k.Accessor->Stream).Bytes();
}

// Rewrites V:F with "new" over `image` and closes with the header write failing
// as `tornAt` says; the close's answer, and the contents of V:F read from the
// image afterwards.
std::pair<int32_t, std::string> RewriteWithFailingHeader(int64_t tornAt) {
  auto s = std::make_unique<THeaderFaultStream>(OneFileContainer());
  THeaderFaultStream* raw = s.get();
  Bytes after;
  int32_t r = 0;
  {
    TBasicKestor k(std::make_unique<TKestorAccessor>(std::move(s), false), false);
    const int32_t id = k.OpenFile("V:F");
    int32_t done = 0;
    EXPECT_EQ(k.WriteFile(id, "new", 3, done), 0);
    EXPECT_EQ(k.CloseFile(id), 0);
    raw->armed = true;
    raw->tornAt = tornAt;
    r = k.Close();
    after = raw->Bytes();
  }
  TBasicKestor k(std::make_unique<TKestorAccessor>(std::make_unique<TMemoryStream>(after), false), false);
  const int32_t id = k.OpenFile("V:F");
  char buf[3] = {};
  int32_t done = 0;
  EXPECT_EQ(k.ReadFile(id, buf, 3, done), 0);
  return {r, std::string(buf, 3)};
}

}  // namespace

TEST(CommitSwitch, WriteBackAnswersFailureExactlyWhenTheHeaderDidNotSwitch) {
  EXPECT_EQ(RewriteWithFailingHeader(0), (std::pair<int32_t, std::string>{-5, "old"}));
  // The write failed after its first page, which holds the directory's place.
  EXPECT_EQ(RewriteWithFailingHeader(4096), (std::pair<int32_t, std::string>{0, "new"}));
}
