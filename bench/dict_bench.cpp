// Loading and saving large dictionaries: time, and the heap a loaded
// dictionary holds against its file size, on the shared generated dictionary.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "dictfile.h"
#include "dictgen.h"
#include "dicttext.h"
#include "stream.h"
#include "testutil.h"

namespace {

using benchdict::Generate;
using benchdict::kGroups, benchdict::kSubGroups, benchdict::kTopics, benchdict::kWords;

// Bytes malloc has handed out and not yet got back, summed by glibc over its arenas. One reading
// says little, since the process holds other memory too; BM_LoadDictionary uses the difference of
// two.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The constructor generates the dictionary and saves it, so a benchmark starts with a finished
// file of known size. dir must stay declared before file, because members are initialised in that
// order and file is built from dir.
struct Fixture {
  testutil::TempDir dir;
  std::filesystem::path file;
  int64_t fileBytes = 0;
  explicit Fixture(bool samples) : file(dir / "large.tdd") {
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
    // Read before the list object is allocated, so the difference covers the object as well as
    // what loading puts in it.
    size_t before = HeapInUse();
    auto* d = new TDictTopicsList;
    if (!LoadDictionaryFile(fx.file, *d)) state.SkipWithError("load failed");
    held = HeapInUse() - before;
    // Freeing the dictionary is kept out of the load time, but must happen before the next pass
    // takes its own starting reading.
    state.PauseTiming();
    delete d;
    state.ResumeTiming();
  }
  // 20 * 10 * 10 * 50 = 100,000 words.
  state.counters["words"] = kTopics * kGroups * kSubGroups * kWords;
  state.counters["file_bytes"] = static_cast<double>(fx.fileBytes);
  state.counters["heap_bytes"] = static_cast<double>(held);
  state.counters["heap_per_file"] = static_cast<double>(held) / static_cast<double>(fx.fileBytes);
  state.SetBytesProcessed(state.iterations() * fx.fileBytes);
}
BENCHMARK(BM_LoadDictionary)->Arg(1)->Arg(0)->ArgNames({"samples"})->Unit(benchmark::kMillisecond);

// Includes the atomic save's flush to the disk.
void BM_SaveDictionary(benchmark::State& state) {
  Fixture fx(true);
  TDictTopicsList d;
  LoadDictionaryFile(fx.file, d);
  for (auto _ : state)
    if (!SaveDictionaryFile(fx.file, d)) state.SkipWithError("save failed");
  state.counters["file_bytes"] = static_cast<double>(fx.fileBytes);
  state.SetBytesProcessed(state.iterations() * fx.fileBytes);
}
BENCHMARK(BM_SaveDictionary)->Unit(benchmark::kMillisecond);

// The file format alone, in memory: no disk in the figure.
void BM_SaveToMemory(benchmark::State& state) {
  // Each pass writes to a new stream, so the stream's own growth is part of the time.
  TDictTopicsList d;
  Generate(d, true);
  for (auto _ : state) {
    TMemoryStream m;
    benchmark::DoNotOptimize(d.SaveToStream(&m));
  }
}
BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMillisecond);

// ImportFromText answers 0 on success. Unlike in BM_LoadDictionary, destroying the filled list is
// inside the measured time.
void BM_ImportText(benchmark::State& state) {
  testutil::TempDir dir;
  TDictTopicsList d;
  Generate(d, true);
  auto file = dir / "large.txt";
  d.ExportToText(file);
  for (auto _ : state) {
    TDictTopicsList back;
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
