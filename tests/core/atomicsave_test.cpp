/*
 * Drives SaveFileAtomically on real files in throwaway folders and judges it by what is left on
 * disk: the target's bytes, its mode and the number of directory entries. A save hands its writer
 * lambda a TStream, and the lambda's answer decides whether the new bytes may replace the target.
 * The later tests fork a child so that a save can die or stall inside its writer while its
 * temporary exists, and pipes fix the order in which two processes act.
 */
#include "atomicsave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testutil.h"

TEST(AtomicSave, WritesAndReplaces) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("old", 3); return true; }));
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("newer", 5); return true; }));
  EXPECT_EQ(testutil::ReadFile(target), (testutil::Bytes{'n', 'e', 'w', 'e', 'r'}));
  // A count of one means the target stands alone, so neither save left a temporary behind.
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);
}

TEST(AtomicSave, AFailingWriterLeavesTheOldBytesAndNoTemporaryFile) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  testutil::WriteFile(target, std::string_view("precious"));
  const auto before = testutil::ReadFile(target);

  // Fails half-way by answer, by exception, and by a stream error.
  EXPECT_FALSE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("half", 4); return false; }));
  // The exception has to end inside SaveFileAtomically and come back as false. The return after
  // the throw is not reached; it makes the lambda's deduced result type bool.
  EXPECT_FALSE(SaveFileAtomically(target, [](TStream& s) {
    s.WriteBuffer("half", 4);
    throw std::runtime_error("boom");
    return true;
  }));
  EXPECT_FALSE(SaveFileAtomically(target, [](TStream& s) {
    s.WriteBuffer("half", 4);
    WriteInt32(s, 1);
    throw EStreamError("Stream write error");
    return true;
  }));
  EXPECT_EQ(testutil::ReadFile(target), before);
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);
}

TEST(AtomicSave, AMissingFolderFails) {
  testutil::TempDir dir;
  // The writer itself succeeds here, so the false answer can come only from the folder "no" being
  // absent.
  EXPECT_FALSE(SaveFileAtomically(dir / "no" / "such.tdd", [](TStream&) { return true; }));
}

TEST(AtomicSave, KeepsTheOldFilesMode) {
  testutil::TempDir dir;
  auto target = dir / "a.prf";
  testutil::WriteFile(target, std::string_view("x"));
  ::chmod(target.c_str(), 0600);
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("y", 1); return true; }));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {

// Runs one save in a child that dies inside its writer, as a killed save does.
void KilledSave(const std::filesystem::path& target) {
  pid_t pid = ::fork();
  if (pid == 0) {
    SaveFileAtomically(target, [](TStream& s) {
      // _exit ends the child without unwinding the stack, so no destructor or handler of the save
      // gets to remove the temporary.
      s.WriteBuffer("partial", 7);
      ::_exit(0);
      return true;
    });
    ::_exit(1);
  }
  // Waiting reaps the child and keeps the saves strictly one after another, so a later save meets
  // the leftovers of a dead process.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

TEST(AtomicSave, KilledSavesLeaveAtMostOneTemporary) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  testutil::WriteFile(target, std::string_view("precious"));
  // Two decoys that cleaning must spare: one carries another target's name, the other ends in
  // seven characters where the first has six.
  testutil::WriteFile(dir / ".other.tdd.ABCDEF", std::string_view("another file's"));
  testutil::WriteFile(dir / ".dict.tdd.LONGER1", std::string_view("not a temporary"));
  for (int i = 0; i < 300; ++i) KilledSave(target);
  EXPECT_EQ(testutil::FileCount(dir.path()), 4u);  // the target, the two others and one stray
  EXPECT_EQ(testutil::ReadFile(target), (testutil::Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("new", 3); return true; }));
  // A completed save clears the stray too: four entries become three, the target and the two
  // decoys.
  EXPECT_EQ(testutil::FileCount(dir.path()), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir / ".other.tdd.ABCDEF"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".dict.tdd.LONGER1"));
}

TEST(AtomicSave, ALiveSaveKeepsItsTemporaryWhileAnotherSaves) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = SaveFileAtomically(target, [&](TStream& s) {
      s.WriteBuffer("slow", 4);
      char c = 1;
      // Reports that the writer is running, then blocks until the parent's own save is over.
      if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) return false;
      return true;
    });
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  // Runs while the child is held inside its writer, so a cleanup that took the child's temporary
  // for a stray would make the child's save fail.
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("fast", 4); return true; }));
  ASSERT_EQ(::write(toChild[1], &c, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child finishes last, so its bytes replace "fast".
  EXPECT_EQ(testutil::ReadFile(target), (testutil::Bytes{'s', 'l', 'o', 'w'}));
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}
