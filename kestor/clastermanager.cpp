/*
 * Hands out cluster numbers from the list of freed ones or from the end of the file, and converts
 * that list to and from the header table. Allocate writes nothing, so a number taken from the end
 * must be written before the next call, or that call returns it again.
 */
#include "clastermanager.h"

#include "claster.h"

namespace {

// True when cluster n can be read and is not marked as part of a chain.
bool LooksFree(TStream& stream, int32_t n) {
  try {
    return ReadClasterHeader(stream, n).Number != n;
  } catch (const EStreamError&) {
    return false;
  }
}

}  // namespace

int32_t TClasterManager::Allocate(TStream& stream) {
  while (Count() > 0) {
    const int32_t n = At(0);
    DeleteAt(0);
    Dirty = true;
    if (LooksFree(stream, n)) return n;
  }
  const int64_t x = stream.Size() - kKestorHeaderSize;
  // A file of 14460 bytes gives x = 8224, or cluster 2.
  if (x < 0 || x % kClasterSize != 0 || x / kClasterSize > INT32_MAX) return -1;
  return static_cast<int32_t>(x / kClasterSize);
}

bool TClasterManager::Release(int32_t n) {
  if (n < 0) return false;
  auto* item = new int32_t(n);
  // The list owns item only once Add succeeds.
  if (!Add(item)) {
    delete item;
    return false;
  }
  Dirty = true;
  return true;
}

void TClasterManager::FillTable(uint8_t* table) const {
  for (int32_t i = 0; i < kFreeTableEntries; ++i) PutInt32LE(table + 4 * i, i < Count() ? At(i) : -1);
}

bool TClasterManager::LoadTable(const uint8_t* table) {
  for (int32_t i = 0; i < kFreeTableEntries; ++i) {
    const int32_t n = GetInt32LE(table + 4 * i);
    if (n < 0) break;
    auto* item = new int32_t(n);
    if (!Add(item)) {
      delete item;
      break;
    }
  }
  return true;
}
