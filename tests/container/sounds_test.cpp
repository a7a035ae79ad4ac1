/*
 * Tests how a word's sound is found, played and exported when it may be a loose file in the SOUND
 * folder or an entry in the container. PlayWordSound makes a temporary copy and gives that to the
 * player, so the tests judge by the bytes the fake player read and by the .wav files left in the
 * temporary folder. It answers 0 when played, -6 for no sound, -7 for a failed copy or playback
 * and -8 for a busy player. Each test starts with an empty SOUND folder and with "cat" and "dog"
 * in the container, and the stored bytes name their source.
 */
#include "sounds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dfstream.h"
#include "folders.h"
#include "kestor.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// Remembers the bytes of every copy it was asked to play.
class TFakePlayer : public TMediaPlayer {
 public:
  std::vector<std::string> played;
  std::vector<std::string> files;
  bool busy = false;
  bool failOpen = false;
  int closes = 0;
  TMPModes Mode() override { return busy ? TMPModes::mpPlaying : TMPModes::mpStopped; }
  void Close() override { ++closes; }
  void SetFileName(const std::string& path) override { file_ = path; }
  void SetWait(bool) override {}
  bool Open() override { return !failOpen; }
  // The bytes are taken at once, because the next PlayWordSound call removes the copy.
  bool Play() override {
    std::vector<uint8_t> b;
    ReadWholeFile(file_, b);
    played.emplace_back(b.begin(), b.end());
    files.push_back(file_);
    return true;
  }

 private:
  std::string file_;
};

std::string SoundDir() { return ProgramFolder() + "SOUND/"; }

// A failed ASSERT leaves only this helper, so the calling test still runs on.
void PutInContainer(const std::string& name, std::string_view bytes) {
  TMemoryStream m(bytes.data(), bytes.size());
  ASSERT_TRUE(SaveDFFile(m, name));
}

// The exact counts in the tests hold only if no earlier copy is left behind, which is why TearDown
// calls CleanupWordSounds.
size_t TempWaves() {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(TempFolder()))
    if (e.path().extension() == ".wav") ++n;
  return n;
}

}  // namespace

class SoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TDFInitRec init{0, 1};
    DFInitLibrary(init);
  }
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(SoundDir(), ec);
    fs::create_directories(SoundDir());
    fs::remove(ContainerFileName());
    ASSERT_GT(CreateDFContainer(), 0);
    PutInContainer("SOUND:cat.wav", "container-cat");
    PutInContainer("SOUND:dog.wav", "container-dog");
  }
  void TearDown() override {
    CleanupWordSounds();
    if (ContainerHandle > 0) CloseDFContainer();
    ContainerHandle = -6;
  }
};

TEST_F(SoundsTest, LooseFileBeatsTheContainer) {
  testutil::WriteFile(SoundDir() + "cat.wav", std::string_view("loose-cat"));
  TFakePlayer p;
  EXPECT_EQ(PlayWordSound(p, "cat", true), 0);
  EXPECT_EQ(PlayWordSound(p, "dog", true), 0);
  EXPECT_EQ(p.played, (std::vector<std::string>{"loose-cat", "container-dog"}));
  // The copy lives in the private temporary folder.
  EXPECT_EQ(p.files[0].rfind(TempFolder(), 0), 0u);
}

TEST_F(SoundsTest, NoSoundAnswersMinus6AndLeavesNoCopy) {
  TFakePlayer p;
  EXPECT_EQ(PlayWordSound(p, "cat", false), 0);
  EXPECT_EQ(TempWaves(), 1u);
  EXPECT_EQ(PlayWordSound(p, "zebra", false), -6);
  EXPECT_EQ(TempWaves(), 0u);  // the previous copy went with the new call
  EXPECT_EQ(p.played.size(), 1u);
}

TEST_F(SoundsTest, BusyPlayerAnswersMinus8AndTouchesNothing) {
  TFakePlayer p;
  ASSERT_EQ(PlayWordSound(p, "cat", false), 0);
  // The busy check has to come before the old copy is dropped: the player is not closed and the
  // one copy stays.
  p.busy = true;
  EXPECT_EQ(PlayWordSound(p, "dog", false), -8);
  EXPECT_EQ(p.closes, 0);
  EXPECT_EQ(TempWaves(), 1u);
  p.busy = false;
  EXPECT_EQ(PlayWordSound(p, "dog", false), 0);
  EXPECT_EQ(p.closes, 1);  // the second play closed the player and replaced the copy
  EXPECT_EQ(TempWaves(), 1u);
}

TEST_F(SoundsTest, CopyOrPlaybackFailuresAnswerMinus7) {
  // A loose "file" that cannot be copied (a folder of that name).
  fs::create_directories(SoundDir() + "owl.wav");
  TFakePlayer p;
  EXPECT_EQ(PlayWordSound(p, "owl", false), -7);
  // Here the copy can be made and it is the player's Open that fails.
  p.failOpen = true;
  EXPECT_EQ(PlayWordSound(p, "cat", false), -7);
}

TEST_F(SoundsTest, LooseFilesAreFoundCaseBlindButWordsAreNoPaths) {
  testutil::WriteFile(SoundDir() + "HELLO.WAV", std::string_view("hello"));
  fs::create_directories(ProgramFolder() + "outside");
  // With ".wav" added, the word "../outside/x" would lead from SOUND to this existing file. An
  // empty answer therefore shows that the word was refused, not that the file was missing.
  testutil::WriteFile(ProgramFolder() + "outside/x.wav", std::string_view("outside"));
  TFakePlayer p;
  EXPECT_EQ(PlayWordSound(p, "Hello", true), 0);
  EXPECT_EQ(p.played.back(), "hello");
  EXPECT_EQ(LooseSoundFile("../outside/x"), "");
  EXPECT_EQ(LooseSoundFile(".."), "");
  EXPECT_EQ(PlayWordSound(p, "../outside/x", true), -6);
}

TEST_F(SoundsTest, ExportPutsUnderscoresUntilTheNameIsFree) {
  testutil::TempDir out;
  const std::string folder = out.path().string() + "/";
  ASSERT_TRUE(ExportWordSound("cat", "cat", folder));
  ASSERT_TRUE(ExportWordSound("cat", "cat", folder));
  // The sound of "dog" goes out under the base name "cat". Two names are taken by now, so it lands
  // in "__cat.wav", and its content proves which export wrote it.
  ASSERT_TRUE(ExportWordSound("dog", "cat", folder));
  // "container-cat" is 13 bytes long.
  EXPECT_EQ(testutil::ReadFile(out / "cat.wav").size(), 13u);
  EXPECT_TRUE(fs::exists(out / "_cat.wav"));
  EXPECT_EQ(testutil::ReadFile(out / "__cat.wav"), (testutil::Bytes{'c', 'o', 'n', 't', 'a', 'i', 'n', 'e', 'r', '-', 'd', 'o', 'g'}));
  // A base name with separators stays inside the folder.
  PutInContainer("SOUND:a/b.wav", "ab");
  // Both slashes become underscores and the dots stay, so "../a/b" turns into ".._a_b".
  ASSERT_TRUE(ExportWordSound("a/b", "../a/b", folder));
  EXPECT_TRUE(fs::exists(out / ".._a_b.wav"));
  EXPECT_FALSE(ExportWordSound("zebra", "zebra", folder));
}

// An empty loose file hides the container's sound of the same name. Exporting it counts as success
// but writes no file, unlike a word found nowhere, for which the export answers false.
TEST_F(SoundsTest, AnEmptyLooseFileIsNoSound) {
  testutil::WriteFile(SoundDir() + "cat.wav", std::string_view(""));
  EXPECT_FALSE(WordSoundExists("cat"));  // the container is not asked
  EXPECT_TRUE(WordSoundExists("dog"));
  EXPECT_FALSE(WordSoundExists("zebra"));
  testutil::TempDir out;
  EXPECT_TRUE(ExportWordSound("cat", "cat", out.path().string()));
  EXPECT_FALSE(fs::exists(out / "cat.wav"));
}

TEST_F(SoundsTest, WithoutTheContainerOnlyLooseFilesPlay) {
  CloseDFContainer();
  // Puts an error code where the handle was, as a failed open would; a word kept only in the
  // container then answers -6.
  ContainerHandle = -10;
  testutil::WriteFile(SoundDir() + "cat.wav", std::string_view("loose-cat"));
  TFakePlayer p;
  EXPECT_EQ(PlayWordSound(p, "cat", true), 0);
  EXPECT_EQ(PlayWordSound(p, "dog", true), -6);
}
