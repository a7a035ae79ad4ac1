// The shipped sample material, made by the build tools as the program folder gets it.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "aphorisms.h"
#include "cp1251.h"
#include "dictfile.h"
#include "dictnode.h"
#include "kestor.h"
#include "texthelpers.h"
#include "testutil.h"
#include "traininglist.h"

// Runs the build tools as child processes on the sample dictionary and checks their results with
// the program's own loaders. The suite setup turns the dictionary text into one .tdd file in a
// temporary folder. The fixture tests share that file: they load it, dump it, cut a training list
// from it and build a sound container from it. A last test, outside the fixture, loads the
// aphorisms file and needs no tool.
extern char** environ;

namespace {

// Runs a build tool; answers its exit code, its standard output in `out`.
int RunTool(const std::vector<std::string>& args, const std::string& outFile) {
  // The pointers refer to the strings in `args`, which must stay unchanged until the spawn call is
  // done. The closing null marks the end of the array for the child.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Only the child's descriptor 1 is redirected. O_TRUNC lets several runs share one output name,
  // each leaving just its own text.
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error number directly. -1 stands for a tool that did not start or did
  // not exit normally, so it cannot be mistaken for an exit code, which is 0 to 255.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tool(const char* name) { return std::string(TEST_BIN_DIR) + "/" + name; }

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The sound keys of a dictionary, as the trainer builds them.
std::set<std::string> Keys(const TDictTopicsList& dict) {
  // A set, because several words can yield the same key and the container test compares names, not
  // numbers of words.
  std::set<std::string> keys;
  for (const TDictNode* topic : dict)
    for (const TDictNode* group : *topic->Groups())
      for (const TDictNode* sub : *group->SubGroups())
        for (const TLessonData* w : *sub->Words()) keys.insert(AnsiUpper(StripArticle(StripParens(w->Translation.view()))));
  return keys;
}

// A read position over bytes it does not own; the vector must outlive it. libsndfile hands it back
// to each callback as the `void*` argument.
struct TMemWave {
  const std::vector<uint8_t>* bytes;
  sf_count_t pos = 0;
};

// Lets libsndfile parse the bytes from memory, so no temporary file is needed. A wave with a good
// header but 1000 frames or fewer fails, as does one that is not mono.
bool IsWave(const std::vector<uint8_t>& bytes) {
  TMemWave m{&bytes};
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) -> sf_count_t { return static_cast<sf_count_t>(static_cast<TMemWave*>(u)->bytes->size()); };
  io.seek = [](sf_count_t off, int whence, void* u) -> sf_count_t {
    auto* m = static_cast<TMemWave*>(u);
    // The offset counts from the start, the current position or the end. With 100 bytes, SEEK_END
    // and an offset of -4 give position 96.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes->size());
    m->pos = base + off;
    return m->pos;
  };
  io.read = [](void* p, sf_count_t n, void* u) -> sf_count_t {
    auto* m = static_cast<TMemWave*>(u);
    sf_count_t left = static_cast<sf_count_t>(m->bytes->size()) - m->pos;
    // Cuts the request to what is left: at position 90 of 100, a request for 20 gives 10. Past the
    // end `left` is negative and the answer is 0, which keeps a negative count from reaching
    // memcpy.
    if (n > left) n = left < 0 ? 0 : left;
    std::memcpy(p, m->bytes->data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
  };
  io.tell = [](void* u) -> sf_count_t { return static_cast<TMemWave*>(u)->pos; };
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
  if (f == nullptr) return false;
  // The mask drops the sample encoding from the format, so any encoding inside a WAV container
  // passes.
  bool ok = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && info.frames > 1000 && info.channels == 1;
  sf_close(f);
  return ok;
}

}  // namespace

// The members are static because the dictionary is built once for the whole suite, before any test
// object exists.
class SampleMaterial : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testutil::TempDir;
    tdd_ = (*dir_ / "training.tdd").string();
    ASSERT_EQ(RunTool({Tool("txt2tdd"), SAMPLE_DICT, tdd_}, (*dir_ / "out").string()), 0);
  }
  // Deleting the TempDir also removes the folder, with the .tdd and all tool output in it.
  static void TearDownTestSuite() { delete dir_; }
  static testutil::TempDir* dir_;
  static std::string tdd_;
};
testutil::TempDir* SampleMaterial::dir_ = nullptr;
std::string SampleMaterial::tdd_;

TEST_F(SampleMaterial, DictionaryIsLargeEnoughAndEveryWordIsComplete) {
  TDictTopicsList dict;
  ASSERT_TRUE(LoadDictionaryFile(tdd_, dict));
  EXPECT_GE(dict.Count(), 6);
  int words = 0;
  for (const TDictNode* topic : dict) {
    EXPECT_GT(topic->Groups()->Count(), 0) << cp1251::ToUtf8(topic->Name.view());
    for (const TDictNode* group : *topic->Groups()) {
      EXPECT_GT(group->SubGroups()->Count(), 0);
      for (const TDictNode* sub : *group->SubGroups()) {
        EXPECT_GT(sub->Words()->Count(), 0) << cp1251::ToUtf8(sub->Name.view());
        for (const TLessonData* w : *sub->Words()) {
          ++words;
          const std::string en = cp1251::ToUtf8(w->Translation.view());
          EXPECT_FALSE(w->KeyWord.empty()) << en;
          EXPECT_FALSE(w->Transcription.empty()) << en;
          // Lower-cased first, so the language marks are found in whatever case the sample has
          // them.
          const std::string sample = AnsiLower(w->Sample.view());
          EXPECT_NE(sample.find("/eng/"), std::string::npos) << en;
          EXPECT_NE(sample.find("/rus/"), std::string::npos) << en;
          // Every highlighted part is closed.
          size_t marks = 0;
          // Each comparison adds 0 or 1. "%a% b" counts 2 and passes, while "%a b" counts 1 and
          // fails.
          for (char c : sample) marks += c == '%';
          EXPECT_EQ(marks % 2, 0u) << en;
        }
      }
    }
  }
  EXPECT_GE(words, 200);
}

TEST_F(SampleMaterial, DumpPrintsTheTree) {
  const std::string out = (*dir_ / "dump").string();
  ASSERT_EQ(RunTool({Tool("txt2tdd"), "--dump", tdd_}, out), 0);
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("Глаголы"), std::string::npos);
  EXPECT_NE(text.find("    Частые глаголы ("), std::string::npos);
  EXPECT_NE(text.find("идти = go [g@U]"), std::string::npos);
  EXPECT_NE(text.find(" words\n"), std::string::npos);
}

TEST_F(SampleMaterial, TrainingListHoldsTheCommonVerbs) {
  const std::string lst = (*dir_ / "Verbs.lst").string();
  // The subgroup is named by its topic, group and own name, joined with "->". No shell is
  // involved, so the blanks and ">" reach the tool as one plain argument.
  ASSERT_EQ(RunTool({Tool("make-training-list"), tdd_, "Глаголы->Основные глаголы->Частые глаголы", lst},
                (*dir_ / "out").string()),
            0);
  TTrainingList list;
  TFileStream f(lst, TFileStream::fmOpenRead);
  ASSERT_TRUE(list.LoadFromStream(f));
  ASSERT_GE(list.Count(), 20);
  EXPECT_EQ(list.Record(0)->Source.str(), "go");
  EXPECT_EQ(cp1251::ToUtf8(list.Record(0)->Translate.view()), "идти");
  EXPECT_NE(RunTool({Tool("make-training-list"), tdd_, "Нет->такой->подгруппы", lst}, (*dir_ / "out").string()), 0);
}

TEST_F(SampleMaterial, ContainerHoldsAValidWaveForEveryWord) {
  const std::string dat = (*dir_ / "Zarnok.dat").string();
  ASSERT_EQ(RunTool({Tool("make-sound-container"), tdd_, dat}, (*dir_ / "out").string()), 0);
  TDictTopicsList dict;
  ASSERT_TRUE(LoadDictionaryFile(tdd_, dict));
  const std::set<std::string> wanted = Keys(dict);

  TDFInitRec init{0, 1};
  DFInitLibrary(init);
  int32_t h = DFOpenDFFile(dat.c_str());
  ASSERT_GT(h, 0);
  std::set<std::string> found;
  TDFSearchRec rec{};
  // A result of 0 means an entry was found; any other value ends the walk.
  for (int32_t r = DFFindFirst(h, "SOUND:*.*", 0, &rec); r == 0; r = DFFindNext(h, &rec)) {
    std::string name = rec.Name;
    // Checked first, so that `size() - 4` below cannot wrap around and a name made of the
    // extension alone is refused.
    ASSERT_GT(name.size(), 4u);
    ASSERT_EQ(name.substr(name.size() - 4), ".WAV");
    // Without its extension the name has the form that Keys() builds: "GO.WAV" becomes "GO".
    found.insert(name.substr(0, name.size() - 4));
    int32_t id = DFOpenFile(h, ("SOUND:" + name).c_str());
    ASSERT_GE(id, 32000) << name;
    std::vector<uint8_t> bytes(static_cast<size_t>(DFGetFileSize(h, id)));
    int32_t done = 0;
    ASSERT_EQ(DFReadFile(h, id, bytes.data(), static_cast<int32_t>(bytes.size()), &done), 0);
    EXPECT_TRUE(IsWave(bytes)) << name;
    DFCloseFile(h, id);
  }
  DFFindClose(h, &rec);
  // Comparing whole sets catches both a word without a sound and a sound that belongs to no word.
  EXPECT_EQ(found, wanted);
  EXPECT_EQ(DFCloseDFFile(h), 0);
  DFFreeLibrary();
}

TEST(SampleAphorisms, ReadAsTheDialogReadsThem) {
  TAphorizmsList list;
  ASSERT_TRUE(list.LoadFromFile(SAMPLE_APHORISMS));
  EXPECT_GE(list.Count(), 30);
}
