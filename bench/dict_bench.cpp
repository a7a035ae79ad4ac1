// Loading and saving large dictionaries: time, and the heap a loaded
// dictionary holds against its file size. The dictionaries are generated here.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "dictfile.h"
#include "dicttext.h"
#include "stream.h"
#include "testutil.h"

namespace {

// 100,000 words: 20 topics x 10 groups x 10 subgroups x 50 words.
constexpr int kTopics = 20, kGroups = 10, kSubGroups = 10, kWords = 50;

// Draws the length first, then one byte per letter. In Windows-1251 the bytes 0xE0 to 0xFF are the
// 32 lower-case letters а to я, hence the upper bound of 31 against 25 for a to z.
std::string Letters(std::mt19937& rng, int minLen, int maxLen, bool cyrillic) {
  std::uniform_int_distribution<int> len(minLen, maxLen);
  std::uniform_int_distribution<int> letter(0, cyrillic ? 31 : 25);
  std::string s(static_cast<size_t>(len(rng)), ' ');
  for (char& c : s) c = static_cast<char>(cyrillic ? 0xE0 + letter(rng) : 'a' + letter(rng));
  return s;
}

std::string Sentence(std::mt19937& rng, int words, bool cyrillic) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += Letters(rng, 2, 9, cyrillic);
  }
  return s + ".";
}

// Word sizes like a real dictionary: a word or short phrase on each side,
// a transcription, and with `samples` an example pair in sample markup.
void Generate(TDictTopicsList& d, bool samples) {
  // The fixed seed gives the same words on every call with the same `samples`, so the benchmarks
  // work on equal data. With samples off fewer numbers are drawn, so the words themselves differ
  // between the two settings.
  std::mt19937 rng(20240607);
  for (int t = 0; t < kTopics; ++t) {
    TDictNode* topic = d.AddNode("Topic " + std::to_string(t));
    for (int g = 0; g < kGroups; ++g) {
      TDictNode* group = topic->Groups()->AddNode("Group " + std::to_string(g));
      for (int s = 0; s < kSubGroups; ++s) {
        TLessonDataList* words = group->SubGroups()->AddNode("Subgroup " + std::to_string(s))->Words();
        for (int w = 0; w < kWords; ++w) {
          TLessonData word;
          word.Kind = dkWord;
          word.KeyWord = Letters(rng, 3, 14, true);
          word.Translation = Letters(rng, 3, 12, false);
          word.Transcription = Letters(rng, 3, 12, false);
          // The result has the form "/eng/Aa bb.|Cc dd./rus/Ee ff.": two Latin sentences split by
          // a bar, then a Cyrillic one.
          if (samples)
            word.Sample = "/eng/" + Sentence(rng, 5, false) + "|" + Sentence(rng, 4, false) + "/rus/" +
                          Sentence(rng, 5, true);
          word.Status = std::string(30, '0');
          words->AddWord(word);
        }
      }
    }
  }
}

// glibc's total for chunks in use, headers and rounding included, so it exceeds the sum of the
// requested sizes. Blocks obtained through mmap are reported in a different field.
size_t HeapInUse() { return mallinfo2().uordblks; }

// `dir` must stay declared before `file`, whose initialiser reads it.
struct Fixture {
  testutil::TempDir dir;
  std::filesystem::path file;
  int64_t fileBytes = 0;
  explicit Fixture(bool samples) : file(dir / "large.tdd") {
    // This dictionary is local to the constructor, so it is gone before the benchmark takes its
    // first heap reading.
    TDictTopicsList d;
    Generate(d, samples);
    SaveDictionaryFile(file, d);
    fileBytes = static_cast<int64_t>(std::filesystem::file_size(file));
  }
};

void BM_LoadDictionary(benchmark::State& state) {
  Fixture fx(state.range(0) != 0);
  size_t held = 0;
  for (auto _ : state) {
    size_t before = HeapInUse();
    auto* d = new TDictTopicsList;
    if (!LoadDictionaryFile(fx.file, *d)) state.SkipWithError("load failed");
    // Overwritten on each pass, so the counters below report the last load.
    held = HeapInUse() - before;
    // Deleting with the clock stopped keeps the time to loading alone. It has to happen in every
    // pass, or each loaded dictionary would stay on the heap until the end.
    state.PauseTiming();
    delete d;
    state.ResumeTiming();
  }
  state.counters["words"] = kTopics * kGroups * kSubGroups * kWords;
  state.counters["file_bytes"] = static_cast<double>(fx.fileBytes);
  state.counters["heap_bytes"] = static_cast<double>(held);
  // A value of 2.0 means the loaded dictionary takes twice as much heap as its file takes on disk.
  state.counters["heap_per_file"] = static_cast<double>(held) / static_cast<double>(fx.fileBytes);
  state.SetBytesProcessed(state.iterations() * fx.fileBytes);
}
BENCHMARK(BM_LoadDictionary)->Arg(1)->Arg(0)->ArgNames({"samples"})->Unit(benchmark::kMillisecond);

// Includes the atomic save's flush to the disk.
void BM_SaveDictionary(benchmark::State& state) {
  Fixture fx(true);
  TDictTopicsList d;
  // The dictionary is saved back to the path it came from, so each pass replaces an existing file.
  LoadDictionaryFile(fx.file, d);
  for (auto _ : state)
    if (!SaveDictionaryFile(fx.file, d)) state.SkipWithError("save failed");
  state.counters["file_bytes"] = static_cast<double>(fx.fileBytes);
  state.SetBytesProcessed(state.iterations() * fx.fileBytes);
}
BENCHMARK(BM_SaveDictionary)->Unit(benchmark::kMillisecond);

// The file format alone, in memory: no disk in the figure.
void BM_SaveToMemory(benchmark::State& state) {
  TDictTopicsList d;
  Generate(d, true);
  for (auto _ : state) {
    // A new stream per pass starts empty, so the cost of growing it is part of the figure.
    TMemoryStream m;
    benchmark::DoNotOptimize(d.SaveToStream(&m));
  }
}
BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMillisecond);

void BM_ImportText(benchmark::State& state) {
  testutil::TempDir dir;
  TDictTopicsList d;
  Generate(d, true);
  auto file = dir / "large.txt";
  // Writes the input once, before the timed loop.
  d.ExportToText(file);
  for (auto _ : state) {
    // Each import goes into an empty list; reusing one would mix the words of earlier passes into
    // the result. Its destruction is timed too.
    TDictTopicsList back;
    // Zero is the success value here, whereas ExportToText answers true.
    if (back.ImportFromText(file) != 0) state.SkipWithError("import failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond);

void BM_ExportText(benchmark::State& state) {
  testutil::TempDir dir;
  TDictTopicsList d;
  Generate(d, true);
  for (auto _ : state)
    if (!d.ExportToText(dir / "large.txt")) state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);

}  // namespace
