// The exported C interface, through libKestor.so itself.
#include "kestor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

using testutil::Bytes;

// The top byte is made unsigned before the shift, because as an int a value of 128 or more would
// be shifted into the sign bit.
int32_t GetInt32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The library allows one start at a time, so each test starts it and frees it again. Freeing also
// closes containers that a test left open.
class Api : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DFInitLibrary(TDFInitRec{0, 1}), 0); }
  void TearDown() override { DFFreeLibrary(); }
  std::string Path(const char* name = "Zarnok.dat") { return (dir / name).string(); }
  testutil::TempDir dir;
};

}  // namespace

// The sets must be equal, so a helper function that becomes visible by accident fails the test
// just as a missing function does.
TEST(KestorLibrary, ExportsExactlyTheDFFunctions) {
  const std::string cmd = std::string("nm -D --defined-only ") + TEST_BIN_DIR + "/libKestor.so";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    // Each width is one less than its buffer, leaving room for the closing zero.
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3) names.insert(name);
  }
  // Tells a failed nm apart from a library that exports nothing.
  ASSERT_EQ(pclose(p), 0);
  const std::set<std::string> want = {
      "DFInitLibrary",  "DFFreeLibrary",  "DFCreateDFFile", "DFOpenDFFile",      "DFCloseDFFile",   "DFCreateVolume",
      "DFDeleteVolume", "DFCreateFolder", "DFRenameFolder", "DFRemoveFolder",    "DFCreateFile",    "DFOpenFile",
      "DFCloseFile",    "DFDeleteFile",   "DFWriteFile",    "DFReadFile",        "DFGetFileSize",   "DFGetFilePosition",
      "DFSeek",         "DFSetEndOfFile", "DFFindFirst",    "DFFindNext",        "DFFindClose"};
  // A set drops repeated names, so the count catches one that was entered twice in the list above.
  EXPECT_EQ(want.size(), 23u);
  EXPECT_EQ(names, want);
}

TEST_F(Api, WriteCloseReopenRead) {
  int32_t h = DFCreateDFFile(Path().c_str());
  // Failures are negative codes, and a valid container handle is greater than 2.
  ASSERT_GT(h, 2);
  ASSERT_EQ(DFCreateVolume(h, "SOUND"), 0);
  const Bytes data = testutil::RandomBytes(100, 4);
  const int32_t id = DFCreateFile(h, "SOUND:hello.wav");
  ASSERT_EQ(id, DF_FIRST_FILE_ID);
  int32_t done = 0;
  ASSERT_EQ(DFWriteFile(h, id, data.data(), 100, &done), DF_OK);
  EXPECT_EQ(done, 100);
  ASSERT_EQ(DFCloseFile(h, id), DF_OK);
  ASSERT_EQ(DFCloseDFFile(h), DF_OK);

  // Taken after the container is closed, to be compared once the reading session is over.
  const Bytes written = testutil::ReadFile(Path());
  h = DFOpenDFFile(Path().c_str());
  ASSERT_GT(h, 2);
  TDFSearchRec rec;
  ASSERT_EQ(DFFindFirst(h, "SOUND:*.*", 0, &rec), DF_OK);
  // The file was created as "hello.wav"; the directory holds the name in upper case.
  EXPECT_STREQ(rec.Name, "HELLO.WAV");
  EXPECT_EQ(rec.Attr, DF_ATTR_ARCHIVE);
  EXPECT_EQ(DFFindNext(h, &rec), DF_NOT_FOUND);
  const int32_t rid = DFOpenFile(h, "sound:HELLO.WAV");
  EXPECT_EQ(DFGetFileSize(h, rid), 100);
  Bytes back(100);
  ASSERT_EQ(DFSeek(h, rid, 95), DF_OK);
  // Position 95 plus 10 bytes passes the end at 100, so the read fails as a whole and reports 0
  // bytes.
  EXPECT_EQ(DFReadFile(h, rid, back.data(), 10, &done), DF_IO_ERROR);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(DFSeek(h, rid, 0), DF_OK);
  ASSERT_EQ(DFReadFile(h, rid, back.data(), 100, &done), DF_OK);
  EXPECT_EQ(back, data);
  EXPECT_EQ(DFCloseFile(h, rid), DF_OK);
  EXPECT_EQ(DFCloseDFFile(h), DF_OK);
  // A session that only read wrote nothing.
  EXPECT_EQ(testutil::ReadFile(Path()), written);
  // Creating over the unopened file gives an empty container.
  h = DFCreateDFFile(Path().c_str());
  ASSERT_GT(h, 2);
  EXPECT_EQ(DFCreateVolume(h, "SOUND"), DF_OK);
  EXPECT_EQ(DFCloseDFFile(h), DF_OK);
  EXPECT_EQ(testutil::ReadFile(Path()).size(), 10348u);
}

TEST_F(Api, WriteWithoutBufferCountsAsChange) {
  // Size of the only file record in the directory (in the cluster the header names).
  auto storedSize = [&] {
    const Bytes img = testutil::ReadFile(Path());
    return GetInt32(img, 6236 + static_cast<size_t>(GetInt32(img, 16)) * 4112 + 16 + 4 + 276 + 4 + 256 + 4 + 1);
  };
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  ASSERT_EQ(DFCloseFile(h, DFCreateFile(h, "V:F")), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  EXPECT_EQ(storedSize(), -1);  // never written back

  h = DFOpenDFFile(Path().c_str());
  const int32_t id = DFOpenFile(h, "V:F");
  int32_t done = 7;
  EXPECT_EQ(DFWriteFile(h, id, nullptr, 1, &done), DF_BAD_BUFFER);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(DFCloseFile(h, id), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  EXPECT_EQ(storedSize(), 0);
}

// Without a started library, the calls that create, open or close a container give -12, while most
// others find no container behind the handle and give -6. DFFindClose is the exception and gives
// 0.
TEST_F(Api, ResultCodesWithoutTheLibrary) {
  const int32_t h = DFCreateDFFile(Path().c_str());
  // The fixture has already started the library, and a second start is refused.
  ASSERT_EQ(DFInitLibrary(TDFInitRec{0, 1}), -11);
  ASSERT_EQ(DFFreeLibrary(), 0);
  EXPECT_EQ(DFFreeLibrary(), -12);
  TDFSearchRec rec;
  // A known pattern in every byte lets the test see later that DFFindClose left the record alone.
  std::memset(&rec, 0x55, sizeof rec);
  int32_t done = 9;
  uint8_t buf[4];
  EXPECT_EQ(DFCreateDFFile(Path("b.dat").c_str()), -12);
  EXPECT_EQ(DFOpenDFFile(Path().c_str()), -12);
  EXPECT_EQ(DFCloseDFFile(h), -12);
  EXPECT_EQ(DFCreateVolume(h, "V"), -6);
  EXPECT_EQ(DFDeleteVolume(h, "V"), -6);
  EXPECT_EQ(DFCreateFolder(h, "V"), -6);
  EXPECT_EQ(DFRenameFolder(h, "V", "W"), -6);
  EXPECT_EQ(DFRemoveFolder(h, "V"), -6);
  EXPECT_EQ(DFCreateFile(h, "V:F"), -6);
  EXPECT_EQ(DFOpenFile(h, "V:F"), -6);
  EXPECT_EQ(DFCloseFile(h, 32000), -6);
  EXPECT_EQ(DFDeleteFile(h, "V:F"), -6);
  EXPECT_EQ(DFWriteFile(h, 32000, buf, 1, &done), -6);
  // The byte count is cleared even when the call fails, so a caller does not read an old value.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DFReadFile(h, 32000, buf, 1, &done), -6);
  EXPECT_EQ(DFGetFileSize(h, 32000), -6);
  EXPECT_EQ(DFGetFilePosition(h, 32000), -6);
  EXPECT_EQ(DFSeek(h, 32000, 0), -6);
  EXPECT_EQ(DFSetEndOfFile(h, 32000), -6);
  EXPECT_EQ(DFFindFirst(h, "V:", 0, &rec), -6);
  EXPECT_EQ(DFFindNext(h, &rec), -6);
  EXPECT_EQ(DFFindClose(h, &rec), 0);
  EXPECT_EQ(rec.Index, 0x55555555);
  // Again after a new start; the container was written and closed by the free.
  ASSERT_EQ(DFInitLibrary(TDFInitRec{0, 1}), 0);
  EXPECT_GT(DFOpenDFFile(Path().c_str()), 2);
}

TEST_F(Api, ArgumentEdges) {
  const int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  EXPECT_EQ(DFCreateVolume(h, "A:B"), -7);
  EXPECT_EQ(DFCreateVolume(h, nullptr), -7);
  EXPECT_EQ(DFCreateFile(h, nullptr), -9);
  EXPECT_EQ(DFDeleteFile(h, "V:F"), -1);
  EXPECT_EQ(DFDeleteFile(0, "V:F"), -6);
  EXPECT_EQ(DFDeleteVolume(h, "V"), -1);
  ASSERT_EQ(DFCreateFile(h, "V:first"), 32000);
  const std::string longPath = "V:" + std::string(254, 'N');
  EXPECT_EQ(DFCreateFile(h, longPath.c_str()), -9);
  const int32_t id = DFCreateFile(h, longPath.substr(0, 255).c_str());
  ASSERT_GE(id, 32000);
  EXPECT_EQ(DFWriteFile(h, id, "12345", 5, nullptr), 0);
  EXPECT_EQ(DFWriteFile(h, id, nullptr, 1, nullptr), -4);
  EXPECT_EQ(DFWriteFile(h, id, "1", -1, nullptr), -4);
  EXPECT_EQ(DFSeek(h, id, -1), -5);
  EXPECT_EQ(DFGetFilePosition(h, id), 5);
  ASSERT_EQ(DFSeek(h, id, 2), 0);
  ASSERT_EQ(DFSetEndOfFile(h, id), 0);
  EXPECT_EQ(DFGetFileSize(h, id), 2);
  ASSERT_EQ(DFSeek(h, id, 8), 0);
  ASSERT_EQ(DFSetEndOfFile(h, id), 0);
  EXPECT_EQ(DFGetFileSize(h, id), 8);
  uint8_t buf[8];
  int32_t done = 0;
  ASSERT_EQ(DFSeek(h, id, 0), 0);
  ASSERT_EQ(DFReadFile(h, id, buf, 8, &done), 0);
  EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{'1', '2', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DFFindFirst(h, "V:", 0, nullptr), -4);
  EXPECT_EQ(DFFindNext(h, nullptr), -4);
  EXPECT_EQ(DFFindClose(h, nullptr), -4);
  // An unknown handle is answered first, whatever the record.
  EXPECT_EQ(DFFindFirst(h + 1000, "V:", 0, nullptr), -6);
  EXPECT_EQ(DFFindNext(h + 1000, nullptr), -6);
  EXPECT_EQ(DFFindClose(h + 1000, nullptr), 0);
  // An identifier of another container is unknown here.
  const int32_t h2 = DFCreateDFFile(Path("other.dat").c_str());
  ASSERT_EQ(DFCreateVolume(h2, "W"), 0);
  const int32_t id2 = DFCreateFile(h2, "W:G");
  ASSERT_EQ(id2, 32000);
  EXPECT_EQ(id, 32001);
  EXPECT_EQ(DFCloseFile(h2, id), -6);
  EXPECT_EQ(DFCreateDFFile(nullptr), -5);
  EXPECT_EQ(DFOpenDFFile(nullptr), -10);
  EXPECT_EQ(DFOpenDFFile(Path("missing.dat").c_str()), -10);
}
