// The open container file and its chain operations: every byte string above this
// layer (a file's stored bytes, the directory) is read and written here as a chain
// of clusters named by its first cluster.
//
// Header, 6236 bytes at offset 0 (int32 little-endian):
//   offset  size  field
//   0       8     "DATA" and four zero bytes
//   8       4     1
//   12      4     1
//   16      4     DirFirst   first cluster of the directory chain, -1 for none
//   20      4     DirLength  length of the directory string
//   24      2151  zero
//   2175    1     0
//   2176    4     -1
//   2180    44    zero
//   2224    8     "DATA" and four zero bytes
//   2232    4004  free table: 1001 cluster numbers in allocation order; the first
//                 negative entry ends it; empty entries -1
// Bytes 0..2231 are the header record the container keeps; the table belongs to
// the free list. Each is written by reading all 6236 bytes, replacing its part and
// writing them back. Nothing reads the signatures or the fixed fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "clastermanager.h"
#include "clastersset.h"
#include "stream.h"

constexpr int32_t kHeaderRecordSize = 2232;
constexpr int32_t kHeaderDirFirst = 16;
constexpr int32_t kHeaderDirLength = 20;

class TKestorAccessor {
 public:
  // A new container file (created, or an existing one emptied) with a fresh header
  // and an empty free table. Throws EStreamError when it cannot be made.
  static std::unique_ptr<TKestorAccessor> Create(const std::filesystem::path& path);
  // An existing container file, held exclusively; loads the free list. Throws
  // EStreamError when it cannot be opened or is shorter than the header.
  static std::unique_ptr<TKestorAccessor> Open(const std::filesystem::path& path);
  // Over a stream the caller provides (a memory image); `fresh` writes a new header
  // as Create does, otherwise the free list is loaded as Open does. Throws like them.
  TKestorAccessor(std::unique_ptr<TStream> stream, bool fresh);
  // Saves a free list still changed by a failed operation, then closes the file.
  ~TKestorAccessor();
  TKestorAccessor(const TKestorAccessor&) = delete;
  TKestorAccessor& operator=(const TKestorAccessor&) = delete;

  // True only when the chain at `first` holds exactly `length` bytes, now in `buffer`.
  bool ReadChain(int32_t first, void* buffer, int32_t length);
  // The same into `out`, which is sized only once the chain has shown it holds
  // `length` bytes (lengths come from files and must not size memory on their own).
  // `clusters`, when given, gets the chain's cluster numbers in order (empty on failure, as `out` is).
  bool ReadChain(int32_t first, int32_t length, std::vector<uint8_t>& out,
                 std::vector<int32_t>* clusters = nullptr);
  // The chain's `length` bytes in a buffer the accessor keeps (valid until its
  // next read), or null unless the chain holds exactly that many; the checks
  // are those of ReadChain.
  const uint8_t* ReadStored(int32_t first, int32_t length);
  // Lets a large buffer of ReadStored go.
  void TrimReadBuffer();
  // Stores the bytes in a new chain; `first` is set only on success.
  bool WriteNewChain(int32_t& first, const void* buffer, int32_t length);
  // Stores the bytes in the chain at `first`, keeping its first cluster, growing
  // it or freeing its surplus clusters.
  bool RewriteChain(int32_t first, const void* buffer, int32_t length);
  // Frees every cluster of the chain.
  bool DeleteChain(int32_t first);
  // The chain operations answer true only when every step and the free-list save
  // that follows a change succeeded; a changed list is saved after a failure too.
  // A Verified list (the container's, once swept or made new) is saved only by
  // SaveFreeList and at the end, not after each operation.

  // A record's chain is replaced without touching what the directory on disk
  // names: until the header switches to a new directory, the old one must still
  // find every file whole. A chain the directory on disk names is never written
  // over or freed before the switch, only noted in Superseded. Other chains
  // (made since the open) change in place.
  //
  // Stores the bytes for a record whose chain starts at `first` (-1: none yet);
  // `first` names the chain that holds them afterwards.
  bool StoreChain(int32_t& first, const void* buffer, int32_t length);
  // A record lets go of its chain: freed now, or after the switch when on disk.
  bool DropChain(int32_t first);
  // Frees each chain up to where its links stop being sound, then saves the list once.
  bool ReleaseChains(const std::vector<int32_t>& firsts);
  // Marks the first cluster of every chain the directory on disk names.
  void NameOnDisk(int32_t first);
  void ForgetOnDisk() { onDisk_.clear(); }
  bool NamedOnDisk(int32_t first) const {
    return first >= 0 && static_cast<size_t>(first) < onDisk_.size() && onDisk_[static_cast<size_t>(first)];
  }
  std::vector<int32_t> Superseded;

  bool ReadHeaderRecord(uint8_t* dest);        // kHeaderRecordSize bytes
  bool WriteHeaderRecord(const uint8_t* src);  // kHeaderRecordSize bytes
  bool WriteFreshHeader();
  bool SaveFreeList();
  bool LoadFreeList();

  // The descriptor of the disk file, or -1 over a memory stream.
  int Handle() const { return handle_; }

  std::unique_ptr<TStream> Stream;
  TClasterManager Manager;
  TBaseClastersSet Chain;  // work space of every chain operation

 private:
  bool ReadWholeHeader(uint8_t* image);
  bool WriteWholeHeader(const uint8_t* image);
  // Ends a writing chain operation: saves a changed free list, clears the work chain.
  bool FinishWrite(bool ok);
  // The chain's bytes appended to `into`, or without it in scratch_[0, length).
  bool GatherChain(int32_t first, int32_t length, std::vector<uint8_t>* into, std::vector<int32_t>* clusters);
  // The scratch buffer of at least `size` bytes, its first `keep` kept.
  uint8_t* Scratch(size_t size, size_t keep);
  static constexpr size_t kKeptReadBuffer = 256 * 1024;
  std::unique_ptr<uint8_t[]> scratch_;
  size_t scratchSize_ = 0;
  std::vector<int32_t> visited_;
  int handle_ = -1;
  std::vector<bool> onDisk_;
};
