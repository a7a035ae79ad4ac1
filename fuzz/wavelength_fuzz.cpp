// The stand-in length reader on arbitrary bytes: never reads past them, and a
// success is a length the bytes can hold.
#include <cstdlib>

#include "waveplayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t ms = -1;
  if (WaveLengthFromHeader(data, size, ms)) {
    // At least one byte per frame and at least one frame per second.
    if (ms < 0 || ms > static_cast<int64_t>(size) * 1000) std::abort();
  }
  return 0;
}
