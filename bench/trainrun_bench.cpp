// Building, shuffling and counting a training run of 100,000 words
// (1,000 subgroups of 100 words, a third of the answers right, a third wrong,
// a third empty, every block judged as earlier or shown).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "dictnode.h"
#include "preferences.h"
#include "trainrun.h"

namespace {

constexpr int kTopics = 10, kGroups = 10, kSubGroups = 10, kWords = 100;

// `n` runs through the whole dictionary without restarting, so word w of subgroup number k is k *
// 100 + w. Answer relies on this numbering to produce matching texts.
std::unique_ptr<TDictTopicsList> MakeDictionary() {
  auto dict = std::make_unique<TDictTopicsList>();
  int n = 0;
  for (int t = 0; t < kTopics; ++t) {
    TDictNode* topic = dict->AddNode("Topic " + std::to_string(t));
    for (int g = 0; g < kGroups; ++g) {
      TDictNode* group = topic->Groups()->AddNode("Group " + std::to_string(g));
      for (int s = 0; s < kSubGroups; ++s) {
        TDictNode* sub = group->SubGroups()->AddNode("Subgroup " + std::to_string(s));
        for (int w = 0; w < kWords; ++w, ++n) {
          TLessonData word;
          word.Kind = dkWord;
          word.KeyWord = "native word " + std::to_string(n);
          // The right answers given later leave out " (remark)" and start with a capital, so
          // judging them takes more than a plain string comparison.
          word.Translation = "foreign word " + std::to_string(n) + " (remark)";
          word.Transcription = "f0r1n";
          word.Sample = "A sample sentence for word " + std::to_string(n) + ".";
          word.Status = "0";
          sub->Words()->AddWord(word);
        }
      }
    }
  }
  return dict;
}

// Built on the first call and shared by all benchmarks. Those that build runs inside their loop
// call it beforehand, so that the first pass does not pay for it.
const TDictTopicsList& Dictionary() {
  static std::unique_ptr<TDictTopicsList> dict = MakeDictionary();
  return *dict;
}

std::unique_ptr<TTrainDataList> Build() {
  auto run = std::make_unique<TTrainDataList>("Russian", "English", 1);
  FillTrainDataList(&Dictionary(), *run);
  return run;
}

// Before shuffling, so entry j of block i is word i * kWords + j.
void Answer(TTrainDataList& run) {
  for (int32_t i = 0; i < run.Count(); ++i) {
    TTrainDataBlock& b = *run.BlockAt(i)->Block;
    for (int32_t j = 0; j < b.Count(); ++j) {
      TTrainEntry& e = *b.Entry(j);
      if (j % 3 == 0) e.Answer = "Foreign word " + std::to_string(i * kWords + j);
      else if (j % 3 == 1) e.Answer = "wrong";
    }
  }
  // Makes the last block the current one, index 999 of 1,000, so no block lies after it.
  run.Current = run.Count() - 1;
}

}  // namespace

static void BM_Build(benchmark::State& state) {
  Dictionary();
  for (auto _ : state) {
    auto run = Build();
    benchmark::DoNotOptimize(run->Count());
  }
  state.SetItemsProcessed(state.iterations() * kTopics * kGroups * kSubGroups * kWords);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

static void BM_Shuffle(benchmark::State& state) {
  auto run = Build();
  SetTrainRandomSeed(1);
  // Each pass shuffles the order left by the one before; the seed is set once, so the whole series
  // is repeatable.
  for (auto _ : state) run->ShuffleBlocks();
  state.SetItemsProcessed(state.iterations() * kTopics * kGroups * kSubGroups * kWords);
}
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMillisecond);

// The count that also fills a new wrong-answer list, as the results need it,
// freeing the list included. Arg 1: KeepFiledLink set (the default), 0: the
// same-prompt search runs. The label states the goal for the time per count.
static void BM_Count(benchmark::State& state) {
  const uint8_t saved = Preferances.TrainingFlags;
  Preferances.TrainingFlags = state.range(0) ? KeepFiledLink : 0;
  auto run = Build();
  Answer(*run);
  SetTrainRandomSeed(1);
  run->ShuffleBlocks();
  int32_t total = 0, wrong = 0;
  for (auto _ : state) {
    TLessonDataListExt wrongList;
    CountTrainingResults(*run, total, wrong, &wrongList);
    benchmark::DoNotOptimize(wrongList.Count());
  }
  state.counters["total"] = total;
  state.counters["wrong"] = wrong;
  state.SetItemsProcessed(state.iterations() * kTopics * kGroups * kSubGroups * kWords);
  state.SetLabel(state.range(0) ? "GOAL count with wrong list, KeepFiledLink on: <= 20 ms"
                                : "GOAL count with wrong list, same-prompt search: <= 50 ms");
  Preferances.TrainingFlags = saved;
}
BENCHMARK(BM_Count)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The training dialog's recount after a keystroke: no wrong-answer list.
static void BM_Recount(benchmark::State& state) {
  const uint8_t saved = Preferances.TrainingFlags;
  Preferances.TrainingFlags = state.range(0) ? KeepFiledLink : 0;
  auto run = Build();
  Answer(*run);
  SetTrainRandomSeed(1);
  run->ShuffleBlocks();
  int32_t total = 0, wrong = 0;
  for (auto _ : state) {
    CountTrainingResults(*run, total, wrong, nullptr);
    benchmark::DoNotOptimize(wrong);
  }
  state.counters["total"] = total;
  state.counters["wrong"] = wrong;
  state.SetItemsProcessed(state.iterations() * kTopics * kGroups * kSubGroups * kWords);
  Preferances.TrainingFlags = saved;
}
BENCHMARK(BM_Recount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The whole command: build, shuffle, answer and count once.
static void BM_BuildShuffleCount(benchmark::State& state) {
  Dictionary();
  for (auto _ : state) {
    auto run = Build();
    Answer(*run);
    run->ShuffleBlocks();
    int32_t total = 0, wrong = 0;
    // No list is passed here, so this measures the command without collecting the wrong words.
    CountTrainingResults(*run, total, wrong, nullptr);
    benchmark::DoNotOptimize(wrong);
  }
}
BENCHMARK(BM_BuildShuffleCount)->Unit(benchmark::kMillisecond);
