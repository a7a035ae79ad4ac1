/*
 * Tests saving and loading named files in the container, the seekable stream over one such file,
 * and the lock that a holder keeps on the container. The library is initialised once, and each
 * fixture test gets a new container whose handle sits in the global ContainerHandle. A positive
 * handle is an open container, while negative values are error codes that the helpers must turn
 * into failure. The last two tests work as a pair, one starting the other in a second process.
 */
#include "dfstream.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "folders.h"
#include "kestor.h"
#include "testutil.h"

namespace fs = std::filesystem;

// Each test starts with a fresh "Zarnok.dat" in the program folder, held open.
class ContainerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TDFInitRec init{0, 1};
    DFInitLibrary(init);
  }
  void SetUp() override {
    fs::remove(ContainerFileName());
    ASSERT_GT(CreateDFContainer(), 0);
  }
  // A test may have closed the container or put an error code in the handle, so only a positive
  // one is closed.
  void TearDown() override {
    if (ContainerHandle > 0) CloseDFContainer();
    ContainerHandle = -6;
  }
};

TEST_F(ContainerTest, SaveAndLoadRoundTripAroundTheCompressionLimit) {
  for (size_t n : {size_t(0), size_t(31999), size_t(40000)}) {
    // The size is also the seed, so a failing size can be repeated with the same bytes.
    const auto bytes = testutil::RandomBytes(n, static_cast<uint32_t>(n));
    TMemoryStream src(bytes.data(), bytes.size());
    ASSERT_TRUE(SaveDFFile(src, "SOUND:f.wav")) << n;
    TMemoryStream dst;
    dst.WriteBuffer("ab", 2);  // the copy lands at the stream's position
    ASSERT_TRUE(LoadDFFile("SOUND:f.wav", dst)) << n;
    ASSERT_EQ(dst.Size(), static_cast<int64_t>(n + 2));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dst.Bytes().begin() + 2)) << n;
  }
  // A second save replaces the content.
  TMemoryStream small("xyz", 3);
  ASSERT_TRUE(SaveDFFile(small, "SOUND:f.wav"));
  TMemoryStream back;
  // The name is found whatever its case, and nothing of the earlier 40000 bytes remains.
  ASSERT_TRUE(LoadDFFile("sound:F.WAV", back));
  EXPECT_EQ(back.Bytes(), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

TEST_F(ContainerTest, LoadOfAMissingNameLeavesTheStreamUnchanged) {
  TMemoryStream dst;
  dst.WriteBuffer("keep", 4);
  EXPECT_FALSE(LoadDFFile("SOUND:none.wav", dst));
  EXPECT_FALSE(LoadDFFile("NOVOLUME:x", dst));
  EXPECT_FALSE(LoadDFFile("SOUND:" + std::string(300, 'a'), dst));
  EXPECT_EQ(dst.Size(), 4);
}

TEST_F(ContainerTest, SaveFailsWhenTheCreateFails) {
  TMemoryStream src("abc", 3);
  EXPECT_FALSE(SaveDFFile(src, "NOVOLUME:x.wav"));
  // With no bytes to write, the failed create is the only thing that can report the error.
  TMemoryStream empty;
  EXPECT_FALSE(SaveDFFile(empty, "NOVOLUME:x.wav"));
  EXPECT_FALSE(SaveDFFile(src, "SOUND:" + std::string(300, 'a')));
}

TEST_F(ContainerTest, StreamHonoursTheSeekOriginAndReportsItsSize) {
  TMemoryStream src("0123456789", 10);
  ASSERT_TRUE(SaveDFFile(src, "SOUND:s"));
  TDFFileStream s(ContainerHandle, "SOUND:s", TDFFileStream::fmOpen);
  ASSERT_EQ(s.Error(), 0);
  EXPECT_EQ(s.Size(), 10);
  // Ten bytes: 3 back from the end is 7, 2 back from there is 5, and reading one byte moves to 6.
  EXPECT_EQ(s.Seek(-3, TSeekOrigin::soEnd), 7);
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soCurrent), 5);
  char c = 0;
  s.ReadBuffer(&c, 1);
  EXPECT_EQ(c, '5');
  EXPECT_EQ(s.Position(), 6);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  char buf[10];
  // Only four bytes follow position 6, so a request for 10 throws instead of giving a short read.
  EXPECT_THROW(s.ReadBuffer(buf, 10), EStreamError);
}

TEST_F(ContainerTest, AStreamOnAMissingFileCarriesTheErrorAndReadsNothing) {
  TDFFileStream s(ContainerHandle, "SOUND:none", TDFFileStream::fmOpen);
  EXPECT_EQ(s.Error(), -10);
  EXPECT_EQ(s.FileId(), -10);
  char c;
  try {
    s.ReadBuffer(&c, 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Invalid handle error");
  }
}

TEST_F(ContainerTest, AFailedOpenInTheHandleMakesEveryHelperFail) {
  // The real container is closed first, because TearDown skips a negative handle.
  CloseDFContainer();
  ContainerHandle = -10;
  TMemoryStream src("abc", 3), dst;
  EXPECT_FALSE(SaveDFFile(src, "SOUND:x"));
  EXPECT_FALSE(LoadDFFile("SOUND:x", dst));
  EXPECT_EQ(CloseDFContainer(), -6);
}

// Run by the test below in a fresh process: another program's view of a held container.
TEST(ContainerChild, OpenWhileAnotherProgramHoldsIt) {
  if (getenv("ZARNOK_CONTAINER_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of another test";
  TDFInitRec init{0, 1};
  DFInitLibrary(init);
  EXPECT_EQ(OpenDFContainer(), -10);
}

TEST_F(ContainerTest, ASecondProcessCannotOpenTheContainer) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("ZARNOK_CONTAINER_CHILD", "1", 1);
    // The test program is started anew, so the child shares no library state with the parent.
    execl("/proc/self/exe", "container_tests", "--gtest_filter=ContainerChild.*", static_cast<char*>(nullptr));
    // Reached only if execl fails; the nonzero status then fails the parent's check.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
