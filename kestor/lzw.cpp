#include "lzw.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kRootL = 0xF8C;
// Non-root entries never sit in the root slots 0xF00..0xFFF.
constexpr uint32_t kFirstRoot = 0xF00;
// Where the decoded text starts in the expander's buffer: the 256 byte values
// (the strings of the roots) and the lead-in "LZ" come before it.
constexpr uint32_t kAlphabet = 256;
constexpr uint32_t kTextStart = kAlphabet + 2;
// The expander keeps string starts in its text as 16 bits.
static_assert(kTextStart + kLZWMaxExpanded < 65536);

inline uint32_t RootSlot(uint32_t c) { return 0xFC0 ^ c; }

// Selects written as conditional moves. Where a condition is as good as random
// a branch is mispredicted half the time, and GCC turns plain conditionals
// into branches.
//   x < limit ? a : b
template <uint32_t limit>
inline uint32_t SelectBelow(uint32_t x, uint32_t a, uint32_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
  asm("cmpl %[lim], %[x]\n\tcmovbl %[a], %[r]" : [r] "+r"(b) : [x] "r"(x), [lim] "i"(limit), [a] "r"(a) : "cc");
  return b;
#else
  return x < limit ? a : b;
#endif
}
//   c != 0 ? a : b
inline uint32_t SelectIf(uint32_t c, uint32_t a, uint32_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
  asm("testl %[c], %[c]\n\tcmovnel %[a], %[r]" : [r] "+r"(b) : [c] "r"(c), [a] "r"(a) : "cc");
  return b;
#else
  return c != 0 ? a : b;
#endif
}
// The end of a compressor step: when found is a string (below 1 << 14) it
// becomes z; otherwise root does and n counts the code stored for the old z.
inline void TakeOrCount(uint32_t found, uint32_t root, uint32_t& z, size_t& n) {
#if defined(__x86_64__) && defined(__GNUC__)
  asm("cmpl $0x4000, %[f]\n\tcmovbl %[f], %[r]\n\tsbbq $-1, %[n]" : [r] "+r"(root), [n] "+r"(n) : [f] "r"(found) : "cc");
  z = root;
#else
  n += found >= 0x4000;
  z = found < 0x4000 ? found : root;
#endif
}

// The first slot from s on (round the end) whose Used is 0, as the probe one
// slot at a time would find it, a word of the bit mirror at a time. The table
// has a free slot whenever an entry is placed.
inline uint32_t FirstFree(const uint64_t* usedBits, uint32_t s) {
  // The free slots of s's word from s on, moved down to bit 0.
  const uint64_t free = ~usedBits[s >> 6] >> (s & 63);
  if (__builtin_expect(free != 0, 1)) return s + static_cast<uint32_t>(__builtin_ctzll(free));
  for (uint32_t w = (s >> 6) + 1;; ++w) {
    const uint64_t f = ~usedBits[w & 63];
    if (f != 0) return ((w & 63) << 6) + static_cast<uint32_t>(__builtin_ctzll(f));
  }
}

// Writes the entry (prefix, c) into slot, the end of its chain.
inline void PutEntry(TLZWEntry& e, uint32_t prefix, uint32_t c) {
  const uint32_t head = prefix | (c << 16) | (1u << 24);  // Prefix, Char, Used
  static_assert(offsetof(TLZWEntry, Prefix) == 0 && offsetof(TLZWEntry, Char) == 2 &&
                offsetof(TLZWEntry, Used) == 3 && offsetof(TLZWEntry, Next) == 4);
  std::memcpy(&e, &head, 4);
  e.Next = kLZWEnd;
}

// Enters strings into a fresh table (the roots only) as LZWInsertEntry does,
// for the coders' loops, which keep the count and the last probed slot in
// locals and write them back at the end. The collision chains are kept as
// lists: a chain only grows at its tail and only by a slot that was free, so
// chains never merge, and the end of the chain through any slot is two lookups
// away instead of a walk along Next.
struct TChains {
  // A fresh table: every slot is a chain of its own.
  TChains() {
    for (uint32_t s = 0; s < kLZWSlots; ++s) head[s] = tail[s] = static_cast<uint16_t>(s);
  }
  uint16_t head[kLZWSlots];  // first slot of the chain a slot is in
  uint16_t tail[kLZWSlots];  // of a first slot: the last slot of its chain

  // Enters (prefix, c) while count is below 4096; answers its slot. Whether the
  // home slot is taken is as good as random, so both outcomes are worked out
  // and one is selected: a free home is a chain of its own (its head and tail
  // are itself), so linking "behind" it only touches the home, which is then
  // written whole.
  uint32_t Insert(TLZWState& st, uint32_t& count, uint32_t& last, uint32_t prefix, uint32_t c) {
    TLZWEntry* t = st.Table;
    const uint32_t h = ((prefix << 5) ^ c) & 0xFFF;
    const uint32_t list = head[h];
    const uint32_t end = tail[list];
    const uint32_t probed = FirstFree(st.UsedBits, SelectBelow<2048>(count, (end + 131) & 0xFFF, last));
    const uint32_t used = t[h].Used;
    const uint32_t slot = SelectIf(used, probed, h);
    last = SelectIf(used, probed, last);
    t[end].Next = static_cast<uint16_t>(slot);
    head[slot] = static_cast<uint16_t>(list);
    tail[list] = static_cast<uint16_t>(slot);
    PutEntry(t[slot], prefix, c);
    st.UsedBits[slot >> 6] |= uint64_t{1} << (slot & 63);
    ++count;
    return slot;
  }
};

// The compressor follows its current string as z, a spread form of the slot
// number that is a hash position of its own: 14 bits whose low twelve give the
// slot back, and in which the 256 roots (slots that differ only in their low
// eight bits) lie scattered.
constexpr uint32_t kZBits = 14;
constexpr uint32_t kZ = 1u << kZBits;
static_assert(kZ == 0x4000);  // TakeOrCount
inline uint32_t Spread(uint32_t slot) { return (slot ^ (slot << 6)) & (kZ - 1); }
inline uint32_t Unspread(uint32_t z) { return (z ^ ((z & 63) << 6)) & 0xFFF; }

// The compressor's lookup of (prefix, c): an open-addressed hash beside the slot
// table. An entry is always reachable from its home slot and the coder never
// enters a string twice, so this finds what the walk along the collision chain
// would find, in one read of two cells instead of a walk.
//
// A string (z, c) sits in cell z xor place(c) or in the cell after it. The cell
// holds c and which of the two it is (the tag, bits 14 to 22) and the z of the
// string's own slot xor place(c), so that the cell xor (tag | place) is that z,
// below 1 << 14, exactly when it is the wanted string; the other strings give
// values from 1 << 14 to 1 << 23, and an empty cell (all ones) more. Strings
// whose two cells were both taken go to a spill table keyed in full.
class TStringIndex {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;
  TStringIndex() {
    std::memset(cells_, 0xFF, sizeof cells_);
    std::memset(spill_, 0xFF, sizeof spill_);
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t place = (c * 0x9E3779B1u) >> (32 - kZBits);
      place_[c] = place;
      first_[c] = Tag(c, 0) | place;
      second_[c] = Tag(c, 1) | place;
      root_[c] = Spread(RootSlot(c));
    }
  }
  // The z of the root of c.
  uint32_t RootZ(uint8_t c) const { return root_[c]; }

  // The z of the string (z, c), or kAbsent; `at` is its first cell. Whether a
  // string is there is as good as random on most data: the answer comes by a
  // select, and the one branch (both cells taken by other strings) is rare.
  uint32_t Find(uint32_t z, uint8_t c, uint32_t& at) const {
    // 64 bits, so that the second cell is a displacement away.
    const size_t i = z ^ place_[c];
    const uint32_t s0 = cells_[i] ^ first_[c], s1 = cells_[i + 1] ^ second_[c];
    uint32_t r = SelectBelow<kZ>(s0, s0, s1);
    at = static_cast<uint32_t>(i);
    if (__builtin_expect(((s0 - kZ) | (s1 - kZ)) < (1u << 23), 0)) r = FindSpilled(z, c);
    return r;
  }
  uint32_t Find(uint32_t z, uint8_t c) const {
    uint32_t at;
    return Find(z, c, at);
  }
  // Enters the absent (z, c) whose first cell is `at`, with the z of its slot.
  void Add(uint32_t at, uint32_t z, uint8_t c, uint32_t slotZ) {
    const uint32_t second = cells_[at] != kEmpty;
    if (__builtin_expect(second == 0 || cells_[at + 1] == kEmpty, 1)) {
      // Which of the two is as good as random: no branch on it.
      const uint32_t cell = (at + second) & (kZ - 1);
      const uint32_t v = Tag(c, second) | (slotZ ^ place_[c]);
      cells_[cell] = v;
      if (cell == 0) cells_[kZ] = v;  // the cell after the last is a copy of the first
    } else {
      const uint32_t want = SpillKey(z, c);
      uint32_t k = SpillHome(want);
      while (spill_[k] != kEmpty) k = (k + 1) & (kSpill - 1);
      spill_[k] = want | Unspread(slotZ);
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  static uint32_t Tag(uint32_t c, uint32_t second) { return ((c << 1) | second) << kZBits; }
  // At most 3840 strings, so the spill table (linear probing) always has an
  // empty cell; a cell is the key (prefix slot, c) above the string's slot.
  static constexpr uint32_t kSpill = 4096;
  static uint32_t SpillKey(uint32_t z, uint8_t c) { return ((Unspread(z) << 8) | c) << 12; }
  static uint32_t SpillHome(uint32_t key) { return (key * 0x9E3779B1u) >> 20; }
  // Out of line, so that the fast path keeps its registers.
  __attribute__((noinline)) uint32_t FindSpilled(uint32_t z, uint8_t c) const {
    const uint32_t want = SpillKey(z, c);
    for (uint32_t k = SpillHome(want);; k = (k + 1) & (kSpill - 1)) {
      const uint32_t slot = spill_[k] ^ want;
      if (slot < kFirstRoot) return Spread(slot);
      if (spill_[k] == kEmpty) return kAbsent;
    }
  }
  // Per byte value: its place, its tags with the place, the z of its root.
  uint32_t place_[256], first_[256], second_[256], root_[256];
  uint32_t cells_[kZ + 1];
  uint32_t spill_[kSpill];
};

// One step of the compressor with the table full, without a branch: the current
// string's code goes to out[n] either way and is kept when x ends the string.
inline void FullStep(const TStringIndex& index, uint8_t x, uint32_t& z, uint16_t* out, size_t& n) {
  const uint32_t found = index.Find(z, x);
  out[n] = static_cast<uint16_t>(z);
  TakeOrCount(found, index.RootZ(x), z, n);
}
// The same for a lane of CodeFull, which also stores, with the code, where the
// next string starts (at, already shifted).
inline void LaneStep(const TStringIndex& index, uint8_t x, uint32_t& z, uint32_t* out, size_t& n, uint32_t at) {
  const uint32_t found = index.Find(z, x);
  out[n] = z | at;
  TakeOrCount(found, index.RootZ(x), z, n);
}

// Codes in[from, length) with the table full, z the current string; appends the
// codes to codes[nc...] and answers the string still open at the end.
//
// A step waits for the lookup of the step before, so one pass is as slow as a
// lookup. With the table full the parse from any point where a string starts is
// fixed by the bytes alone, and two parses of the same bytes started at
// different points soon share a starting point, after which they are the same.
// So the bytes are cut in three parts, the last two parsed from their own
// beginnings as if a string started there, all three interleaved in one loop;
// the true parse then goes on from the end of each part into the next one until
// it starts a string where that part's parse started one, and takes that part's
// codes from there. Should they never meet, the true parse does the whole part.
uint32_t CodeFull(const TStringIndex& index, const uint8_t* in, size_t from, size_t length, uint32_t z,
                  uint16_t* codes, size_t& nc) {
  constexpr size_t kLanes = 3;
  const size_t n = length - from;
  const size_t part = n / kLanes;
  // Short runs are not worth the setting up; lane positions (up to part + 2)
  // are 16 bits.
  if (part < 64 || part > 65000) {
    for (size_t p = from; p < length; ++p) FullStep(index, in[p], z, codes, nc);
    return z;
  }
  const size_t begin[kLanes + 1] = {from, from + part, from + 2 * part, length};
  // The lanes' entries: lane k's i-th is its i-th code with, from bit 16, where
  // (from begin[k]) the string after it starts. Lane k writes at most one entry
  // per byte of its part, from begin[k] - from on.
  std::unique_ptr<uint32_t[]> entries(new uint32_t[n]);
  uint32_t* e = entries.get() - from;
  uint32_t z1 = index.RootZ(in[begin[1]]), z2 = index.RootZ(in[begin[2]]);
  size_t n0 = from, n1 = begin[1], n2 = begin[2];
  // Lane 0 is the true parse; its entries are its codes.
  LaneStep(index, in[from], z, e, n0, 0);
  const uint8_t* q = in + from;
  for (size_t t = 1; t < part; ++t) {
    const uint32_t at = static_cast<uint32_t>(t) << 16;
    LaneStep(index, q[t], z, e, n0, at);
    LaneStep(index, q[t + part], z1, e, n1, at);
    LaneStep(index, q[t + 2 * part], z2, e, n2, at);
  }
  for (size_t i = from; i < n0; ++i) codes[nc++] = static_cast<uint16_t>(e[i]);
  // The last part has the rest of the division too.
  for (size_t t = part; t < length - begin[2]; ++t)
    LaneStep(index, in[begin[2] + t], z2, e, n2, static_cast<uint32_t>(t) << 16);
  const size_t end[kLanes] = {0, n1, n2};
  const uint32_t open[kLanes] = {0, z1, z2};

  // The true parse, at the end of the first part, through the others.
  for (size_t k = 1; k < kLanes; ++k) {
    size_t j = begin[k];  // the first entry of lane k whose next string starts at p or later
    for (size_t p = begin[k]; p < begin[k + 1]; ++p) {
      const uint8_t x = in[p];
      const uint32_t found = index.Find(z, x);
      if (found < kZ) {
        z = found;
        continue;
      }
      codes[nc++] = static_cast<uint16_t>(z);
      z = index.RootZ(x);
      // A string starts at p: does one of lane k start here too? Its first
      // starts at begin[k], the others after its entries.
      const uint32_t rel = static_cast<uint32_t>(p - begin[k]);
      size_t first = begin[k];
      if (rel != 0) {
        while (j < end[k] && (e[j] >> 16) < rel) ++j;
        if (j == end[k] || (e[j] >> 16) != rel) continue;
        first = j + 1;
      }
      for (size_t i = first; i < end[k]; ++i) codes[nc++] = static_cast<uint16_t>(e[i]);
      z = open[k];
      break;
    }
  }
  return z;
}

// The expander's own copy of the slot table: it needs no more than which slots
// are in use (a byte each for the decoder's test, a bit each for probing) and
// the chains' ends, and so places entries with fewer loads and stores than the
// full record takes.
struct TSlotMap {
  uint64_t bits[kLZWSlots / 64];
  uint8_t used[kLZWSlots];
  TChains chains;
  // The fresh table: the roots, 0xF00 to 0xFFF.
  TSlotMap() {
    std::memset(bits, 0, sizeof bits);
    std::memset(bits + kFirstRoot / 64, 0xFF, (kLZWSlots - kFirstRoot) / 8);
    std::memset(used, 0, kFirstRoot);
    std::memset(used + kFirstRoot, 1, kLZWSlots - kFirstRoot);
  }
  // Enters (prefix, c) as TChains::Insert does; answers its slot. The count
  // and the last probed slot are the caller's locals.
  uint32_t Insert(uint32_t& count, uint32_t& last, uint32_t prefix, uint32_t c) {
    const uint32_t h = ((prefix << 5) ^ c) & 0xFFF;
    const uint32_t list = chains.head[h];
    const uint32_t end = chains.tail[list];
    const uint32_t probed = FirstFree(bits, SelectBelow<2048>(count, (end + 131) & 0xFFF, last));
    const uint32_t u = used[h];
    const uint32_t slot = SelectIf(u, probed, h);
    last = SelectIf(u, probed, last);
    chains.head[slot] = static_cast<uint16_t>(list);
    chains.tail[list] = static_cast<uint16_t>(slot);
    used[slot] = 1;
    bits[slot >> 6] |= uint64_t{1} << (slot & 63);
    ++count;
    return slot;
  }
};

// Copies n (>= 0) bytes from an earlier part of the same buffer (src < dst), 16
// at a time: reads and writes up to 15 bytes past the n, which the buffer's slack
// holds. When src + n > dst the bytes read from past dst are bytes of this copy's
// own tail, which land past dst + n and are not part of the result.
inline void CopyString(uint8_t* dst, const uint8_t* src, uint32_t n) {
  for (;;) {
    uint8_t chunk[16];
    std::memcpy(chunk, src, 16);
    std::memcpy(dst, chunk, 16);
    if (n <= 16) return;
    src += 16;
    dst += 16;
    n -= 16;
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
  TLZWEntry* t = state.Table;
  const uint16_t h = LZWHash(prefix, c);
  uint32_t slot = h;
  if (t[h].Used) {
    uint16_t e = h;
    while (t[e].Next != kLZWEnd) e = t[e].Next;
    slot = FirstFree(state.UsedBits, state.Count < 2048 ? (e + 131u) & 0xFFF : state.LastSlot);
    t[e].Next = static_cast<uint16_t>(slot);
    state.LastSlot = static_cast<uint16_t>(slot);
  }
  PutEntry(t[slot], prefix, c);
  state.UsedBits[slot >> 6] |= uint64_t{1} << (slot & 63);
  ++state.Count;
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
    // The chains below start from a fresh table.
    if (State.Count != 256) Reset();

    // At most one code per coded character ("L", "Z" and the data) and the last;
    // codes are gathered as z and packed in place at the end.
    std::unique_ptr<uint16_t[]> codes(new uint16_t[static_cast<size_t>(length) + 4]);
    size_t nc = 0;
    auto index = std::make_unique<TStringIndex>();
    TLZWState& st = State;
    const auto* in = static_cast<const uint8_t*>(buffer);
    {
      TChains chains;
      uint32_t count = st.Count, last = st.LastSlot;
      // The coded text is "L", "Z", then the data; "L" is already current.
      // While the table has room, a string not found is entered.
      uint32_t z = Spread(kRootL);
      int32_t i = -1;
      for (; i < length && count < kLZWSlots; ++i) {
        const uint8_t x = i < 0 ? 'Z' : in[i];
        uint32_t at;
        const uint32_t found = index->Find(z, x, at);
        if (found < kZ) {
          z = found;
          continue;
        }
        index->Add(at, z, x, Spread(chains.Insert(st, count, last, Unspread(z), x)));
        codes[nc++] = static_cast<uint16_t>(z);
        z = index->RootZ(x);
      }
      st.Count = static_cast<uint16_t>(count);
      st.LastSlot = static_cast<uint16_t>(last);
      // Once the table is full it never changes: only lookups and codes remain.
      if (i < 0) i = 0;
      z = CodeFull(*index, in, static_cast<size_t>(i), static_cast<size_t>(length), z, codes.get(), nc);
      codes[nc++] = static_cast<uint16_t>(z);
    }

    // Two codes to three bytes, high bits first, over the codes' own storage: the
    // bytes of pair j end before the codes of pair j + 1 begin.
    uint8_t* out = reinterpret_cast<uint8_t*>(codes.get());
    size_t o = 0;
    size_t k = 0;
    for (; k + 1 < nc; k += 2) {
      const uint32_t c0 = Unspread(codes[k]), c1 = Unspread(codes[k + 1]);
      out[o] = static_cast<uint8_t>(c0 >> 4);
      out[o + 1] = static_cast<uint8_t>((c0 << 4) | (c1 >> 8));
      out[o + 2] = static_cast<uint8_t>(c1);
      o += 3;
    }
    if (k < nc) {
      const uint32_t c0 = Unspread(codes[k]);
      out[o] = static_cast<uint8_t>(c0 >> 4);
      out[o + 1] = static_cast<uint8_t>(c0 << 4);
      o += 2;
    }
    stream->WriteBuffer(out, static_cast<int64_t>(o));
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
  return LZWExpand(buffer, length, stream, Total) && Finish(*stream);
}

bool LZWExpand(const void* buffer, int32_t length, TStream* stream, int32_t& totalOut) {
  if (buffer == nullptr || stream == nullptr || length < 7) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int32_t total = GetInt32LE(in);
  totalOut = total;
  uint32_t a = (in[4] << 4) | (in[5] >> 4);
  uint32_t b = ((in[5] & 15) << 8) | in[6];
  // Only the roots of "L" and "Z" pass in a fresh table.
  if (a != kRootL || b != RootSlot('Z')) return false;
  if (total > kLZWMaxExpanded) return false;
  if (total <= 0) return true;

  try {
    // A code is there when its bytes are: two codes in three bytes, and a last
    // one in two. No more than one code per byte of Total can be needed.
    const int64_t bytes = length - 4;
    int64_t avail = bytes / 3 * 2 + (bytes % 3 == 2 ? 1 : 0);
    if (avail > 2 + static_cast<int64_t>(total)) avail = 2 + total;
    const size_t nCodes = static_cast<size_t>(avail);
    std::unique_ptr<uint16_t[]> codes(new uint16_t[nCodes + 1]);
    for (size_t k = 0, o = 4; k < nCodes; k += 2, o += 3) {
      codes[k] = static_cast<uint16_t>((in[o] << 4) | (in[o + 1] >> 4));
      if (k + 1 < nCodes) codes[k + 1] = static_cast<uint16_t>(((in[o + 1] & 15) << 8) | in[o + 2]);
    }

    // Every string of the table is a run of the decoded text "L", "Z", data: an
    // entry (a, f) is the string decoded for a followed by the first character
    // of the next one. So each slot keeps where its string stands (a root: its
    // byte in the alphabet before the text) and its length, and a code is copied
    // from there instead of walked along its prefixes. A string takes at most one
    // character more than the longest before it and the table is full within 3840
    // codes, so no string reaches 4096 characters: the buffer holds the alphabet,
    // the lead-in, Total bytes, one whole string past them and the copy's slack.
    const uint32_t end = kTextStart + static_cast<uint32_t>(total);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[end + kLZWSlots + 32]);
    uint8_t* text = buf.get();
    uint32_t info[kLZWSlots];  // start | length << 16, for slots in use
    for (uint32_t c = 0; c < kAlphabet; ++c) {
      text[c] = static_cast<uint8_t>(c);
      info[RootSlot(c)] = c | (1u << 16);
    }
    text[kAlphabet] = 'L';
    text[kAlphabet + 1] = 'Z';
    // b's string was decoded last, at pos - lenB; a's, just before it, is lenA long.
    uint32_t lenA = 1, lenB = 1;
    uint32_t pos = kTextStart;
    size_t k = 2;  // the next code
    {
      TSlotMap map;
      uint32_t count = 256, last = 0;
      uint32_t first = 'Z';  // the first character of b's string
      // While the table fills, each code enters the string before the last and
      // the first character of the last.
      while (pos < end && count < kLZWSlots) {
        const uint32_t posB = pos - lenB;
        const uint32_t slot = map.Insert(count, last, a, first);
        info[slot] = (posB - lenA) | ((lenA + 1) << 16);
        if (k >= nCodes) break;
        a = b;
        b = codes[k++];
        uint32_t n;
        if (map.used[b]) {
          const uint32_t v = info[b];
          n = v >> 16;
          // Read where the string came from, not from the copy just made.
          first = text[v & 0xFFFF];
          CopyString(text + pos, text + (v & 0xFFFF), n);
        } else {
          // The code the coder entered in its last step, not yet in this table:
          // the last string followed by its first character.
          n = lenB + 1;
          CopyString(text + pos, text + posB, lenB);
          text[pos + lenB] = static_cast<uint8_t>(first);
        }
        lenA = lenB;
        lenB = n;
        pos += n;
      }
    }
    // The table is full (or the text complete): every code is a slot in use.
    while (pos < end && k < nCodes) {
      const uint32_t v = info[codes[k++]];
      CopyString(text + pos, text + (v & 0xFFFF), v >> 16);
      pos += v >> 16;
    }
    const bool ok = pos >= end;
    if (pos > end) pos = end;
    stream->WriteBuffer(text + kTextStart, pos - kTextStart);
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

bool TExpandClass::Finish(TStream&) { return true; }
