// The wave decoder on arbitrary bytes: never crashes, never keeps more than
// the bound, and a success is a playable layout.
#include <cstdlib>

#include "wavereader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWaveData wave;
  if (DecodeWaveMemory(data, size, wave)) {
    if (wave.channels <= 0 || wave.sampleRate <= 0) std::abort();
    if (wave.samples.size() * sizeof(int16_t) > kMaxWavePcmBytes) std::abort();
    if (wave.samples.size() % static_cast<size_t>(wave.channels) != 0) std::abort();
  } else if (!wave.samples.empty()) {
    std::abort();
  }
  return 0;
}
