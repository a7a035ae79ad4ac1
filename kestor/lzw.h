// The LZW coder of compressed files in the container: 12-bit codes that are slot
// numbers of a 4096-slot hashed string table, the two lead-in characters "L","Z"
// coded before the data, no table reset once it is full.
//
// Stream:
//   offset  size  content
//   0       4     Total: int32 little-endian, the number of uncompressed bytes
//   4       n     codes, two to three bytes, high bits first:
//                   b1 = c1 >> 4; b2 = (c1 & 15) << 4 | c2 >> 8; b3 = c2 & 255;
//                 an odd last code takes two bytes, b2 = (c1 & 15) << 4
// The first two codes are always 0xF8C ("L") and 0xF9A ("Z"), so every stream goes
// on with F8 CF 9A after its length. Entries are placed by the hash and probing
// rules of InsertEntry; since codes are slots, any other placement gives other bytes.
#pragma once

#include <cstdint>

#include "stream.h"

constexpr int32_t kLZWSlots = 4096;
constexpr uint16_t kLZWRoot = 0xFFFE;     // Prefix of a single character and of an empty slot
constexpr uint16_t kLZWEnd = 0xFFFF;      // end of a collision chain
constexpr uint16_t kLZWNone = 0xFFFD;     // no pending code
constexpr int32_t kLZWMaxExpanded = 64001;  // the largest Total the expander accepts

struct TLZWEntry {
  uint16_t Prefix;  // slot of the string without its last character, kLZWRoot for roots
  uint8_t Char;     // last character of the string
  uint8_t Used;
  uint16_t Next;    // next slot of the same collision chain
};

struct TLZWState {
  TLZWEntry Table[kLZWSlots];
  uint64_t UsedBits[kLZWSlots / 64];  // Used of every slot, one bit each, for probing
  uint16_t Count;     // entries in the table
  uint16_t LastSlot;  // slot most recently taken by probing
};

// Empties the table and enters the 256 roots, 255 down to 0; each lands in its home
// slot 0xF00 + (c xor 0xC0). Expects a zeroed state (LastSlot and Char start at 0).
void LZWInitTable(TLZWState& state);
// Home slot of the string (prefix, c).
inline uint16_t LZWHash(uint16_t prefix, uint8_t c) {
  return static_cast<uint16_t>(((static_cast<uint32_t>(prefix) << 5) ^ c) & 0xFFF);
}
// Enters (prefix, c) while the table has room: its home slot when free, otherwise
// the first free slot from the chain end + 131 (below 2048 entries) or from
// LastSlot (from 2048 on), linked behind the chain end.
void LZWInsertEntry(TLZWState& state, uint16_t prefix, uint8_t c);

// The expansion TExpandClass::Expand does, without a coder object (whose fresh
// table the expansion never uses): `totalOut` gets the stream's Total once read.
bool LZWExpand(const void* buffer, int32_t length, TStream* stream, int32_t& totalOut);

class TBaseDecoderClass {
 public:
  TBaseDecoderClass();
  virtual ~TBaseDecoderClass() = default;
  TBaseDecoderClass(const TBaseDecoderClass&) = delete;
  TBaseDecoderClass& operator=(const TBaseDecoderClass&) = delete;

  // Back to a fresh table and Total 0.
  virtual void Reset();
  virtual bool Finish(TStream& stream) = 0;

  TLZWState State;
  int32_t Total = 0;
};

class TCompressClass : public TBaseDecoderClass {
 public:
  // Writes the compressed form of `length` bytes into `stream` from position 0.
  // False for a missing stream, an empty buffer (the stream then holds only the
  // four zero bytes of Total) or a stream failure. One file per object; State
  // holds the table the file left, and a second call starts from a fresh one.
  bool Compress(const void* buffer, int32_t length, TStream* stream);
  // Puts Total into the first four bytes and returns to the end.
  bool Finish(TStream& stream) override;
};

class TExpandClass : public TBaseDecoderClass {
 public:
  // Expands the stream image of `length` bytes into `stream` at its position.
  // Fails on a missing buffer or stream, fewer than 7 bytes, a wrong lead-in, a
  // Total above 64,001 or input that ends before Total bytes; what was expanded
  // before a failure past the checks is still written. A Total of 0 or below gives nothing and true.
  // The expander builds its table in working storage of its own; State keeps
  // the fresh table.
  bool Expand(const void* buffer, int32_t length, TStream* stream);
  bool Finish(TStream& stream) override;
};
