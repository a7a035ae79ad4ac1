/*
 * Checks that a save through a writer callback either replaces the target completely or leaves it
 * untouched. The callback fills a stream and reports success by its answer; a false answer or an
 * exception abandons the save. Counting the files in the folder afterwards shows whether a
 * temporary one was left behind.
 */
#include "atomicsave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testutil.h"

TEST(AtomicSave, WritesAndReplaces) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("old", 3); return true; }));
  ASSERT_TRUE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("newer", 5); return true; }));
  EXPECT_EQ(testutil::ReadFile(target), (testutil::Bytes{'n', 'e', 'w', 'e', 'r'}));
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);
}

TEST(AtomicSave, AFailingWriterLeavesTheOldBytesAndNoTemporaryFile) {
  testutil::TempDir dir;
  auto target = dir / "dict.tdd";
  testutil::WriteFile(target, std::string_view("precious"));
  const auto before = testutil::ReadFile(target);

  // Fails half-way by answer, by exception, and by a stream error.
  EXPECT_FALSE(SaveFileAtomically(target, [](TStream& s) { s.WriteBuffer("half", 4); return false; }));
  EXPECT_FALSE(SaveFileAtomically(target, [](TStream& s) {
    s.WriteBuffer("half", 4);
    throw std::runtime_error("boom");
    // Never reached, but it gives the lambda its bool return type; without it the type would be
    // deduced as void.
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
  // The writer reports success, so the failure can only come from the folder.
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
  // The replacement must take over the 0600 set above; the mask drops the file-type bits that
  // st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
