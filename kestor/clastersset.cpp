/*
 * Holds one chain as an ordered list of clusters and converts it to and from a byte string. To
 * write, Refill spreads the bytes over the old chain's clusters and new ones, and Save then gives
 * numbers and links; to read, Load follows the links and CopyTo joins the data.
 */
#include "clastersset.h"

#include <algorithm>
#include <cstring>
#include <vector>

bool TBaseClastersSet::Load(int32_t first, TStream& stream) {
  Clear();
  if (first < 0) return false;
  // Every cluster the file can hold, partial last one included; a chain visits
  // each at most once.
  const int64_t size = stream.Size();
  // Rounds up: 4212 bytes after the header give (4212 + 4111) / 4112 = 2, so cluster 1 may be
  // tried and Read decides whether enough of it is there.
  const int64_t limit = size < kKestorHeaderSize ? 0 : (size - kKestorHeaderSize + kClasterSize - 1) / kClasterSize;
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
  for (int32_t i = 0; i < Count(); ++i) {
    TClaster* c = Get(i);
    if (c->Number < 0) {
      c->Number = manager.Allocate(stream);
      if (c->Number < 0) return false;
    }
    if (i == 0) first = c->Number;
    // Written before the next Allocate, which finds a new cluster by the file's size and would
    // otherwise return the same number.
    if (!c->WriteAll(stream)) return false;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TClaster* c = Get(i);
    // Both neighbours' numbers are needed, and a new cluster to the right has one only after the
    // first pass.
    c->Header.Prev = i > 0 ? Get(i - 1)->Number : -1;
    c->Header.Next = i + 1 < Count() ? Get(i + 1)->Number : -1;
    if (!c->WriteHeader(stream)) return false;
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
