#include "clastersset.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

bool TBaseClastersSet::Load(int32_t first, TStream& stream) {
  Clear();
  if (first < 0) return false;
  // Every whole cluster of the file; a chain visits each at most once. A partial
  // cluster at the end was cut short while being written, so no chain holds it.
  const int64_t limit = TClasterManager::WholeClusters(stream.Size());
  std::vector<bool> seen(static_cast<size_t>(limit), false);
  int32_t n = first;
  while (n >= 0) {
    if (n >= limit || seen[static_cast<size_t>(n)]) {
      Clear();
      return false;
    }
    seen[static_cast<size_t>(n)] = true;
    auto* c = new TClaster;
    if (!c->Read(n, stream) || !Add(c)) {
      delete c;
      Clear();
      return false;
    }
    n = c->Header.Next;
  }
  return true;
}

bool TBaseClastersSet::Save(TStream& stream, TClasterManager& manager, int32_t& first) {
  first = -1;
  if (Count() == 0) return false;
  // Numbers first (listed ones, then past the end in order), so that every cluster
  // is written once, whole and with its links: a chain on disk is never seen with
  // its links half made. A chain that is new as a whole gives back every cluster
  // it took when it fails, since nothing names them.
  bool fresh = true;
  std::unordered_set<int32_t> inSet;
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i)->Number >= 0) {
      inSet.insert(Get(i)->Number);
      fresh = false;
    }
  std::vector<int32_t> listed;  // taken from the list here, returned when left unwritten
  int64_t end = -1;
  auto giveBack = [&](int32_t from) {
    for (int32_t j = from; j < Count(); ++j)
      if (std::find(listed.begin(), listed.end(), Get(j)->Number) != listed.end()) manager.Release(Get(j)->Number);
  };
  for (int32_t i = 0; i < Count(); ++i) {
    TClaster* c = Get(i);
    if (c->Number >= 0) continue;
    int32_t n = manager.TakeListed(stream);
    while (n >= 0 && inSet.count(n)) n = manager.TakeListed(stream);
    if (n >= 0) {
      listed.push_back(n);
    } else {
      if (end < 0) {
        const int64_t size = stream.Size();
        if (size < kKestorHeaderSize) {
          giveBack(0);
          return false;
        }
        end = TClasterManager::WholeClusters(size);
      }
      while (end <= INT32_MAX && inSet.count(static_cast<int32_t>(end))) ++end;
      if (end > INT32_MAX) {
        giveBack(0);
        return false;
      }
      n = static_cast<int32_t>(end++);
    }
    c->Number = n;
    inSet.insert(n);
  }
  first = Get(0)->Number;
  for (int32_t i = 0; i < Count(); ++i) {
    TClaster* c = Get(i);
    c->Header.Prev = i > 0 ? Get(i - 1)->Number : -1;
    c->Header.Next = i + 1 < Count() ? Get(i + 1)->Number : -1;
    if (!c->WriteAll(stream)) {
      if (fresh) {
        // Written ones are whole clusters of the file; one cut back from the end is not.
        const int64_t whole = TClasterManager::WholeClusters(stream.Size());
        for (int32_t j = 0; j < Count(); ++j) {
          const int32_t n = Get(j)->Number;
          if (n < whole && (j < i || std::find(listed.begin(), listed.end(), n) != listed.end())) manager.Release(n);
        }
      } else {
        giveBack(i);
      }
      return false;
    }
  }
  return true;
}

bool TBaseClastersSet::Delete(int32_t first, TStream& stream, TClasterManager& manager) {
  if (!Load(first, stream)) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    TClaster* c = Get(i);
    // MarkFree resets Number to -1, so it is kept for Release.
    const int32_t n = c->Number;
    if (!c->MarkFree(stream)) {
      Clear();
      return false;
    }
    manager.Release(n);
  }
  Clear();
  return true;
}

bool TBaseClastersSet::Refill(int32_t first, TStream& stream, TClasterManager& manager, const void* buffer,
                              int32_t length) {
  Clear();
  if (buffer == nullptr || length <= 0) return false;
  if (first >= 0 && !Load(first, stream)) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t sum = 0;
  int32_t i = 0;
  // For 5000 bytes over three clusters the lengths are 4096, 904 and 0, and the third is freed. i
  // stays put after DeleteAt, which moves the next cluster into its place.
  while (i < Count()) {
    TClaster* c = Get(i);
    const int32_t len = sum >= length ? 0 : std::min(kClasterDataSize, length - sum);
    if (len > 0) {
      if (!c->SetData(bytes + sum, len)) return false;
      sum += len;
      ++i;
      continue;
    }
    const int32_t n = c->Number;
    if (!c->MarkFree(stream)) return false;
    manager.Release(n);
    DeleteAt(i);
  }
  // For 10000 bytes over one old cluster, two are added here, with 4096 and 1808 bytes.
  while (sum < length) {
    const int32_t len = std::min(kClasterDataSize, length - sum);
    auto* c = new TClaster;
    if (!c->SetData(bytes + sum, len) || !Add(c)) {
      delete c;
      return false;
    }
    sum += len;
  }
  return true;
}

int64_t TBaseClastersSet::TotalUsed() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += Get(i)->Header.Used;
  return total;
}

bool TBaseClastersSet::CopyTo(void* buffer, int64_t length) const {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TClaster* c = Get(i);
    const int32_t used = c->Header.Used;
    if (used < 1 || !c->Data || done + used > length) return false;
    std::memcpy(out + done, c->Data.get(), static_cast<size_t>(used));
    done += used;
  }
  return true;
}
