/*
 * Checks where the program folder is, the life of the temporary folder that belongs to a process,
 * and the recursive delete with the cases it must refuse. The tests work on real files in scratch
 * folders, and many leave a file or folder outside the deleted tree that must survive. What
 * depends on process exit or on the user's rights can run in a forked child, which sends one text
 * back through a pipe. Changed environment variables are put back by a guard, so later tests see
 * the old values.
 */
#include "folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testutil.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type but keeps the setuid, setgid and sticky bits, so a comparison with 0700 also fails when one
// of those is set.
mode_t ModeOf(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one are kept apart: the destructor has to unset the first and
    // set the second to "". The value is copied because a later setenv may invalidate the pointer
    // from getenv.
    had_ = v != nullptr;
    if (had_) old_ = v;
  }
  ~EnvGuard() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, at a moment nobody expects.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Runs `body` in a forked child and answers the line it wrote to the pipe.
template <class F>
std::string InChild(F body, int* status) {
  // The parent closes its write end before it reads. With that end open it would never see the end
  // of the data and would wait forever.
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string line = body();
    (void)!::write(fds[1], line.data(), line.size());
    ::close(fds[1]);
    std::exit(0);  // a normal exit: the exit hooks run
  }
  ::close(fds[1]);
  // Reads up to the end of the data before waiting for the child. In the other order, a child that
  // writes more than the pipe can hold would block, and both would hang.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, status, 0);
  return out;
}

TEST(ProgramFolder, IsTheExecutablesFolderWithOneSlash) {
  const std::string& f = ProgramFolder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), '/');
  // The length check keeps substr in range if the folder were the single character "/".
  EXPECT_NE(f.substr(f.size() >= 2 ? f.size() - 2 : 0), "//");
  EXPECT_TRUE(fs::path(f).is_absolute());
  // Compares the folders themselves, not their spelling, so a link in one of the two paths does
  // not matter.
  EXPECT_TRUE(fs::equivalent(f, TEST_BIN_DIR)) << f;
  // The same address means that repeated calls hand out one string, so a kept reference stays
  // usable.
  EXPECT_EQ(&ProgramFolder(), &f);
}

TEST(TempFolder, PrivateFolderPerProcessRemovedAtExit) {
  ASSERT_TRUE(InitTempFolder());
  const std::string mine = TempFolder();
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(mine.back(), '/');
  EXPECT_NE(mine.substr(mine.size() - 2), "//");
  EXPECT_TRUE(fs::is_directory(mine));
  EXPECT_EQ(ModeOf(mine), 0700u);
  EXPECT_EQ(TempFolder(), mine);  // stable within the process
  // A second call succeeds but must neither replace the folder nor change its name.
  EXPECT_TRUE(InitTempFolder());
  EXPECT_EQ(TempFolder(), mine);

  // A child process gets its own folder, and its exit removes that one only.
  int status = 0;
  // The fork happens after the parent has its folder, so the child starts with the parent's name
  // in memory. It has to notice that it is another process and make its own. The file inside shows
  // that the removal at exit copes with a folder that is not empty.
  std::string childs = InChild(
      [] {
        std::string p = TempFolder();
        testutil::WriteFile(fs::path(p) / "sample.rtf", "x");
        return p;
      },
      &status);
  // The removal depends on a normal exit, so a child that crashed must not count.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_FALSE(childs.empty());
  EXPECT_NE(childs, mine);
  EXPECT_FALSE(fs::exists(childs));
  EXPECT_TRUE(fs::is_directory(mine));

  // A child that never asked for a folder leaves its parent's alone at exit.
  InChild([] { return std::string("done"); }, &status);
  // Here the child has inherited the parent's folder name without making one of its own, which
  // must not lead to a removal.
  EXPECT_TRUE(fs::is_directory(mine));
}

TEST(TempFolder, RemovalAndTmpdirWithTrailingSlash) {
  testutil::TempDir base;
  EnvGuard guard("TMPDIR");
  ::setenv("TMPDIR", (base.path().string() + "/").c_str(), 1);

  // The place of this folder is not checked, because an earlier test in the same process may have
  // made it before TMPDIR was changed. After its removal, the next call makes a new one under the
  // new TMPDIR.
  std::string old = TempFolder();
  testutil::WriteFile(fs::path(old) / "sample.rtf", "x");
  RemoveTempFolder();
  EXPECT_FALSE(fs::exists(old));

  std::string fresh = TempFolder();
  ASSERT_FALSE(fresh.empty());
  // The name ends in a slash, so the first parent_path only strips that and the second gives the
  // folder above.
  EXPECT_EQ(fs::path(fresh).parent_path().parent_path(), base.path());
  EXPECT_EQ(fresh.find("//"), std::string::npos) << fresh;
  EXPECT_EQ(ModeOf(fresh), 0700u);
  RemoveTempFolder();

  // An unusable TMPDIR falls back to /tmp.
  ::setenv("TMPDIR", (base.path() / "missing").c_str(), 1);
  std::string fallback = TempFolder();
  EXPECT_EQ(fallback.rfind("/tmp/", 0), 0u) << fallback;
  RemoveTempFolder();
}

TEST(DeleteFolderTree, NestedTreeWithReadOnlyAndHiddenFiles) {
  testutil::TempDir dir;
  // The same tree is built and deleted twice, once named without and once with a trailing slash.
  for (const char* slash : {"", "/"}) {
    const fs::path root = dir / "tree";
    fs::create_directories(root / "a" / "b" / "empty");
    testutil::WriteFile(root / ".hidden", "h");
    testutil::WriteFile(root / "a" / "ro.txt", "r");
    // Removing a file needs write permission on its folder, not on the file, so this must not stop
    // the delete.
    fs::permissions(root / "a" / "ro.txt", fs::perms::owner_read);
    testutil::WriteFile(root / "a" / "b" / "c.wav", "c");
    fs::create_symlink("missing-target", root / "dangling");
    EXPECT_TRUE(DeleteFolderTree(root.string() + slash)) << slash;
    // symlink_status does not follow links, so a link left under this name would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root))) << slash;
  }
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

TEST(DeleteFolderTree, LinksAreRemovedNotFollowed) {
  testutil::TempDir dir;
  const fs::path outside = dir / "outside";
  fs::create_directories(outside / "inner");
  testutil::WriteFile(outside / "sentinel", "keep");
  testutil::WriteFile(outside / "inner" / "sentinel2", "keep");

  const fs::path root = dir / "tree";
  fs::create_directories(root / "sub");
  // One link leads to a folder from inside a subfolder, the other to a file from the top level.
  // Both targets lie outside the tree, with files that must survive.
  fs::create_directory_symlink(outside, root / "sub" / "to-outside");
  fs::create_symlink(outside / "sentinel", root / "to-file");
  EXPECT_TRUE(DeleteFolderTree(root));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(testutil::ReadFile(outside / "sentinel").size(), 4u);
  EXPECT_TRUE(fs::exists(outside / "inner" / "sentinel2"));

  // A link given as the folder is removed as a link.
  fs::create_directory_symlink(outside, dir / "link");
  EXPECT_TRUE(DeleteFolderTree(dir / "link"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
  EXPECT_TRUE(fs::exists(outside / "sentinel"));
  // Named directly, the same folder does go. It survived before because the links were not
  // followed, not because it could not be deleted.
  EXPECT_TRUE(DeleteFolderTree((dir / "outside").string() + "/"));
  EXPECT_FALSE(fs::exists(outside));
}

TEST(DeleteFolderTree, LongPathsAndPrefixNamedSibling) {
  testutil::TempDir dir;
  const fs::path parent = dir / std::string(200, 'd');
  const fs::path target = parent / std::string(100, 't');
  // Its name begins with the whole name of the target, so a delete that matched paths by their
  // beginning would take it too.
  const fs::path sibling = parent / (std::string(100, 't') + "-sibling");
  fs::create_directories(target / std::string(50, 'x'));
  testutil::WriteFile(target / std::string(50, 'x') / "f", "1");
  fs::create_directories(sibling);
  testutil::WriteFile(sibling / "sentinel", "keep");
  // Makes sure the path really passes 255 characters; a long scratch path is not needed for that,
  // as the two names alone give more than 300.
  ASSERT_GT(target.string().size(), 255u);
  EXPECT_TRUE(DeleteFolderTree(target));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(sibling / "sentinel"));
}

TEST(DeleteFolderTree, TreeDeeperThanAPathCanName) {
  testutil::TempDir dir;
  const fs::path root = dir / "deep";
  fs::create_directory(root);
  // 30 levels of 200-byte names: beyond PATH_MAX, built and checked relative to open folders.
  const std::string name(200, 'n');
  // The names add up to 30 × 200 = 6000 bytes, so no system call can take the full path. Each
  // level is created and opened relative to the one above, and a delete has to descend in a
  // similar way.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  int f = ::openat(fd, "leaf", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(f, 0);
  ::close(f);
  ::close(fd);
  EXPECT_TRUE(DeleteFolderTree(root));
  EXPECT_FALSE(fs::exists(root));
}

TEST(DeleteFolderTree, FailuresAnswerFalse) {
  testutil::TempDir dir;
  EXPECT_FALSE(DeleteFolderTree(""));
  EXPECT_FALSE(DeleteFolderTree(dir / "missing"));
  EXPECT_FALSE(DeleteFolderTree((dir / "missing").string() + "/"));
  testutil::WriteFile(dir / "file", "f");
  EXPECT_FALSE(DeleteFolderTree(dir / "file"));
  // A plain file is not a folder: the call must refuse it and leave it in place.
  EXPECT_TRUE(fs::exists(dir / "file"));

}

// Root removes entries of read-only folders, so the check runs as "nobody" in a
// child process when the tests run as root.
TEST(DeleteFolderTree, EntryThatCannotBeRemovedStopsWithFalse) {
  testutil::TempDir dir;
  auto body = [&dir]() -> std::string {
    const fs::path root = dir / "t";
    fs::create_directories(root / "locked");
    testutil::WriteFile(root / "locked" / "f", "f");
    // Read and execute let the folder be listed and entered; without write permission its entries
    // cannot be removed.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::string result = DeleteFolderTree(root) ? "deleted" : "refused";
    if (!fs::exists(root / "locked" / "f")) result += ", file gone";
    // Gives the permissions back, so the scratch folder can be cleaned up afterwards.
    fs::permissions(root / "locked", fs::perms::owner_all);
    return result;
  };
  std::string result;
  if (::geteuid() != 0) {
    result = body();
  } else {
    // The child builds its tree here after giving up root, so the scratch folder must belong to
    // the user it changes to.
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    int status = 0;
    result = InChild(
        [&]() -> std::string {
          // The group has to change first, because after setuid the process no longer has the
          // right to change it.
          if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "no setuid";
          return body();
        },
        &status);
  }
  EXPECT_EQ(result, "refused");
}

TEST(DeleteFolderTree, RefusesRootAndHome) {
  testutil::TempDir dir;
  const fs::path home = dir / "home" / "user";
  fs::create_directories(home / "docs");
  fs::create_directories(dir / "home" / "other");
  fs::create_directory_symlink(home, dir / "home-link");

  // Protected are the root, the home folder and folders that contain it, however they are written:
  // "/tmp/.." is the root, and "user/../user" is home. Folders inside home or next to it are not.
  // "us" is only the beginning of the text "user", so comparing paths as plain text would wrongly
  // protect it.
  struct Case {
    fs::path folder;
    bool expected;
  } cases[] = {
      {"/", true},
      {"//", true},
      {"/tmp/..", true},
      {"/./", true},
      {home, true},
      {home.string() + "/", true},
      {home / ".." / "user", true},
      {dir / "home-link", true},   // the link resolves to the home folder
      {dir / "home", true},        // holds the home folder
      {dir.path(), true},
      {home / "docs", false},
      {dir / "home" / "other", false},
      {dir / "home" / "us", false},
      {dir / "missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProtectedFolder(c.folder, home), c.expected) << c.folder;
  EXPECT_TRUE(IsProtectedFolder("/", ""));
  // With an empty home name there is no home to protect, so only the root check is left.
  EXPECT_FALSE(IsProtectedFolder(home, ""));

  // The real check reads $HOME: pointed at a scratch folder, that folder is refused untouched.
  {
    // The inner block ends the guard early, so the last check runs with the real HOME again.
    EnvGuard guard("HOME");
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_TRUE(IsProtectedFolder(home));
    EXPECT_FALSE(DeleteFolderTree(home));
    EXPECT_FALSE(DeleteFolderTree(dir / "home"));
    EXPECT_FALSE(DeleteFolderTree(dir / "home-link"));
    EXPECT_TRUE(fs::is_directory(home / "docs"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "home-link")));
    // Protection covers the home folder itself, not what lies inside it.
    EXPECT_TRUE(DeleteFolderTree(home / "docs"));
  }
  EXPECT_TRUE(IsProtectedFolder("/"));
}

}  // namespace
