#include "lzw.h"

#include <cstring>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace {

constexpr uint16_t kRootL = 0xF8C;
// The expander keeps positions in its text (lead-in and Total bytes) as 16 bits.
static_assert(2 + kLZWMaxExpanded < 65536);

inline uint16_t RootSlot(uint8_t c) { return static_cast<uint16_t>(0xFC0 ^ c); }

// The first slot from s on (round the end) whose Used is 0, as the probe one
// slot at a time would find it, a word of the bit mirror at a time. The table
// has a free slot whenever an entry is placed.
inline uint16_t FirstFree(const TLZWState& st, uint16_t s) {
  uint32_t w = s >> 6;
  uint64_t free = ~st.UsedBits[w] & (~uint64_t{0} << (s & 63));
  for (int n = 0; n <= 64 && free == 0; ++n) {
    w = (w + 1) & 63;
    free = ~st.UsedBits[w];
  }
  return static_cast<uint16_t>((w << 6) + static_cast<uint32_t>(__builtin_ctzll(free)));
}

// Places (prefix, c) behind `chainEnd`, the last slot of the chain of home slot h;
// answers the slot taken.
inline uint16_t PlaceEntry(TLZWState& st, uint16_t h, uint16_t chainEnd, uint16_t prefix, uint8_t c) {
  TLZWEntry* t = st.Table;
  uint16_t slot = h;
  if (t[h].Used) {
    slot = FirstFree(st, st.Count < 2048 ? static_cast<uint16_t>((chainEnd + 131) & 0xFFF) : st.LastSlot);
    t[chainEnd].Next = slot;
    st.LastSlot = slot;
  }
  t[slot] = TLZWEntry{prefix, c, 1, kLZWEnd};
  st.UsedBits[slot >> 6] |= uint64_t{1} << (slot & 63);
  ++st.Count;
  return slot;
}

// The last slot of the collision chain through a slot, kept as a union-find whose
// root is the chain's tail: chains only ever grow at their tails, each slot has at
// most one predecessor, so they are disjoint lists and the walk along Next to the
// end (several unpredictable steps) becomes a near-constant lookup.
class TChainTails {
 public:
  TChainTails() {
    for (uint32_t i = 0; i < kLZWSlots; ++i) parent_[i] = static_cast<uint16_t>(i);
  }
  uint16_t Find(uint16_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  // `slot` was linked behind the tail `end`.
  void Linked(uint16_t end, uint16_t slot) { parent_[end] = slot; }

 private:
  uint16_t parent_[kLZWSlots];
};

// Enters (prefix, c) as LZWInsertEntry does, finding the chain end through `tails`.
inline uint16_t InsertWithTails(TLZWState& st, TChainTails& tails, uint16_t prefix, uint8_t c) {
  const uint16_t h = LZWHash(prefix, c);
  const uint16_t e = st.Table[h].Used ? tails.Find(h) : h;
  const uint16_t slot = PlaceEntry(st, h, e, prefix, c);
  if (slot != h) tails.Linked(e, slot);
  return slot;
}

// The compressor's lookup of (prefix, c): an exact hash beside the slot table. An
// entry is always reachable from its home slot and the coder never enters a string
// twice, so this finds what the walk along the collision chain would find, in
// about one probe instead of several. Linear probing without wrap-around: the
// table has room behind its last home for every string there can be.
class TStringIndex {
 public:
  // Answered when the string is absent: a root slot, never the slot of a string
  // this index holds.
  static constexpr uint32_t kMissing = 0xFFF;
  TStringIndex() : cells_(new uint32_t[kCells]) { std::memset(cells_.get(), 0xFF, sizeof(uint32_t) * kCells); }
  uint32_t Find(uint16_t prefix, uint8_t c) const {
    const uint32_t want = Key(prefix, c) << 12;
    for (uint32_t i = Home(prefix, c);; i += 4) {
      const uint32_t* p = cells_.get() + i;
#ifdef __SSE2__
      // Four cells at once. A string sits before the first empty cell of its probe
      // run, so the first cell whose key matches is the answer; when the wanted
      // key is that of an empty cell, the match is an empty cell, whose slot bits
      // are kMissing.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit =
          _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(static_cast<int>(0xFFFFF000u))),
                          _mm_set1_epi32(static_cast<int>(want)));
      const __m128i empty = _mm_cmpeq_epi32(v, _mm_set1_epi32(-1));
      const unsigned hm = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hit)));
      const unsigned em = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(empty)));
      if (__builtin_expect((hm | em) == 0, 0)) continue;
      const uint32_t cell = p[__builtin_ctz(hm | 0x10u)];  // p[4] exists: padding
      return hm != 0 ? (cell & 0xFFF) : kMissing;
#else
      for (int k = 0; k < 4; ++k) {
        if ((p[k] & 0xFFFFF000u) == want) return p[k] & 0xFFF;
        if (p[k] == kEmpty) return kMissing;
      }
#endif
    }
  }
  void Add(uint16_t prefix, uint8_t c, uint16_t slot) {
    uint32_t i = Home(prefix, c);
    while (cells_[i] != kEmpty) ++i;
    cells_[i] = (Key(prefix, c) << 12) | slot;
  }

 private:
  // A cell holds the 20-bit key (prefix, character) above the 12-bit slot.
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  static constexpr uint32_t kHomes = 8192;  // at most 3840 strings: under half full
  static constexpr uint32_t kCells = kHomes + kLZWSlots + 8;
  static uint32_t Key(uint16_t prefix, uint8_t c) { return (static_cast<uint32_t>(prefix) << 8) | c; }
  static uint32_t Home(uint16_t prefix, uint8_t c) { return (Key(prefix, c) * 2654435761u) >> 19; }
  std::unique_ptr<uint32_t[]> cells_;
};

// Packs 12-bit codes high bits first: two codes make three bytes, and a last odd
// code ends in a byte whose low half is zero. Whole bytes are stored as they fill;
// the store is unconditional so that a conditional emit costs no branch. The
// buffer needs 4 bytes of slack.
class TCodeWriter {
 public:
  explicit TCodeWriter(uint8_t* out) : out_(out) {}
  void Emit(uint16_t code, bool emit = true) {
    const uint64_t acc = emit ? ((acc_ << 12) | code) : acc_;
    const unsigned bits = emit ? bits_ + 12 : bits_;  // 0, 4, 12 or 16
    const uint32_t v = static_cast<uint32_t>(acc << (32 - bits));
    out_[0] = static_cast<uint8_t>(v >> 24);
    out_[1] = static_cast<uint8_t>(v >> 16);
    out_ += bits >> 3;
    bits_ = bits & 7;
    acc_ = acc & ((1u << bits_) - 1);
  }
  void Flush() {
    if (bits_ != 0) *out_++ = static_cast<uint8_t>(acc_ << (8 - bits_));
    bits_ = 0;
    acc_ = 0;
  }
  uint8_t* End() const { return out_; }

 private:
  uint8_t* out_;
  uint64_t acc_ = 0;  // bits not yet stored (fewer than 8)
  unsigned bits_ = 0;
};

// Copies n bytes from an earlier part of the same buffer (src + n <= dst). Short
// strings go as two 8-byte words, which may read past src + n and write past
// dst + n: the caller's buffer has the slack.
inline void CopyString(uint8_t* dst, const uint8_t* src, int32_t n) {
  if (n <= 16) {
    uint64_t w0, w1;
    std::memcpy(&w0, src, 8);
    std::memcpy(&w1, src + 8, 8);
    std::memcpy(dst, &w0, 8);
    std::memcpy(dst + 8, &w1, 8);
  } else {
    std::memcpy(dst, src, static_cast<size_t>(n));
  }
}

}  // namespace

void LZWInitTable(TLZWState& state) {
  for (TLZWEntry& e : state.Table) {
    e.Used = 0;
    e.Prefix = kLZWRoot;
    e.Next = kLZWEnd;
  }
  state.Count = 0;
  for (int c = 255; c >= 0; --c) LZWInsertEntry(state, kLZWRoot, static_cast<uint8_t>(c));
}

void LZWInsertEntry(TLZWState& state, uint16_t prefix, uint8_t c) {
  if (state.Count >= kLZWSlots) return;
  const uint16_t h = LZWHash(prefix, c);
  uint16_t e = h;
  if (state.Table[h].Used)
    while (state.Table[e].Next != kLZWEnd) e = state.Table[e].Next;
  PlaceEntry(state, h, e, prefix, c);
}

TBaseDecoderClass::TBaseDecoderClass() { TBaseDecoderClass::Reset(); }

namespace {

// The zeroed and initialised state, built once: every coder starts from a copy,
// which costs less than building the table for each small file.
const TLZWState& InitialState() {
  static const TLZWState initial = [] {
    TLZWState st;
    std::memset(&st, 0, sizeof st);
    LZWInitTable(st);
    return st;
  }();
  return initial;
}

}  // namespace

void TBaseDecoderClass::Reset() {
  std::memcpy(&State, &InitialState(), sizeof State);
  Total = 0;
}

bool TCompressClass::Compress(const void* buffer, int32_t length, TStream* stream) {
  if (stream == nullptr) return false;
  try {
    if (stream->Seek(0, TSeekOrigin::soBeginning) != 0) return false;
    WriteInt32(*stream, 0);
    if (buffer == nullptr || length <= 0) return false;

    // At most one code per coded character ("L", "Z" and the data), 1.5 bytes
    // each, and the writer's slack.
    std::unique_ptr<uint8_t[]> out(new uint8_t[(static_cast<size_t>(length) + 2) * 3 / 2 + 8]);
    TCodeWriter w(out.get());
    TStringIndex index;
    TChainTails tails;
    TLZWState& st = State;
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint16_t cur = kRootL;
    // The coded text is "L", "Z", then the data; "L" is already current. While
    // the table has room, a string not found is entered.
    auto step = [&](uint8_t x) {
      const uint32_t found = index.Find(cur, x);
      if (found != TStringIndex::kMissing) {
        cur = static_cast<uint16_t>(found);
        return;
      }
      index.Add(cur, x, InsertWithTails(st, tails, cur, x));
      w.Emit(cur);
      cur = RootSlot(x);
    };
    step('Z');
    int32_t i = 0;
    for (; i < length && st.Count < kLZWSlots; ++i) step(in[i]);
    // Once the table is full it never changes: only lookups and codes remain.
    for (; i < length; ++i) {
      const uint8_t x = in[i];
      const uint32_t found = index.Find(cur, x);
      const bool miss = found == TStringIndex::kMissing;
      w.Emit(cur, miss);
      cur = miss ? RootSlot(x) : static_cast<uint16_t>(found);
    }
    w.Emit(cur);
    w.Flush();
    stream->WriteBuffer(out.get(), w.End() - out.get());
    Total = length;
    return Finish(*stream);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCompressClass::Finish(TStream& stream) {
  try {
    const int64_t end = stream.Position();
    if (stream.Seek(0, TSeekOrigin::soBeginning) != 0) return false;
    WriteInt32(stream, Total);
    return stream.Seek(end, TSeekOrigin::soBeginning) == end;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TExpandClass::Expand(const void* buffer, int32_t length, TStream* stream) {
  if (buffer == nullptr || stream == nullptr || length < 7) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  TLZWState& st = State;
  const TLZWEntry* t = st.Table;
  Total = GetInt32LE(in);
  uint16_t a = static_cast<uint16_t>((in[4] << 4) | (in[5] >> 4));
  uint16_t b = static_cast<uint16_t>(((in[5] & 15) << 8) | in[6]);
  if (t[a].Char != 'L' || t[b].Char != 'Z') return false;
  if (Total > kLZWMaxExpanded) return false;
  if (Total <= 0) return true;

  try {
    // Every string of the table is a run of the decoded text "L", "Z", data: an
    // entry (a, f) is the string decoded for a followed by the first character
    // of the next one. So the table keeps where each string stands, and a code
    // is copied from there instead of walked along its prefixes. The buffer
    // holds the lead-in, Total bytes, one whole string past them and the slack
    // of the short copy.
    const int32_t end = 2 + Total;
    std::vector<uint8_t> text(static_cast<size_t>(end) + kLZWSlots + 16);
    uint8_t* out = text.data();
    out[0] = 'L';
    out[1] = 'Z';
    // Start and length of each slot's string in the text (which is shorter than 65,536).
    uint16_t at[kLZWSlots];
    uint16_t len[kLZWSlots];
    TChainTails tails;
    int32_t prev2 = 0, prev2Len = 1;  // the string before the last one ("L")
    int32_t prev = 1, prevLen = 1;    // the last string decoded ("Z")
    int32_t pos = 2;
    int64_t k = 2;  // index of the next code
    bool ok = true;
    while (pos < end) {
      if (st.Count < kLZWSlots) {
        const uint16_t slot = InsertWithTails(st, tails, a, out[prev]);
        at[slot] = static_cast<uint16_t>(prev2);
        len[slot] = static_cast<uint16_t>(prev2Len + 1);
      }
      a = b;
      const int64_t o = 4 + 3 * (k / 2);
      if ((k & 1) == 0) {
        if (o + 1 >= length) { ok = false; break; }
        b = static_cast<uint16_t>((in[o] << 4) | (in[o + 1] >> 4));
      } else {
        if (o + 2 >= length) { ok = false; break; }
        b = static_cast<uint16_t>(((in[o + 1] & 15) << 8) | in[o + 2]);
      }
      ++k;
      // A string takes at most one more character than the longest before it,
      // and the table fills within 3840 codes, so no string reaches 4096
      // characters; the check keeps the copy inside the buffer regardless.
      const bool known = t[b].Used != 0;
      const int32_t n = !known ? prevLen + 1 : t[b].Prefix == kLZWRoot ? 1 : len[b];
      if (n >= kLZWSlots) { ok = false; break; }
      if (!known) {
        // The code the coder entered in its last step, not yet in this table:
        // the last string followed by its first character.
        CopyString(out + pos, out + prev, prevLen);
        out[pos + prevLen] = out[prev];
      } else if (n == 1) {
        out[pos] = t[b].Char;
      } else {
        CopyString(out + pos, out + at[b], n);
      }
      prev2 = prev;
      prev2Len = prevLen;
      prev = pos;
      prevLen = n;
      pos += n;
    }
    if (pos > end) pos = end;
    stream->WriteBuffer(out + 2, pos - 2);
    return ok && Finish(*stream);
  } catch (const std::exception&) {
    return false;
  }
}

bool TExpandClass::Finish(TStream&) { return true; }
