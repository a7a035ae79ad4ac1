// Speed of the container's LZW coder on real data in 31,999-byte blocks (speech
// recorded with espeak-ng, dictionary text), against the system's `compress`
// (ncompress) on the same bytes; the ratios are printed after the runs.
//
// The machine is shared, so one timing of each side can land in a busy moment
// of one and a quiet one of the other. Each benchmark runs kRepetitions times,
// the repetitions of all of them shuffled together, and a ratio compares the
// best repetition of each side (the median ratio is printed too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cp1251.h"
#include "lzw.h"
#include "stream.h"
#include "testutil.h"

// Prepares one or two data sets, times our coder and the system's on them, and prints how the
// speeds compare. The TBench constructor does the preparation before any timing: it makes the
// inputs, packs them block by block and writes the files that the external program reads. main
// then registers the benchmarks for each set with a pointer into TBench, so the sets must stay in
// place until the runs are over. TCollector gathers the speeds by benchmark name, and main looks
// them up by the same names for the table. Without espeak-ng the wave set is left out, and without
// compress its benchmarks are not registered.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each block goes through a new coder object, so nothing learned in one block helps the next. The
// last block of a set may be shorter: 70,000 bytes give blocks of 31,999, 31,999 and 6,002.
constexpr size_t kBlock = 31999;
constexpr int kRepetitions = 7;

// ourSize is the sum of the packed block sizes. compressSize stays 0 when compress is missing.
struct TDataSet {
  std::string name;
  Bytes data;
  std::vector<Bytes> packed;  // our streams, one per block
  fs::path plain, packedZ;    // the same bytes for `compress`, and its output
  size_t ourSize = 0, compressSize = 0;
};

// Runs argv with stdin and stdout redirected; answers the exit status or -1.
int Run(const std::vector<std::string>& args, const fs::path& in, const fs::path& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // With an empty `in` the child inherits our stdin; an empty `out` sends its output to /dev/null.
  if (!in.empty()) posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the spawn; the list must end with a
  // null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The program is looked up in PATH. The error comes back as the return value, not in errno.
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit status and also counts as -1.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Words of a small Russian-English dictionary for the text set and the recordings.
const char* const kWords[][2] = {
    {"apple", "яблоко"},       {"house", "дом"},         {"river", "река"},        {"morning", "утро"},
    {"window", "окно"},        {"friend", "друг"},       {"teacher", "учитель"},   {"winter", "зима"},
    {"bread", "хлеб"},         {"street", "улица"},      {"to read", "читать"},    {"to write", "писать"},
    {"to go", "идти"},         {"to learn", "учить"},    {"quickly", "быстро"},    {"slowly", "медленно"},
    {"beautiful", "красивый"}, {"cold", "холодный"},     {"warm", "тёплый"},       {"question", "вопрос"},
    {"answer", "ответ"},       {"language", "язык"},     {"dictionary", "словарь"}, {"word", "слово"},
    {"evening", "вечер"},      {"journey", "путешествие"}, {"garden", "сад"},     {"kitchen", "кухня"},
    {"to remember", "помнить"}, {"to forget", "забывать"}, {"bright", "яркий"},    {"quiet", "тихий"},
};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

std::string Sentence(std::mt19937& rng) {
  std::string s = "The";
  // Four to nine words follow "The".
  const size_t n = 4 + rng() % 6;
  for (size_t i = 0; i < n; ++i) {
    s += ' ';
    s += kWords[rng() % kWordCount][0];
  }
  s += '.';
  return s;
}

// Builds lines of word, translation, bracketed word and sentence, separated by tabs. The fixed
// seed gives the same text on every run. The size limit applies to the UTF-8 form; each Cyrillic
// letter shrinks from two bytes to one in the conversion, so the result is shorter than 2,000,000
// bytes.
Bytes DictionaryText() {
  std::mt19937 rng(1);
  std::string utf8;
  while (utf8.size() < 2'000'000) {
    const auto& w = kWords[rng() % kWordCount];
    for (const char* part : {w[0], "\t", w[1], "\t[", w[0], "]\t"}) utf8 += part;
    utf8 += Sentence(rng);
    utf8 += "\r\n";
  }
  const std::string cp = cp1251::FromUtf8(utf8);
  return Bytes(cp.begin(), cp.end());
}

// Speech recordings made now; empty when espeak-ng cannot run.
Bytes Recordings(const fs::path& dir) {
  std::mt19937 rng(2);
  Bytes all;
  for (int i = 0; i < 24; ++i) {
    std::string name = "w";
    name += std::to_string(i);
    name += ".wav";
    const fs::path wav = dir / name;
    std::string text;
    for (int k = 0; k < 3; ++k) {
      text += Sentence(rng);
      text += ' ';
    }
    // One failure drops all the recordings, so the wave set is either complete or absent.
    if (Run({"espeak-ng", "-v", "en-us", "-w", wav.string(), text}, {}, {}) != 0) return {};
    Bytes b = testutil::ReadFile(wav);
    // The files are joined whole, headers included.
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

class TBench {
 public:
  TBench() {
    std::string templ = (fs::temp_directory_path() / "lzw-bench-XXXXXX").string();
    // mkdtemp replaces the X's in templ itself, so the path is taken from templ only afterwards.
    if (!mkdtemp(templ.data())) std::abort();
    dir_ = templ;
    Bytes wav = Recordings(dir_);
    if (wav.empty())
      std::printf("note: espeak-ng did not run; the wave input is skipped\n");
    else
      Add("wave", std::move(wav));
    Add("text", DictionaryText());
    // Any exit status will do here, since only -1 says that the program could not be run.
    haveCompress_ = Run({"compress", "-V"}, {}, {}) >= 0;
    if (!haveCompress_) std::printf("note: compress (ncompress) is missing; no comparison\n");
    for (auto& s : sets_) {
      for (size_t at = 0; at < s.data.size(); at += kBlock) {
        const size_t n = std::min(kBlock, s.data.size() - at);
        TCompressClass c;
        TMemoryStream out;
        // The same blocks as in BM_Compress; the streams kept here are the input of BM_Expand.
        c.Compress(s.data.data() + at, static_cast<int32_t>(n), &out);
        s.ourSize += out.Bytes().size();
        s.packed.push_back(out.Bytes());
      }
      s.plain = dir_ / (s.name + ".bin");
      s.packedZ = dir_ / (s.name + ".bin.Z");
      testutil::WriteFile(s.plain, s.data);
      if (haveCompress_) {
        // This output gives the size for the table and is also what BM_SystemExpand reads.
        Run({"compress", "-c", "-f"}, s.plain, s.packedZ);
        s.compressSize = fs::file_size(s.packedZ);
      }
    }
  }
  ~TBench() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Add(const std::string& name, Bytes data) {
    TDataSet s;
    s.name = name;
    s.data = std::move(data);
    sets_.push_back(std::move(s));
  }
  std::vector<TDataSet> sets_;
  fs::path dir_;
  bool haveCompress_ = false;
};

TBench* g_bench = nullptr;

void BM_Compress(benchmark::State& state, const TDataSet* s) {
  for (auto _ : state) {
    for (size_t at = 0; at < s->data.size(); at += kBlock) {
      const size_t n = std::min(kBlock, s->data.size() - at);
      TCompressClass c;
      TMemoryStream out;
      c.Compress(s->data.data() + at, static_cast<int32_t>(n), &out);
      benchmark::DoNotOptimize(out.Bytes().data());
    }
  }
  // Counts plain bytes. BM_Expand and the two system benchmarks do the same, so all speeds share
  // one measure whatever the packed size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->data.size()));
}

void BM_Expand(benchmark::State& state, const TDataSet* s) {
  for (auto _ : state) {
    for (const Bytes& p : s->packed) {
      TExpandClass e;
      TMemoryStream out;
      if (!e.Expand(p.data(), static_cast<int32_t>(p.size()), &out)) state.SkipWithError("expand failed");
      benchmark::DoNotOptimize(out.Bytes().data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->data.size()));
}

// The time includes starting the process and reading the file. The whole set is one stream here,
// not separate blocks.
void BM_SystemCompress(benchmark::State& state, const TDataSet* s) {
  // Only a failure to run counts as an error; a nonzero exit status is accepted, unlike in
  // BM_SystemExpand.
  for (auto _ : state)
    if (Run({"compress", "-c", "-f"}, s->plain, {}) < 0) state.SkipWithError("compress failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->data.size()));
}

void BM_SystemExpand(benchmark::State& state, const TDataSet* s) {
  for (auto _ : state)
    if (Run({"compress", "-d", "-c"}, s->packedZ, {}) != 0) state.SkipWithError("compress -d failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->data.size()));
}

// Keeps the bytes per second of every repetition for the ratios.
class TCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Skips the aggregate rows (mean, median, deviation) that the library adds for repetitions;
      // they would mix with the single measurements.
      if (r.run_type != Run::RT_Iteration) continue;
      auto it = r.counters.find("bytes_per_second");
      // function_name is the name as registered, such as "Compress/text", without the suffixes for
      // minimum time, repetitions and real time. Best and Median depend on that.
      if (it != r.counters.end()) speed[r.run_name.function_name].push_back(it->second.value);
    }
  }
  double Best(const std::string& name) const {
    auto it = speed.find(name);
    return it == speed.end() ? 0.0 : *std::max_element(it->second.begin(), it->second.end());
  }
  double Median(const std::string& name) const {
    auto it = speed.find(name);
    if (it == speed.end()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    // With seven values this is v[3], the middle one; with an even count it would be the upper of
    // the two middle ones.
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> speed;
};

}  // namespace

int main(int argc, char** argv) {
  TBench bench;
  g_bench = &bench;
  for (const TDataSet& s : bench.sets_) {
    auto add = [&](const std::string& name, void (*fn)(benchmark::State&, const TDataSet*)) {
      // Wall time is needed because the work of compress is done in a child process, whose CPU
      // time does not show in ours. bytes_per_second then rests on wall time too.
      benchmark::RegisterBenchmark(name.c_str(), fn, &s)->UseRealTime()->MinTime(0.2)->Repetitions(kRepetitions);
    };
    add("Compress/" + s.name, BM_Compress);
    add("Expand/" + s.name, BM_Expand);
    if (bench.haveCompress_) {
      add("SystemCompress/" + s.name, BM_SystemCompress);
      add("SystemExpand/" + s.name, BM_SystemExpand);
    }
  }
  // The repetitions shuffled together (a flag given on the command line wins).
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Placed right after the program name, so flags from the command line are parsed later.
  // interleave must outlive args, which holds a pointer into it.
  args.insert(args.begin() + 1, interleave.data());
  // Counted before the closing null pointer is added, as argc does not include it.
  int nargs = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&nargs, args.data());
  TCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-6s %10s %12s %12s %12s %12s\n", "input", "bytes", "our size", "compress sz", "compress x",
              "expand x");
  // A benchmark that did not run has speed 0, so its ratio prints as 0.00x instead of dividing by
  // zero. Speeds of 150 and 100 MB/s give 1.50x.
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const TDataSet& s : bench.sets_) {
    auto best = [&](const std::string& k) { return reporter.Best(k + "/" + s.name); };
    auto median = [&](const std::string& k) { return reporter.Median(k + "/" + s.name); };
    const double c = best("Compress"), e = best("Expand"), sc = best("SystemCompress"), se = best("SystemExpand");
    std::printf("%-6s %10zu %11.1f%% %11.1f%% %11.2fx %11.2fx\n", s.name.c_str(), s.data.size(),
                100.0 * static_cast<double>(s.ourSize) / static_cast<double>(s.data.size()),
                100.0 * static_cast<double>(s.compressSize) / static_cast<double>(s.data.size()), ratio(c, sc),
                ratio(e, se));
    std::printf("       MB/s (best): ours compress %.1f, expand %.1f; compress(1) compress %.1f, expand %.1f\n",
                c / 1e6, e / 1e6, sc / 1e6, se / 1e6);
    // The median of one side divided by the median of the other, not the median of paired ratios;
    // shuffled repetitions have no natural pairs.
    std::printf("       median ratios: compress %.2fx, expand %.2fx\n",
                ratio(median("Compress"), median("SystemCompress")), ratio(median("Expand"), median("SystemExpand")));
  }
  std::printf("(x = our speed / compress speed on the same bytes, best of %d shuffled repetitions each;\n"
              " sizes are output / input)\n", kRepetitions);
  return 0;
}
