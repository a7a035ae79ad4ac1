// Container operations through the exported functions (linked statically here).
#include "kestorstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "cp1251.h"
#include "kestor.h"
#include "kestorimage.h"
#include "testutil.h"

namespace {

using kimage::At;
using kimage::Bytes;
using kimage::Int;

// Drives the exported container calls against a file in a temporary directory, with the library
// initialised afresh for each test. Write, Read and List wrap whole create/write/close,
// open/read/close and find cycles, so a test body mostly holds the session around them. They close
// files but leave the container open. Tests that look at the disk therefore first close the
// container with DFCloseDFFile, or rely on the directory not having been written yet.
class Container : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DFInitLibrary(TDFInitRec{0, 1}), 0); }
  // Runs even when SetUp failed, hence the check. Several tests return with a container still open
  // and leave its end to DFFreeLibrary.
  void TearDown() override {
    if (IsInitialised()) DFFreeLibrary();
  }
  std::string Path(const char* name = "Zarnok.dat") { return (dir / name).string(); }

  // Creates the file, or empties an existing one, and closes it again. The returned id is
  // therefore already closed.
  int32_t Write(int32_t h, const char* path, const Bytes& data) {
    const int32_t id = DFCreateFile(h, path);
    EXPECT_GE(id, 32000);
    int32_t done = 0;
    EXPECT_EQ(DFWriteFile(h, id, data.data(), static_cast<int32_t>(data.size()), &done), 0);
    EXPECT_EQ(DFCloseFile(h, id), 0);
    return id;
  }
  // Answers an empty result for a file that does not open as well as for an empty one. A test that
  // must tell them apart also needs List.
  Bytes Read(int32_t h, const char* path) {
    const int32_t id = DFOpenFile(h, path);
    if (id < 0) return {};
    // One byte more than the file, so that data() points at real storage even for an empty file;
    // pop_back drops it after the read.
    Bytes b(static_cast<size_t>(DFGetFileSize(h, id)) + 1);
    int32_t done = 0;
    EXPECT_EQ(DFReadFile(h, id, b.data(), static_cast<int32_t>(b.size()) - 1, &done), 0);
    b.pop_back();
    EXPECT_EQ(DFCloseFile(h, id), 0);
    return b;
  }
  std::vector<std::string> List(int32_t h, const char* mask) {
    std::vector<std::string> names;
    TDFSearchRec rec;
    // A failed DFFindFirst ends the loop before it starts, so a missing or empty volume gives an
    // empty list.
    for (int32_t r = DFFindFirst(h, mask, 0, &rec); r == 0; r = DFFindNext(h, &rec)) names.push_back(rec.Name);
    DFFindClose(h, &rec);
    return names;
  }

  testutil::TempDir dir;
};

// A literal converts through string_view up to its first zero byte, so the terminator is not part
// of the data.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST_F(Container, GoldenImageOfOneCompressedFile) {
  const int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_GT(h, 2);
  // A new container is the header and one cluster: 6236 + 4112 = 10348.
  EXPECT_EQ(std::filesystem::file_size(Path()), 10348u);
  ASSERT_EQ(DFCreateVolume(h, "SOUND"), 0);
  Write(h, "sound:abc.wav", B("abc"));
  ASSERT_EQ(DFCloseDFFile(h), 0);

  // The directory: 4 bytes of volume count, 276 for the volume (256 of name, 20 of zeros), 4 of
  // file count and 269 for the file, together 553. The file entry names cluster 1, as cluster 0
  // holds the directory, then the 3 bytes of "abc" and the 12 bytes stored for them. Names are
  // expected in upper case although they were created in lower case.
  testutil::Image dir;
  dir.i32(1).sstr("SOUND", 255).zeros(20).i32(1);
  dir.sstr("ABC.WAV", 255).i32(1).u8(1).i32(3).i32(12);
  ASSERT_EQ(dir.size(), 553u);
  const Bytes stream = {0x03, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA, 0x1F, 0xA2, 0xFA, 0x30};
  const Bytes want = kimage::Concat({kimage::Header(0, 553), kimage::Cluster(0, 553, -1, -1, dir.bytes()),
                                     kimage::Cluster(1, 12, -1, -1, stream)});
  const Bytes got = testutil::ReadFile(Path());
  EXPECT_EQ(got.size(), 14460u);
  EXPECT_EQ(got, want);
}

TEST_F(Container, ReopenedContainerListsAndReads) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "Sound"), 0);
  ASSERT_EQ(DFCreateVolume(h, "PICTURE"), 0);
  // Random bytes do not shrink, so this file spans ten clusters (40000 / 4096, rounded up) and the
  // read has to follow a chain.
  const Bytes big = testutil::RandomBytes(40000, 3);
  Write(h, "sound:b.wav", big);
  Write(h, "SOUND:a.wav", B("alpha"));
  Write(h, "sound:" "\xb8\xe6", B("yozh"));  // cp1251 "ёж"
  ASSERT_EQ(DFCloseDFFile(h), 0);

  h = DFOpenDFFile(Path().c_str());
  ASSERT_GT(h, 2);
  // The order is by name, not by creation: B was written before A. The third name has no extension
  // and is still found, so the mask does not filter. It also shows that the Cyrillic letters were
  // put in upper case.
  EXPECT_EQ(List(h, "SOUND:*.WAV"), (std::vector<std::string>{"A.WAV", "B.WAV", "\xa8\xc6"}));
  EXPECT_EQ(List(h, "Sound:"), List(h, "SOUND:*.WAV"));
  EXPECT_EQ(Read(h, "sound:b.wav"), big);
  // Spaces around both the volume and the file part are dropped when a file is opened.
  EXPECT_EQ(Read(h, " sound : A.WAV "), B("alpha"));
  EXPECT_EQ(Read(h, cp1251::FromUtf8("SOUND:ЁЖ").c_str()), B("yozh"));
  EXPECT_EQ(DFCreateVolume(h, "sound"), -7);
  EXPECT_EQ(DFCloseDFFile(h), 0);
}

TEST_F(Container, PathAndSearchResults) {
  const int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "SOUND"), 0);
  ASSERT_EQ(DFCreateVolume(h, "EMPTY"), 0);
  Write(h, "SOUND:X", B("x"));
  struct Case {
    const char* path;
    int32_t result;
  } opens[] = {{"SOUNDX", -9}, {":X", -9}, {"", -9}, {"MUSIC:X", -9}, {"SOUND:Y", -10}, {"SOUND:X", 32001}};
  for (const Case& c : opens) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DFOpenFile(h, c.path), c.result);
  }
  // Refused because X is still open from the table above; creating over a closed file empties it
  // instead.
  EXPECT_EQ(DFCreateFile(h, "SOUND:x"), -8);
  EXPECT_EQ(DFCreateFile(h, "NOWHERE:x"), -9);
  TDFSearchRec rec;
  // The filler makes sure that the -1 and the empty name below were written by the failed search
  // and were not there by chance.
  std::memset(&rec, 0x55, sizeof rec);
  EXPECT_EQ(DFFindFirst(h, "EMPTY:*.*", 7, &rec), -10);
  EXPECT_EQ(rec.Index, -1);
  EXPECT_EQ(rec.Name[0], 0);
  EXPECT_EQ(DFFindFirst(h, "none:*", 7, &rec), -9);
  EXPECT_EQ(DFFindFirst(h, "SOUND", 7, &rec), -9);
  EXPECT_EQ(DFFindFirst(h, " SOUND:", 7, &rec), -9);  // the volume part is not trimmed
  ASSERT_EQ(DFFindFirst(h, "sound:*.wav", 7, &rec), 0);
  EXPECT_EQ(rec.Attr, 32);
  EXPECT_STREQ(rec.Name, "X");
  EXPECT_EQ(rec.FindAttr, 7);
  // The volume keeps the caller's spelling, while the name comes back as the directory stores it.
  EXPECT_STREQ(rec.Volume, "sound");
  EXPECT_EQ(rec.Index, 0);
  // A search that has run out must leave the whole record alone, so every byte is compared. Only
  // DFFindClose resets Index, after which DFFindNext answers -9 instead of -10.
  const TDFSearchRec last = rec;
  EXPECT_EQ(DFFindNext(h, &rec), -10);
  EXPECT_EQ(DFFindNext(h, &rec), -10);
  EXPECT_EQ(std::memcmp(&rec, &last, sizeof rec), 0);
  EXPECT_EQ(DFFindClose(h, &rec), 0);
  EXPECT_EQ(rec.Index, -1);
  EXPECT_EQ(DFFindNext(h, &rec), -9);
  EXPECT_EQ(DFCloseFile(h, 32001), 0);
}

TEST_F(Container, CountedOpensOfContainersAndFiles) {
  const int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  EXPECT_EQ(DFCreateDFFile(Path().c_str()), -8);
  // A second open of the same container, here with spaces around the path, gives the same handle
  // and raises its count, so two closes are needed below.
  EXPECT_EQ(DFOpenDFFile(("  " + Path() + " ").c_str()), h);
  const int32_t id = DFCreateFile(h, "V:F");
  EXPECT_EQ(DFOpenFile(h, "v:f"), id);
  int32_t done = 0;
  ASSERT_EQ(DFWriteFile(h, id, "abcdef", 6, &done), 0);
  ASSERT_EQ(DFCloseFile(h, id), 0);
  // Still open once: nothing reached the disk yet.
  EXPECT_EQ(std::filesystem::file_size(Path()), 10348u);
  ASSERT_EQ(DFCloseFile(h, id), 0);
  EXPECT_EQ(DFCloseFile(h, id), -6);
  EXPECT_EQ(std::filesystem::file_size(Path()), 14460u);
  // The directory reaches the disk only at the container's last close; until
  // then the new container's header names none.
  EXPECT_EQ(DFCloseDFFile(h), 0);
  // Offset 20 is DirLength. The first close only lowers the count, so it is still 0; after the
  // second it must exceed the 4 bytes of a bare volume count.
  EXPECT_EQ(Int(testutil::ReadFile(Path()), 20), 0);
  EXPECT_EQ(DFCloseDFFile(h), 0);
  EXPECT_GT(Int(testutil::ReadFile(Path()), 20), 4);
  EXPECT_EQ(DFCloseDFFile(h), -6);
}

TEST_F(Container, FilesStillOpenAtTheLastCloseAreDropped) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  Write(h, "V:KEEP", B("kept"));
  const int32_t id = DFOpenFile(h, "V:KEEP");
  int32_t done = 0;
  // Has the same length as "kept", so only the content can show which version survived.
  ASSERT_EQ(DFWriteFile(h, id, "lost", 4, &done), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  h = DFOpenDFFile(Path().c_str());
  EXPECT_EQ(Read(h, "V:KEEP"), B("kept"));
}

TEST_F(Container, ReplacingAFileFreesItsClusters) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  Write(h, "V:F", testutil::RandomBytes(40000, 1));
  const int32_t id = DFCreateFile(h, "V:F");
  EXPECT_EQ(DFGetFileSize(h, id), 0);
  ASSERT_EQ(DFCloseFile(h, id), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  const Bytes img = testutil::ReadFile(Path());
  std::vector<int32_t> table;
  // The free table starts at 2232, its 1001 entries filling the header up to 6236. The first
  // negative entry ends it.
  for (int i = 0; Int(img, 2232 + 4 * i) >= 0; ++i) table.push_back(Int(img, 2232 + 4 * i));
  EXPECT_EQ(table.size(), 10u);  // 40000 bytes raw: ten clusters
  h = DFOpenDFFile(Path().c_str());
  EXPECT_EQ(List(h, "V:"), std::vector<std::string>{"F"});
  // List has just shown that F exists, so the empty result means an empty file and not a missing
  // one.
  EXPECT_TRUE(Read(h, "V:F").empty());
}

TEST_F(Container, AnotherProcessCannotOpenOrReplaceIt) {
  int sync[2];
  ASSERT_EQ(pipe(sync), 0);
  // The fork comes before the container is created, so the child inherits no open handle to it.
  // The pipe then holds the child back until the parent has the container open and written.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c;
    if (read(sync[0], &c, 1) != 1) _exit(9);
    int code = 0;
    // The child drops the library state it inherited and starts its own, so that it acts as a
    // separate user of the container.
    DFFreeLibrary();
    DFInitLibrary(TDFInitRec{0, 1});
    if (DFOpenDFFile(Path().c_str()) != -10) code |= 1;
    if (DFCreateDFFile(Path().c_str()) != -5) code |= 2;
    // _exit keeps the child from running the fixture's teardown and destructors. Bit 1 means the
    // open was not refused as expected, bit 2 the create, and 9 that the pipe gave nothing.
    _exit(code);
  }
  const int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  Write(h, "V:F", B("held"));
  const Bytes before = testutil::ReadFile(Path());
  ASSERT_EQ(write(sync[1], "g", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The refused create must not have truncated or rewritten the file either.
  EXPECT_EQ(testutil::ReadFile(Path()), before);
  close(sync[0]);
  close(sync[1]);
}

TEST_F(Container, DamagedDirectoryRefusesToOpenAndWritesNothing) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  Write(h, "V:F", B("data"));
  ASSERT_EQ(DFCloseDFFile(h), 0);
  const Bytes good = testutil::ReadFile(Path());
  auto damaged = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // The true directory is 553 bytes long, and both 552 and 554 must be refused. The file count
  // lies behind the 16-byte cluster header, the volume count and the 276-byte volume entry;
  // raising it to 2 promises an entry that the directory has no bytes for.
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"DirLength one short", damaged([](Bytes& b) { PutInt32LE(b.data() + 20, Int(b, 20) - 1); })},
      {"DirLength one long", damaged([](Bytes& b) { PutInt32LE(b.data() + 20, Int(b, 20) + 1); })},
      {"DirLength huge", damaged([](Bytes& b) { PutInt32LE(b.data() + 20, 0x7FFFFFFF); })},
      {"directory cluster freed", damaged([](Bytes& b) { PutInt32LE(b.data() + At(0), -1); })},
      {"file count too big", damaged([](Bytes& b) { PutInt32LE(b.data() + At(0) + 16 + 4 + 276, 2); })},
      {"shorter than the header", Bytes(good.begin(), good.begin() + 6000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteFile(Path("bad.dat"), c.image);
    EXPECT_EQ(DFOpenDFFile(Path("bad.dat").c_str()), -10);
    // A refused open must leave the damaged image byte for byte as it was.
    EXPECT_EQ(testutil::ReadFile(Path("bad.dat")), c.image);
  }
}

TEST_F(Container, StopBeforeTheLastCloseCrossLinksNothing) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  Write(h, "V:A", testutil::RandomBytes(40000, 1));
  Write(h, "V:B", testutil::RandomBytes(20000, 2));
  ASSERT_EQ(DFCloseDFFile(h), 0);
  // A session that replaces A and writes C, then stops without closing the container.
  h = DFOpenDFFile(Path().c_str());
  Write(h, "V:A", testutil::RandomBytes(9000, 3));
  Write(h, "V:C", testutil::RandomBytes(50000, 4));
  // Copied while the container is open: the clusters of A and C are written, but the directory on
  // disk is still the one from the previous close.
  std::filesystem::copy_file(Path(), Path("copy.dat"));
  ASSERT_EQ(DFCloseDFFile(h), 0);

  // The copy still lists the old A, whose clusters were freed or reused.
  h = DFOpenDFFile(Path("copy.dat").c_str());
  ASSERT_GT(h, 2);
  EXPECT_EQ(List(h, "V:"), (std::vector<std::string>{"A", "B"}));
  const Bytes b = testutil::RandomBytes(20000, 2);
  EXPECT_EQ(Read(h, "V:B"), b);
  const Bytes d = testutil::RandomBytes(30000, 5), a = testutil::RandomBytes(45000, 6);
  Write(h, "V:D", d);
  // Opened rather than created, to write over the old entry. The 45000 bytes cover all of its
  // 40000, so nothing of the old content can remain in the result.
  int32_t id = DFOpenFile(h, "V:A");
  int32_t done = 0;
  ASSERT_EQ(DFWriteFile(h, id, a.data(), static_cast<int32_t>(a.size()), &done), 0);
  ASSERT_EQ(DFCloseFile(h, id), 0);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  // Reads back through the directory from disk; a cluster given to two files would spoil at least
  // one of them.
  h = DFOpenDFFile(Path("copy.dat").c_str());
  EXPECT_EQ(Read(h, "V:A"), a);
  EXPECT_EQ(Read(h, "V:B"), b);
  EXPECT_EQ(Read(h, "V:D"), d);
}

TEST_F(Container, StopBeforeTheLastCloseLeavesTheOldContainerWhole) {
  int32_t h = DFCreateDFFile(Path().c_str());
  ASSERT_EQ(DFCreateVolume(h, "V"), 0);
  const Bytes a0 = testutil::RandomBytes(40000, 1), b0 = testutil::RandomBytes(40000, 2);
  Write(h, "V:A", a0);  // clusters 1..10, raw
  Write(h, "V:B", b0);  // clusters 11..20
  ASSERT_EQ(DFCloseDFFile(h), 0);
  // Replace B, rewrite A in place of its name, and stop before the container's
  // last close: the copy is the container as it was at the open.
  h = DFOpenDFFile(Path().c_str());
  Write(h, "V:B", B("b"));
  Write(h, "V:A", B("a"));
  std::filesystem::copy_file(Path(), Path("copy.dat"));
  ASSERT_EQ(DFCloseDFFile(h), 0);

  h = DFOpenDFFile(Path("copy.dat").c_str());
  ASSERT_GT(h, 2);
  EXPECT_EQ(Read(h, "V:A"), a0);
  EXPECT_EQ(Read(h, "V:B"), b0);
  // The clusters the stopped session wrote are free again and get reused
  // without touching A or B.
  const Bytes e = testutil::RandomBytes(8 * 4096, 3), d = testutil::RandomBytes(40000, 4);
  Write(h, "V:E", e);
  Write(h, "V:D", d);
  EXPECT_EQ(Read(h, "V:A"), a0);
  EXPECT_EQ(Read(h, "V:B"), b0);
  const Bytes a = testutil::RandomBytes(40000, 5);
  // Only now may the ten old clusters of A be given up. D and E are read again to show that the
  // new A took none of theirs.
  Write(h, "V:A", a);
  EXPECT_EQ(Read(h, "V:D"), d);
  EXPECT_EQ(Read(h, "V:E"), e);
  EXPECT_EQ(Read(h, "V:A"), a);
  ASSERT_EQ(DFCloseDFFile(h), 0);
  // Nothing grew beyond what the files need: the stopped session's clusters
  // (1 + 1 for the new A and B) and the old ones came back.
  h = DFOpenDFFile(Path("copy.dat").c_str());
  EXPECT_EQ(Read(h, "V:A"), a);
  EXPECT_EQ(Read(h, "V:B"), b0);
  EXPECT_EQ(Read(h, "V:D"), d);
  EXPECT_EQ(Read(h, "V:E"), e);
  ASSERT_EQ(DFCloseDFFile(h), 0);
}
