// The wave decoder keeps only what a file really holds and refuses what is
// not a wave file, whatever its header or its name claims.
#include "wavereader.h"

#include <gtest/gtest.h>

#include "testutil.h"
#include "wavefile.h"

namespace {

// A FLAC stream of one STREAMINFO block claiming 2^31 samples and no frames.
std::vector<uint8_t> FlacClaimingHugeLength() {
  std::vector<uint8_t> b = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
  const uint8_t info[34] = {
      0x10, 0x00, 0x10, 0x00,  // block sizes 4096
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // frame sizes unknown
      // 44100 Hz (20 bits), 1 channel (3 bits: 0), 16 bits (5 bits: 15), 2^31 samples (36 bits)
      0x0A, 0xC4, 0x40, 0xF0, 0x80, 0x00, 0x00, 0x00,
  };
  b.insert(b.end(), info, info + 34);
  return b;
}

// PCM mono 16-bit whose data chunk claims 2^31 bytes but holds `realBytes`.
std::vector<uint8_t> WaveClaimingHugeData(uint32_t realBytes) {
  testutil::Image img;
  img.raw("RIFF").i32(0x7FFFFFF0).raw("WAVE");
  img.raw("fmt ").i32(16).i16(1).i16(1).i32(8000).i32(16000).i16(2).i16(16);
  img.raw("data").i32(0x7FFFFFF0);
  for (uint32_t i = 0; i < realBytes / 2; ++i) img.i16(static_cast<int16_t>(i));
  return img.bytes();
}

}  // namespace

TEST(WaveReader, DecodesPcmWaveFromFileAndMemory) {
  const auto tone = testutil::ToneWave(250);
  testutil::TempDir dir;
  testutil::WriteFile(dir / "tone.wav", tone);
  TWaveData fromFile, fromMemory;
  ASSERT_TRUE(DecodeWaveFile((dir / "tone.wav").string(), fromFile));
  ASSERT_TRUE(DecodeWaveMemory(tone.data(), tone.size(), fromMemory));
  EXPECT_EQ(fromFile.sampleRate, 8000);
  EXPECT_EQ(fromFile.channels, 1);
  EXPECT_EQ(fromFile.Frames(), 2000);
  EXPECT_EQ(fromFile.samples, fromMemory.samples);
}

TEST(WaveReader, RefusesWhatIsNotAWaveFile) {
  const auto flac = FlacClaimingHugeLength();
  ASSERT_EQ(flac.size(), 42u);
  testutil::TempDir dir;
  testutil::WriteFile(dir / "WORD.wav", flac);
  TWaveData wave;
  EXPECT_FALSE(DecodeWaveFile((dir / "WORD.wav").string(), wave));
  EXPECT_TRUE(wave.samples.empty());
  EXPECT_TRUE(wave.samples.capacity() == 0);

  const std::string text = "not a sound at all";
  EXPECT_FALSE(DecodeWaveMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), wave));
  EXPECT_FALSE(DecodeWaveFile((dir / "missing.wav").string(), wave));
}

TEST(WaveReader, KeepsOnlyTheDataReallyThere) {
  const auto bytes = WaveClaimingHugeData(200);
  TWaveData wave;
  ASSERT_TRUE(DecodeWaveMemory(bytes.data(), bytes.size(), wave));
  EXPECT_EQ(wave.Frames(), 100);
  EXPECT_LT(wave.samples.capacity() * sizeof(int16_t), size_t(1) << 20);
  EXPECT_EQ(wave.samples[99], 99);
}
