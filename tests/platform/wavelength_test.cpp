// The stand-in length reader used when the sound module is missing.
#include <gtest/gtest.h>

#include "testutil.h"
#include "wavefile.h"
#include "waveplayer.h"

namespace {

using testutil::Image;

// RIFF header, then a "fmt " chunk of `fmtBytes` (16 normally).
Image Header(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint32_t fmtBytes = 16) {
  Image img;
  // The RIFF size stays 0 in all images, so the reader must not depend on it.
  img.raw("RIFF").i32(0).raw("WAVE").raw("fmt ").i32(static_cast<int32_t>(fmtBytes));
  img.i16(1).i16(static_cast<int16_t>(channels)).i32(static_cast<int32_t>(rate));
  // Bytes per second are rate times block size, followed by the block size itself and 16 bits per
  // sample.
  img.i32(static_cast<int32_t>(rate * blockAlign)).i16(static_cast<int16_t>(blockAlign)).i16(16);
  // A longer chunk is filled up with zeros. For 14 the same 16 bytes are written and only the size
  // field is smaller.
  img.zeros(fmtBytes > 16 ? fmtBytes - 16 : 0);
  return img;
}

// The claimed and the present size are separate, so a header can promise more data than follows.
Image WithData(Image img, uint32_t claimed, size_t present) {
  img.raw("data").i32(static_cast<int32_t>(claimed)).zeros(present);
  return img;
}

struct TCase {
  const char* name;
  Image image;
  bool ok;
  // Compared only when ok is true.
  int64_t ms;
};

TEST(WaveLength, ReadsTheChunksAHeaderHolds) {
  Image padded = Header(1, 8000, 2);
  // The pad byte is not counted in the chunk's size of 3. A reader that skips just 3 bytes would
  // look for the data chunk one byte too early.
  padded.raw("LIST").i32(3).raw("abc").u8(0);  // odd chunk, one pad byte
  Image listFirst;
  listFirst.raw("RIFF").i32(0).raw("WAVE").raw("JUNK").i32(4).zeros(4);
  const Image listed = Header(2, 22050, 4);
  // The first 12 bytes, RIFF to WAVE, are already there; the fmt chunk is copied in behind the
  // junk.
  for (size_t i = 12; i < listed.size(); ++i) listFirst.u8(listed.bytes()[i]);
  // Length is data bytes / block size / rate: 1600 / 2 / 8000 is 0.1 s, or 100 ms. Where
  // 0x7fffffff bytes are claimed but 800 follow, the 800 count: 50 ms.
  const TCase cases[] = {
      {"mono 8 kHz", WithData(Header(1, 8000, 2), 1600, 1600), true, 100},
      {"stereo 44.1 kHz", WithData(Header(2, 44100, 4), 44100 * 4, 44100 * 4), true, 1000},
      {"long fmt chunk", WithData(Header(1, 8000, 2, 18), 800, 800), true, 50},
      {"odd chunk before data", WithData(padded, 1600, 1600), true, 100},
      {"junk before fmt", WithData(listFirst, 22050 * 4 / 2, 22050 * 4 / 2), true, 500},
      {"claims more than is there", WithData(Header(1, 8000, 2), 0x7fffffff, 800), true, 50},
      {"empty data", WithData(Header(1, 8000, 2), 0, 0), true, 0},
      {"data before fmt", Image().raw("RIFF").i32(0).raw("WAVE").raw("data").i32(4).zeros(4), false, 0},
      {"no data chunk", Header(1, 8000, 2), false, 0},
      {"short fmt chunk", WithData(Header(1, 8000, 2, 14), 16, 16), false, 0},
      {"no channels", WithData(Header(0, 8000, 2), 16, 16), false, 0},
      {"nine channels", WithData(Header(9, 8000, 18), 18, 18), false, 0},
      {"zero rate", WithData(Header(1, 0, 2), 16, 16), false, 0},
      {"zero block", WithData(Header(1, 8000, 0), 16, 16), false, 0},
      {"not RIFF", Image().raw("RIFX").i32(0).raw("WAVE"), false, 0},
      {"not WAVE", Image().raw("RIFF").i32(0).raw("AVI "), false, 0},
      {"too short", Image().raw("RIFF"), false, 0},
  };
  for (const TCase& c : cases) {
    int64_t ms = -1;
    EXPECT_EQ(WaveLengthFromHeader(c.image.bytes().data(), c.image.size(), ms), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(ms, c.ms) << c.name;
    }
  }
}

TEST(WaveLength, AFileAgreesWithItsBytes) {
  testutil::TempDir dir;
  const auto tone = testutil::ToneWave(600);
  testutil::WriteFile(dir / "tone.wav", tone);
  int64_t ms = -1;
  ASSERT_TRUE(WaveFileLength((dir / "tone.wav").string(), ms));
  EXPECT_EQ(ms, 600);
  // Cut inside the data: the length is what is left.
  testutil::WriteFile(dir / "cut.wav", std::vector<uint8_t>(tone.begin(), tone.begin() + 44 + 1600));
  ASSERT_TRUE(WaveFileLength((dir / "cut.wav").string(), ms));
  // After the 44 header bytes 1600 bytes of data are left, at 16 bytes per millisecond.
  EXPECT_EQ(ms, 100);
  EXPECT_FALSE(WaveFileLength((dir / "missing.wav").string(), ms));
  EXPECT_FALSE(WaveFileLength(dir.path().string(), ms));  // a folder
}

}  // namespace
