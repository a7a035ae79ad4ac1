// Writes small PCM wave files by hand for the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

// A 16-bit mono tone of `ms` milliseconds at `rate` Hz, as wave file bytes.
inline std::vector<uint8_t> ToneWave(int ms, int rate = 8000) {
  const uint32_t frames = static_cast<uint32_t>(rate) * static_cast<uint32_t>(ms) / 1000;
  const uint32_t dataBytes = frames * 2;
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i])); };
  tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(1); u32(static_cast<uint32_t>(rate)); u32(static_cast<uint32_t>(rate) * 2); u16(2); u16(16);
  tag("data"); u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    int16_t s = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    u16(static_cast<uint16_t>(s));
  }
  return b;
}

}  // namespace testutil
