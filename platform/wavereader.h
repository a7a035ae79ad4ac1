// Decoding of the wave files the players play: RIFF/WAVE (and what libsndfile
// reads as WAV) to 16-bit PCM. Whatever a header claims, the samples kept are
// bounded by the data the file really holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TWaveData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// The most PCM bytes one sound may decode to (about six minutes of 48 kHz stereo).
constexpr size_t kMaxWavePcmBytes = size_t(64) << 20;

// Both answer false (and leave `out` empty) for a file that is not a wave
// file, cannot be read, or has an unplayable layout.
bool DecodeWaveFile(const std::string& path, TWaveData& out);
bool DecodeWaveMemory(const uint8_t* data, size_t size, TWaveData& out);
