// How fast the base lists grow and search.
#include <benchmark/benchmark.h>

#include "basearray.h"

namespace {

struct Item {
  int key;
};

class TItemList : public TOwningArray<Item, TSortedArray> {
 public:
  // The sign of the difference gives the order. The keys here run from 0 to n - 1, so the
  // subtraction cannot overflow.
  int32_t Compare(const void* a, const void* b) const override {
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
  }
};

void BM_AppendN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TOwningArray<Item> list;
    for (int i = 0; i < n; ++i) list.Add(new Item{i});
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendN)->Arg(1000)->Arg(100000);

void BM_SortedAddAndFind(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TItemList list;
    // The prime 7919 shares no factor with 1000 or 20000, so each key from 0 to n - 1 comes
    // exactly once, in scattered order: for n = 1000 they start 0, 919, 838.
    for (int i = 0; i < n; ++i) list.Add(new Item{(i * 7919) % n});
    int32_t index = 0;
    // A stack item serves as the probe; its key n / 2 is in the list.
    Item key{n / 2};
    benchmark::DoNotOptimize(list.Find(&key, index));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortedAddAndFind)->Arg(1000)->Arg(20000);

}  // namespace
