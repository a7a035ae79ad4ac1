// The container against a plain folder: 10,000 files of a few kilobytes packed
// into one container and written as loose files, then 1,000 of them opened and
// read from each (page cache warm in both); the ratios are printed after the runs.
// The expansion alone of the same 1,000 stored (compressed) files shows what of
// a read is the container's own work. A session that rewrites 100 files of a
// copy of the container and closes it gives the cost of committing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "basickestor.h"
#include "kestor.h"
#include "lzw.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Every file is written to both stores, but only kRead picks are read back in one iteration.
constexpr int kFiles = 10000;
constexpr int kRead = 1000;

// A few kilobytes of word-list text, different for every file.
Bytes FileBody(int i, std::mt19937& rng) {
  static const char* const words[] = {"apple", "house", "river", "morning", "window", "friend", "teacher",
                                      "winter", "bread", "street", "quickly", "beautiful", "question"};
  // Sizes run from 1500 to 6499 bytes. The readers' 8192-byte buffers rely on that upper limit, so
  // raise both together.
  const size_t size = 1500 + rng() % 5000;
  std::string s = "word " + std::to_string(i) + "\r\n";
  while (s.size() < size) {
    // 13 is the number of entries in `words` and has to follow any change to that list.
    s += words[rng() % 13];
    s += (rng() % 4) ? ' ' : '\n';
  }
  // The loop may overshoot by part of a word, so the text is cut to the exact size.
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

std::string Name(int i) { return "W" + std::to_string(i) + ".WAV"; }

struct TSetup {
  TSetup() {
    std::string templ = (fs::temp_directory_path() / "kestor-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    dir = templ;
    container = (dir / "Zarnok.dat").string();
    copy = (dir / "Copy.dat").string();
    folder = dir / "SOUND";
    fs::create_directory(folder);
    std::mt19937 rng(1);
    for (int i = 0; i < kFiles; ++i) bodies.push_back(FileBody(i, rng));
    for (int i = 0; i < kRead; ++i) picks.push_back(static_cast<int>(rng() % kFiles));

    DFInitLibrary(TDFInitRec{0, 1});
    auto t0 = std::chrono::steady_clock::now();
    const int32_t h = DFCreateDFFile(container.c_str());
    DFCreateVolume(h, "SOUND");
    for (int i = 0; i < kFiles; ++i) {
      const int32_t id = DFCreateFile(h, ("SOUND:" + Name(i)).c_str());
      int32_t done = 0;
      DFWriteFile(h, id, bodies[i].data(), static_cast<int32_t>(bodies[i].size()), &done);
      if (DFCloseFile(h, id) != 0) std::abort();
    }
    if (DFCloseDFFile(h) != 0) std::abort();
    createContainer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFiles; ++i) testutil::WriteFile(folder / Name(i), bodies[i]);
    createFolder = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const Bytes& b : bodies) total += b.size();
    for (int i : picks) readBytes += bodies[i].size();
    // The stored bytes of the picked files, read from the chains directly.
    auto k = TBasicKestor::Open(container);
    const TVolumeRecord* v = k->Volumes.FindVolume("SOUND");
    for (int i : picks) {
      const TFileRecord* f = v ? v->Files.FindFile(Name(i)) : nullptr;
      Bytes b;
      if (!f || f->StoredSize <= 0 || !k->Accessor->ReadChain(f->FirstCluster, f->StoredSize, b)) std::abort();
      stored.push_back(std::move(b));
    }
    k->Close();
    fs::copy_file(container, copy);
  }
  ~TSetup() {
    DFFreeLibrary();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir, folder;
  std::string container, copy;
  std::vector<Bytes> bodies;
  std::vector<int> picks;
  std::vector<Bytes> stored;  // of each pick, in order
  double createContainer = 0, createFolder = 0;
  size_t total = 0, readBytes = 0;
};

// Set by main before the runs; it points to a local of main that outlives them.
TSetup* g = nullptr;

// Opens, reads and closes each picked file through the already open container `h`. The caller owns
// `h`, which lets one benchmark time the opening and the other leave it out.
void ReadFromContainer(benchmark::State& state, int32_t h) {
  Bytes buf(8192);
  for (int i : g->picks) {
    const int32_t id = DFOpenFile(h, ("SOUND:" + Name(i)).c_str());
    const int32_t size = DFGetFileSize(h, id);
    int32_t done = 0;
    // The id is tested first, so a failed open never reaches the read or the close. Both of those
    // answer 0 on success.
    if (id < 0 || DFReadFile(h, id, buf.data(), size, &done) != 0 || DFCloseFile(h, id) != 0)
      state.SkipWithError("container read failed");
    benchmark::DoNotOptimize(buf.data());
  }
}

// Opening the container (its directory; the sweep of the chains waits for a
// write) and reading.
void BM_ContainerOpenAndRead(benchmark::State& state) {
  for (auto _ : state) {
    const int32_t h = DFOpenDFFile(g->container.c_str());
    ReadFromContainer(state, h);
    DFCloseDFFile(h);
  }
  state.SetItemsProcessed(state.iterations() * kRead);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g->readBytes));
}

// Reading from a container that is already open, as the programs do.
void BM_ContainerRead(benchmark::State& state) {
  // Opened outside the loop, so the cost of opening is not timed.
  const int32_t h = DFOpenDFFile(g->container.c_str());
  for (auto _ : state) ReadFromContainer(state, h);
  DFCloseDFFile(h);
  state.SetItemsProcessed(state.iterations() * kRead);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g->readBytes));
}

void BM_FolderRead(benchmark::State& state) {
  Bytes buf(8192);
  for (auto _ : state) {
    for (int i : g->picks) {
      const int fd = ::open((g->folder / Name(i)).c_str(), O_RDONLY | O_CLOEXEC);
      // The buffer is larger than any file, so one read should return the whole body; a shorter
      // count is treated as an error.
      if (fd < 0 || ::read(fd, buf.data(), buf.size()) != static_cast<ssize_t>(g->bodies[i].size()))
        state.SkipWithError("folder read failed");
      ::close(fd);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRead);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g->readBytes));
}

// One session on the copy: 100 of the picked files rewritten (their bodies in
// turn with a neighbour's, so every session changes them), then the close.
void BM_RewriteAndClose(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    const int32_t h = DFOpenDFFile(g->copy.c_str());
    for (int j = 0; j < 100; ++j) {
      const int i = g->picks[j];
      const Bytes& body = g->bodies[(i + round) % kFiles];
      const int32_t id = DFOpenFile(h, ("SOUND:" + Name(i)).c_str());
      int32_t done = 0;
      if (id < 0 || DFWriteFile(h, id, body.data(), static_cast<int32_t>(body.size()), &done) != 0 ||
          DFSetEndOfFile(h, id) != 0 || DFCloseFile(h, id) != 0)
        state.SkipWithError("rewrite failed");
    }
    if (DFCloseDFFile(h) != 0) state.SkipWithError("close failed");
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

// The expansion alone of what the container read above holds for the same files.
void BM_PureExpand(benchmark::State& state) {
  for (auto _ : state) {
    for (const Bytes& b : g->stored) {
      TMemoryStream out;
      int32_t total = 0;
      if (!LZWExpand(b.data(), static_cast<int32_t>(b.size()), &out, total)) state.SkipWithError("expansion failed");
      benchmark::DoNotOptimize(out.Bytes().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRead);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g->readBytes));
}

class TCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A later run with the same name replaces the earlier time.
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> seconds;  // per iteration, in the runs' time unit
};

}  // namespace

int main(int argc, char** argv) {
  TSetup setup;
  g = &setup;
  benchmark::RegisterBenchmark("ContainerOpenAndRead", BM_ContainerOpenAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ContainerRead", BM_ContainerRead)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("FolderRead", BM_FolderRead)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("PureExpand", BM_PureExpand)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("RewriteAndClose", BM_RewriteAndClose)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  TCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto t = [&](const char* name) {
    auto it = reporter.seconds.find(std::string(name) + "/real_time");
    return it == reporter.seconds.end() ? 0.0 : it->second;
  };
  const double folder = t("FolderRead");
  std::printf("\n%d files, %.1f MB (container file %.1f MB); %d read, %.1f MB\n", kFiles, setup.total / 1e6,
              fs::file_size(setup.container) / 1e6, kRead, setup.readBytes / 1e6);
  std::printf("create: container %.2f s, folder %.2f s\n", setup.createContainer, setup.createFolder);
  if (folder > 0) {
    std::printf("read 1000, time container / folder: open+read %.2fx, read in an open container %.2fx\n",
                t("ContainerOpenAndRead") / folder, t("ContainerRead") / folder);
  }
  if (t("PureExpand") > 0)
    std::printf("read 1000 in an open container / their expansion alone: %.2fx\n", t("ContainerRead") / t("PureExpand"));
  return 0;
}
