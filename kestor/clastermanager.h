// The list of free clusters of a container and the allocation of clusters: freed
// numbers are used first in, first out, then the file grows by one cluster.
#pragma once

#include <cstdint>

#include "basearray.h"
#include "claster.h"
#include "stream.h"

// Entries of the free-cluster table in the header (1001 int32, -1 when empty).
constexpr int32_t kFreeTableEntries = 1001;
constexpr int32_t kFreeTableBytes = kFreeTableEntries * 4;

class TClasterManager : public TBaseArray {
 public:
  TClasterManager() = default;
  ~TClasterManager() override { Clear(); }

  void FreeItem(void* item) override { delete static_cast<int32_t*>(item); }
  int32_t At(int32_t index) const { return *static_cast<int32_t*>(GetItem(index)); }

  // The cluster to use next, or -1. A listed number is handed out only when its
  // header reads back and does not claim the cluster for a chain (or, once the
  // list is Verified, as it stands); other entries are dropped, so two chains
  // never share a cluster. Without a usable entry the answer is the cluster just
  // past the last whole one: a partial cluster at the end (a write cut short) is
  // written over. Taking from the list sets Dirty; taking from the end does not.
  int32_t Allocate(TStream& stream);
  // The first usable listed number (taken out of the list), or -1 when none is left.
  int32_t TakeListed(TStream& stream);
  // The number of whole clusters in a file of `size` bytes.
  static int64_t WholeClusters(int64_t size) {
    return size < kKestorHeaderSize ? 0 : (size - kKestorHeaderSize) / kClasterSize;
  }
  // File offset of cluster n.
  static constexpr int64_t ClusterOffset(int32_t n) {
    return kKestorHeaderSize + static_cast<int64_t>(n) * kClasterSize;
  }
  // Appends n (n >= 0) and sets Dirty; false and nothing done for a negative n.
  bool Release(int32_t n);
  // Writes the 1001 table entries (little-endian): the list's first 1001 numbers,
  // then -1. Never writes past the table.
  void FillTable(uint8_t* table) const;
  // Appends entries from the first up to the first negative one or all 1001.
  bool LoadTable(const uint8_t* table);

  bool Dirty = false;  // changed since the last save to the header
  // Set once every entry has been checked against every chain of the container
  // (before the first write of a session): entries then need no look at their clusters.
  bool Verified = false;
};
