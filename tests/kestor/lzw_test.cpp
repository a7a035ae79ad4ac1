#include "lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "testutil.h"

namespace {

using testutil::Bytes;

// The count is read after the run and includes the 256 roots. The bytes are returned even when
// Compress fails.
Bytes CompressBytes(const Bytes& data, bool* ok = nullptr, int* count = nullptr) {
  TCompressClass c;
  TMemoryStream out;
  bool r = c.Compress(data.data(), static_cast<int32_t>(data.size()), &out);
  if (ok) *ok = r;
  if (count) *count = c.State.Count;
  return out.Bytes();
}

// data is replaced on failure too, so a test can see how much was written before Expand gave up.
bool ExpandBytes(const Bytes& packed, Bytes& data) {
  TExpandClass e;
  TMemoryStream out;
  bool r = e.Expand(packed.data(), static_cast<int32_t>(packed.size()), &out);
  data = out.Bytes();
  return r;
}

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The coder written plainly from the format's rules: collision chains walked from
// the home slot, codes packed one at a time.
struct TPlainTable {
  TLZWState st{};
  TPlainTable() { LZWInitTable(st); }
  int Find(uint16_t p, uint8_t c) const {
    for (uint16_t s = LZWHash(p, c); s != 0xFFFF; s = st.Table[s].Next)
      if (st.Table[s].Char == c && st.Table[s].Prefix == p) return s;
    return -1;
  }
  // The slot Insert(p, c) would take.
  uint16_t Place(uint16_t p, uint8_t c) const {
    const TLZWEntry* t = st.Table;
    uint16_t s = LZWHash(p, c);
    if (!t[s].Used) return s;
    uint16_t e = s;
    while (t[e].Next != 0xFFFF) e = t[e].Next;
    s = st.Count < 2048 ? (e + 131) & 0xFFF : st.LastSlot;
    while (t[s].Used) s = (s + 1) & 0xFFF;
    return s;
  }
  void Insert(uint16_t p, uint8_t c) {
    if (st.Count >= 4096) return;
    TLZWEntry* t = st.Table;
    uint16_t s = LZWHash(p, c);
    if (t[s].Used) {
      uint16_t e = s;
      while (t[e].Next != 0xFFFF) e = t[e].Next;
      s = st.Count < 2048 ? (e + 131) & 0xFFF : st.LastSlot;
      while (t[s].Used) s = (s + 1) & 0xFFF;
      t[e].Next = s;
      st.LastSlot = s;
    }
    t[s].Used = 1;
    t[s].Char = c;
    t[s].Next = 0xFFFF;
    t[s].Prefix = p;
    ++st.Count;
  }
};

Bytes PlainCompress(const Bytes& data) {
  TPlainTable t;
  Bytes out(4);
  PutInt32LE(out.data(), static_cast<int32_t>(data.size()));
  int pending = -1;
  // The first code of a pair writes its top 8 bits at once and waits; the second completes the
  // shared byte. 0xF8C and 0xF9A become F8, CF, 9A.
  auto emit = [&](uint16_t code) {
    if (pending < 0) {
      out.push_back(static_cast<uint8_t>(code >> 4));
      pending = code;
    } else {
      out.push_back(static_cast<uint8_t>(((pending & 15) << 4) | (code >> 8)));
      out.push_back(static_cast<uint8_t>(code & 255));
      pending = -1;
    }
  };
  uint16_t cur = 0xF8C;
  Bytes text = {'Z'};
  text.insert(text.end(), data.begin(), data.end());
  for (uint8_t x : text) {
    int s = t.Find(cur, x);
    if (s >= 0) {
      cur = static_cast<uint16_t>(s);
      continue;
    }
    t.Insert(cur, x);
    emit(cur);
    cur = static_cast<uint16_t>(0xF00 + (x ^ 0xC0));
  }
  emit(cur);
  // An odd number of codes leaves four bits over, padded with zeros: a final 0xFA1 ends the stream
  // as FA 10.
  if (pending >= 0) out.push_back(static_cast<uint8_t>((pending & 15) << 4));
  return out;
}

// What the plain expander makes of a stream with a good lead-in: the bytes
// decoded before the codes ran out (cut to Total), and whether Total was reached.
// `sound` (when asked for) is how many bytes came before the first code the
// coder could not have written (a slot neither in use nor the one its next entry
// takes), where the plain expander stops; SIZE_MAX when there was none. Past
// such a code a damaged stream gives garbage, which the plain and the fast
// expander spell differently.
Bytes PlainExpand(const Bytes& in, bool* ok = nullptr, size_t* sound = nullptr) {
  TPlainTable t;
  const int32_t total = GetInt32LE(in.data());
  auto code = [&](size_t k) -> int {
    const size_t o = 4 + 3 * (k / 2);
    if (k % 2 == 0) return o + 1 < in.size() ? (in[o] << 4) | (in[o + 1] >> 4) : -1;
    return o + 2 < in.size() ? ((in[o + 1] & 15) << 8) | in[o + 2] : -1;
  };
  auto spell = [&](uint16_t s) {
    Bytes r;
    for (;;) {
      r.insert(r.begin(), t.st.Table[s].Char);
      if (t.st.Table[s].Prefix == 0xFFFE) return r;
      s = t.st.Table[s].Prefix;
    }
  };
  uint16_t a = static_cast<uint16_t>(code(0)), b = static_cast<uint16_t>(code(1));
  uint8_t f = 'Z';
  Bytes out;
  if (sound) *sound = SIZE_MAX;
  for (size_t k = 2; static_cast<int32_t>(out.size()) < total; ++k) {
    t.Insert(a, f);
    a = b;
    int c = code(k);
    if (c < 0) {
      if (ok) *ok = false;
      return out;
    }
    b = static_cast<uint16_t>(c);
    Bytes str;
    if (t.st.Table[b].Used) {
      str = spell(b);
    } else {
      // Past a code the coder could not have written the table holds
      // garbage, even loops of prefixes: stop there.
      if (t.st.Count >= 4096 || b != t.Place(a, t.st.Table[a].Used ? spell(a)[0] : 0) || !t.st.Table[a].Used) {
        if (sound) *sound = out.size();
        if (ok) *ok = false;
        return out;
      }
      str = spell(a);
      str.push_back(str[0]);
    }
    f = str[0];
    out.insert(out.end(), str.begin(), str.end());
  }
  out.resize(static_cast<size_t>(std::max(total, 0)));
  if (ok) *ok = true;
  return out;
}

}  // namespace

// XOR with 0xC0 permutes the 256 byte values, so each root has a slot of its own in 0xF00 to
// 0xFFF. The table has to be ready straight after construction.
TEST(LZW, RootsLandInTheirHomeSlots) {
  TBaseDecoderClass* d = new TExpandClass;
  EXPECT_EQ(d->State.Count, 256);
  for (int c = 0; c < 256; ++c) {
    const TLZWEntry& e = d->State.Table[0xF00 + (c ^ 0xC0)];
    EXPECT_EQ(e.Used, 1);
    EXPECT_EQ(e.Char, c);
    EXPECT_EQ(e.Prefix, 0xFFFE);
    EXPECT_EQ(e.Next, 0xFFFF);
  }
  EXPECT_EQ(d->State.Table[0xF8C].Char, 'L');
  EXPECT_EQ(d->State.Table[0xF9A].Char, 'Z');
  EXPECT_EQ(d->State.Table[0].Used, 0);
  delete d;
}

TEST(LZW, WorkedExamplesByteForByte) {
  struct Case {
    const char* data;
    Bytes stream;
  } cases[] = {
      {"a", {0x01, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA, 0x10}},
      {"ab", {0x02, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA, 0x1F, 0xA2}},
      {"abc", {0x03, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA, 0x1F, 0xA2, 0xFA, 0x30}},
      {"abababab", {0x08, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA, 0x1F, 0xA2, 0x44, 0x28, 0x21, 0xFA, 0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    bool ok = false;
    EXPECT_EQ(CompressBytes(B(c.data), &ok), c.stream);
    EXPECT_TRUE(ok);
    Bytes back;
    EXPECT_TRUE(ExpandBytes(c.stream, back));
    EXPECT_EQ(back, B(c.data));
  }
}

TEST(LZW, EntriesOfTheWorkedExamples) {
  TCompressClass c;
  TMemoryStream out;
  ASSERT_TRUE(c.Compress("abababab", 8, &out));
  const TLZWEntry* t = c.State.Table;
  struct Want {
    int slot, prefix;
    char ch;
  } want[] = {{0x1DA, 0xF8C, 'Z'}, {0x321, 0xF9A, 'a'}, {0x442, 0xFA1, 'b'},
              {0x421, 0xFA2, 'a'}, {0x821, 0x442, 'a'}, {0x4C5, 0x821, 'b'}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.slot);
    EXPECT_EQ(t[w.slot].Used, 1);
    EXPECT_EQ(t[w.slot].Prefix, w.prefix);
    EXPECT_EQ(t[w.slot].Char, w.ch);
  }
  // (821, b) collided at 442 and was linked behind it.
  EXPECT_EQ(t[0x442].Next, 0x4C5);
  // Six pairs were not found and got inserted; the closing 'b' is just a root and adds nothing.
  EXPECT_EQ(c.State.Count, 256 + 6);
}

TEST(LZW, ProbingFrom2048EntriesStartsAtTheLastProbedSlot) {
  TCompressClass c;
  TLZWState& st = c.State;
  std::mt19937 rng(7);
  // Fill with entries until 2048, recording where probing went last.
  while (st.Count < 2048)
    LZWInsertEntry(st, static_cast<uint16_t>(rng() & 0xFFF), static_cast<uint8_t>(rng()));
  const uint16_t last = st.LastSlot;
  ASSERT_EQ(st.Table[last].Used, 1);
  // An entry whose home slot is taken.
  uint16_t p = 0;
  uint8_t ch = 0;
  // A pair with a free home slot would go there without probing and prove nothing about LastSlot.
  do {
    p = static_cast<uint16_t>(rng() & 0xFFF);
    ch = static_cast<uint8_t>(rng());
  } while (!st.Table[LZWHash(p, ch)].Used);
  uint16_t end = LZWHash(p, ch);
  while (st.Table[end].Next != 0xFFFF) end = st.Table[end].Next;
  // Both candidate slots are worked out before the insertion, because the insertion itself marks
  // one as used.
  uint16_t expect = last;
  while (st.Table[expect].Used) expect = (expect + 1) & 0xFFF;
  uint16_t below2048 = (end + 131) & 0xFFF;
  while (st.Table[below2048].Used) below2048 = (below2048 + 1) & 0xFFF;
  LZWInsertEntry(st, p, ch);
  EXPECT_EQ(st.Table[end].Next, expect);
  EXPECT_EQ(st.LastSlot, expect);
  EXPECT_EQ(st.Table[expect].Prefix, p);
  // Where both rules pick the same slot there is nothing to tell apart.
  if (below2048 != expect) {
    EXPECT_EQ(st.Table[below2048].Used, 0);
  }
}

TEST(LZW, RoundTrips) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string text;
  while (text.size() < 20000) text += "LZW: the LZ lead-in, LZLZ and ZL; word -> слово, ";
  struct Case {
    const char* name;
    Bytes data;
    // Only the random bytes are checked for a full table. In a run of equal bytes each string is
    // one longer than the last, and 1 + 2 + ... + 252 is already 31878, so few entries are made.
    bool fills;
  } cases[] = {
      {"random 31999", testutil::RandomBytes(31999, 11), true},
      {"identical 31999", Bytes(31999, 'x'), false},
      {"all byte values", all, false},
      {"text with LZ", B(text), false},
      {"L", B("L"), false},
      {"LZ", B("LZ"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    int count = 0;
    Bytes packed = CompressBytes(c.data, &ok, &count);
    ASSERT_TRUE(ok);
    ASSERT_GE(packed.size(), 7u);
    EXPECT_EQ(GetInt32LE(packed.data()), static_cast<int32_t>(c.data.size()));
    EXPECT_EQ(packed[4], 0xF8);
    EXPECT_EQ(packed[5], 0xCF);
    EXPECT_EQ(packed[6], 0x9A);
    if (c.fills) {
      EXPECT_EQ(count, 4096);
    }
    Bytes back;
    EXPECT_TRUE(ExpandBytes(packed, back));
    EXPECT_EQ(back, c.data);
  }
}

TEST(LZW, SameBytesAsThePlainCoder) {
  // Speech-like 16-bit samples, text, random bytes, and runs around the last
  // root (slot 0xFFF, "?") followed by 0xFF, whose key is the largest there is.
  Bytes wave;
  std::mt19937 rng(5);
  for (int i = 0; i < 16000; ++i) {
    const int v = static_cast<int>(3000 * std::sin(i / 7.0) + static_cast<int>(rng() % 200));
    wave.push_back(static_cast<uint8_t>(v));
    wave.push_back(static_cast<uint8_t>(v >> 8));
  }
  std::string text;
  while (text.size() < 31000) text += "apple\tyabloko\t[ae-pl]\tAn apple a day.\r\n";
  Bytes odd;
  for (int i = 0; i < 30000; ++i) odd.push_back(i % 3 == 2 ? static_cast<uint8_t>(rng()) : (i % 3 ? 0xFF : '?'));
  const Bytes inputs[] = {wave, B(text), testutil::RandomBytes(31999, 77), odd, Bytes(5000, 0xFF)};
  for (const Bytes& in : inputs) {
    const Bytes packed = CompressBytes(in);
    // Comparing the packed bytes pins down the slot choice, which a round trip alone would not:
    // two sides that share a wrong rule still agree.
    ASSERT_EQ(packed, PlainCompress(in));
    EXPECT_EQ(PlainExpand(packed), in);
    Bytes back;
    EXPECT_TRUE(ExpandBytes(packed, back));
    EXPECT_EQ(back, in);
  }
}

// Inputs that fill the table and go on long after it is full, where the coder
// parses the rest in parts side by side and joins them, and the expander copies
// strings from the table it no longer changes.
TEST(LZW, SameBytesAsThePlainCoderLongAfterTheTableIsFull) {
  std::mt19937 rng(31);
  auto random = [&](size_t n) { return testutil::RandomBytes(n, static_cast<uint32_t>(rng())); };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // 16-bit samples of a quiet voice: silence, tones and noise.
  Bytes speech;
  for (int i = 0; speech.size() < 31999; ++i) {
    const int phase = (i / 2500) % 3;
    const int v = phase == 0 ? 0 : phase == 1 ? static_cast<int>(900 * std::sin(i / 5.0)) : static_cast<int>(rng() % 4000) - 2000;
    speech.push_back(static_cast<uint8_t>(v));
    speech.push_back(static_cast<uint8_t>(v >> 8));
  }
  speech.resize(31999);
  // Dictionary lines from a few hundred words: the table fills about halfway.
  std::string lines;
  const char* words[] = {"apple", "house", "river", "window", "teacher", "winter", "bread", "street", "quickly", "cold",
                         "answer", "language", "evening", "garden", "kitchen", "bright", "quiet", "journey"};
  while (lines.size() < 31999) {
    lines += words[rng() % 18];
    lines += '\t';
    lines += words[rng() % 18];
    lines += std::to_string(rng() % 1000);
    lines += "\r\n";
  }
  lines.resize(31999);
  // A run of x first enters x-strings up to 77 long; after the table is full a
  // long run is parsed into them from any point, and parses started at
  // different points keep their distance for the whole run.
  const Bytes longRun = join({Bytes(3000, 'x'), random(4000), Bytes(24999, 'x')});
  const Bytes block = random(4000);
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"speech", speech},
      {"dictionary lines", B(lines)},
      {"x-strings after the fill", longRun},
      {"the filling bytes again", join({block, block, block, block, block, block, block, Bytes(3999, 'q')})},
      {"periodic after the fill", join({random(4500), Bytes(27499, 0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = 0;
    const Bytes packed = CompressBytes(c.data, nullptr, &count);
    EXPECT_EQ(count, 4096);
    ASSERT_EQ(packed, PlainCompress(c.data));
    Bytes back;
    EXPECT_TRUE(ExpandBytes(packed, back));
    EXPECT_EQ(back, c.data);
  }
  // Random bytes fill the table after about 3,840; the lengths around that and
  // a few hundred bytes further (where the rest is first cut in parts).
  for (size_t n = 3800; n < 4500; n += 3) {
    SCOPED_TRACE(n);
    const Bytes data = random(n);
    const Bytes packed = CompressBytes(data);
    ASSERT_EQ(packed, PlainCompress(data));
    Bytes back;
    ASSERT_TRUE(ExpandBytes(packed, back));
    ASSERT_EQ(back, data);
  }
}

TEST(LZW, ACoderUsedAgainStartsFromAFreshTable) {
  const Bytes first = testutil::RandomBytes(6000, 3), second = B("abababab");
  TCompressClass c;
  TMemoryStream out;
  ASSERT_TRUE(c.Compress(first.data(), static_cast<int32_t>(first.size()), &out));
  out.Clear();
  ASSERT_TRUE(c.Compress(second.data(), static_cast<int32_t>(second.size()), &out));
  EXPECT_EQ(out.Bytes(), CompressBytes(second));
  EXPECT_EQ(c.State.Count, 256 + 6);
  TExpandClass e;
  for (const Bytes& data : {first, second}) {
    const Bytes packed = CompressBytes(data);
    TMemoryStream back;
    ASSERT_TRUE(e.Expand(packed.data(), static_cast<int32_t>(packed.size()), &back));
    EXPECT_EQ(back.Bytes(), data);
  }
}

// Compress fails without data, yet a zero length has replaced the junk. Those four bytes carry no
// lead-in, so Expand refuses them.
TEST(LZW, EmptyInputLeavesOnlyThePlaceholder) {
  TCompressClass c;
  TMemoryStream out;
  out.WriteBuffer("junk", 4);
  EXPECT_FALSE(c.Compress("", 0, &out));
  EXPECT_EQ(out.Bytes(), Bytes(4, 0));
  EXPECT_FALSE(c.Compress("abc", 3, nullptr));
  Bytes back;
  EXPECT_FALSE(ExpandBytes(out.Bytes(), back));
  EXPECT_TRUE(back.empty());
}

TEST(LZW, ExpandWritesAtTheStreamPosition) {
  Bytes packed = CompressBytes(B("hello"));
  TExpandClass e;
  TMemoryStream out;
  out.WriteBuffer(">>", 2);
  ASSERT_TRUE(e.Expand(packed.data(), static_cast<int32_t>(packed.size()), &out));
  EXPECT_EQ(out.Bytes(), B(">>hello"));
}

TEST(LZW, DamagedStreamsFailCleanly) {
  const Bytes good = CompressBytes(B("abababab"));
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  auto total = [&](int32_t t) {
    Bytes b = good;
    PutInt32LE(b.data(), t);
    return b;
  };
  struct Case {
    const char* name;
    // 0xC0 as the sixth byte keeps the first code, 0xF8C, but turns the second from 0xF9A into
    // 0x09A. A Total of 9 asks for one byte more than the codes spell.
    Bytes stream;
  } cases[] = {
      {"fifth byte", with(4, 0xF9)},
      {"sixth byte", with(5, 0xC0)},
      {"seventh byte", with(6, 0x9B)},
      {"Total 64002", total(64002)},
      {"Total past the codes", total(9)},
      {"cut after one code", Bytes(good.begin(), good.begin() + 8)},
      {"seven bytes, Total 5", {5, 0, 0, 0, 0xF8, 0xCF, 0x9A}},
      {"eight bytes, Total 5", {5, 0, 0, 0, 0xF8, 0xCF, 0x9A, 0xFA}},
      {"six bytes", {1, 0, 0, 0, 0xF8, 0xCF}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes back;
    EXPECT_FALSE(ExpandBytes(c.stream, back));
    // A failed Expand may leave what it had decoded so far, here at most the 8 bytes of the good
    // stream.
    EXPECT_LT(back.size(), 9u);
  }
  // Too long a Total is refused before anything is written.
  Bytes back;
  EXPECT_FALSE(ExpandBytes(total(64002), back));
  EXPECT_TRUE(back.empty());
  TExpandClass e;
  TMemoryStream out;
  EXPECT_FALSE(e.Expand(nullptr, 20, &out));
  EXPECT_FALSE(e.Expand(good.data(), static_cast<int32_t>(good.size()), nullptr));
}

// The fast expander's answer and bytes for a stream with a good lead-in against
// the plain one's: all the same while the codes could have come from the coder,
// the same bytes up to the first that could not.
void ExpectLikeThePlainExpander(const Bytes& stream, bool ok, const Bytes& back) {
  bool plainOk = false;
  size_t sound = 0;
  const Bytes plain = PlainExpand(stream, &plainOk, &sound);
  if (sound == SIZE_MAX) {
    EXPECT_EQ(ok, plainOk);
    EXPECT_EQ(back, plain);
  } else {
    ASSERT_LE(sound, std::min(plain.size(), back.size()));
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(sound), back.begin()));
  }
}

// Valid streams of real data with bytes changed, cut short or Total changed:
// the fast expander makes the plain one's bytes as long as the codes are ones
// the coder could have written, gives the same answer and never more than Total.
TEST(LZW, DamagedValidStreamsExpandLikeThePlainCoder) {
  std::mt19937 rng(99);
  std::string text;
  while (text.size() < 12000) text += "apple\tyabloko\t[ae-pl]\tAn apple a day keeps the doctor away.\r\n";
  const Bytes sources[] = {B(text), testutil::RandomBytes(9000, 5)};
  for (const Bytes& data : sources) {
    const Bytes good = CompressBytes(data);
    for (int i = 0; i < 150; ++i) {
      Bytes b = good;
      switch (i % 3) {
        case 0:
          for (int k = 0; k < 3; ++k) b[7 + rng() % (b.size() - 7)] = static_cast<uint8_t>(rng());
          break;
        case 1:
          b.resize(7 + rng() % (b.size() - 7));
          break;
        default:
          PutInt32LE(b.data(), static_cast<int32_t>(rng() % 20000));
          break;
      }
      SCOPED_TRACE(i);
      Bytes back;
      const bool ok = ExpandBytes(b, back);
      ExpectLikeThePlainExpander(b, ok, back);
      ASSERT_LE(back.size(), static_cast<size_t>(GetInt32LE(b.data())));
    }
  }
}

// Seven bytes are enough because no code after the lead-in is needed; the same bytes with Total 5
// fail.
TEST(LZW, TotalOfZeroOrBelowGivesNothing) {
  for (int32_t t : {0, -5}) {
    Bytes b = {0, 0, 0, 0, 0xF8, 0xCF, 0x9A};
    PutInt32LE(b.data(), t);
    Bytes back;
    EXPECT_TRUE(ExpandBytes(b, back));
    EXPECT_TRUE(back.empty());
  }
}

TEST(LZW, RandomCodeStreamsAfterAGoodLeadIn) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 10000; ++i) {
    const size_t n = 7 + rng() % 600;
    Bytes b = testutil::RandomBytes(n, static_cast<uint32_t>(rng()));
    const int32_t total = static_cast<int32_t>(rng() % 70000) - 1000;
    PutInt32LE(b.data(), total);
    b[4] = 0xF8;
    b[5] = 0xCF;
    b[6] = 0x9A;
    Bytes back;
    const bool ok = ExpandBytes(b, back);
    if (total > 64001) {
      ASSERT_FALSE(ok);
      ASSERT_TRUE(back.empty());
      continue;
    }
    // The same bytes as the plain expander as far as the codes could have
    // been written by the coder, and the same answer.
    ExpectLikeThePlainExpander(b, ok, back);
    if (ok) {
      ASSERT_EQ(back.size(), static_cast<size_t>(total < 0 ? 0 : total));
    } else {
      ASSERT_LT(back.size(), static_cast<size_t>(total));
    }
  }
}
