// The stream record reader on arbitrary bytes: must fail only by EStreamError.
#include <cstddef>
#include <cstdint>

#include "stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream m(data, size);
  try {
    while (m.Remaining() > 0) {
      uint8_t kind = ReadUInt8(m);
      switch (kind % 4) {
        case 0: ReadInt32(m); break;
        case 1: ReadShortString(m, 255); break;
        case 2: ReadShortString(m, kind % 31); break;
        default: SkipBytes(m, kind); break;
      }
    }
  } catch (const EStreamError&) {
  }
  return 0;
}
