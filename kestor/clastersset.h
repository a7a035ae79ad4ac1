// One chain of clusters in memory, in chain order: loading it from the file,
// filling it with a byte string and saving it with its links.
#pragma once

#include <cstdint>

#include "basearray.h"
#include "claster.h"
#include "clastermanager.h"

class TBaseClastersSet : public TOwningArray<TClaster> {
 public:
  // Reads the chain that starts at `first`, following Next. Fails (and holds
  // nothing) when a cluster does not read, when the chain comes back to a cluster
  // it already holds, or when it names a cluster past the last whole one.
  bool Load(int32_t first, TStream& stream);
  // Gives every cluster without a number one from `manager` (listed numbers first,
  // then past the end), then writes each cluster once, whole, with Prev and Next.
  // `first` gets the first cluster's number (-1 on an early failure). Listed
  // numbers of clusters a failure left unwritten go back to the list.
  bool Save(TStream& stream, TClasterManager& manager, int32_t& first);
  // Loads the chain and frees each cluster on disk and in the manager, in order.
  bool Delete(int32_t first, TStream& stream, TClasterManager& manager);
  // Makes the set hold `length` bytes, 4096 to a cluster: the chain at `first`
  // (when first >= 0) is reused in order, surplus clusters are freed at once and
  // new clusters (number -1) are appended; Save then writes it.
  bool Refill(int32_t first, TStream& stream, TClasterManager& manager, const void* buffer, int32_t length);
  // Sum of Used over the clusters.
  int64_t TotalUsed() const;
  // Copies the used bytes in order; fails on a cluster without data or when the
  // bytes would exceed `length`.
  bool CopyTo(void* buffer, int64_t length) const;
};
