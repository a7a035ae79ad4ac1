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

int32_t TClasterManager::TakeListed(TStream& stream) {
  while (Count() > 0) {
    const int32_t n = At(0);
    DeleteAt(0);
    Dirty = true;
    if (Verified || LooksFree(stream, n)) return n;
  }
  return -1;
}

int32_t TClasterManager::Allocate(TStream& stream) {
  const int32_t listed = TakeListed(stream);
  if (listed >= 0) return listed;
  const int64_t size = stream.Size();
  if (size < kKestorHeaderSize) return -1;
  const int64_t n = WholeClusters(size);
  return n > INT32_MAX ? -1 : static_cast<int32_t>(n);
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
