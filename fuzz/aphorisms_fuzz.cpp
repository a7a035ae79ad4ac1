// "Aphorizm.dat" on arbitrary bytes: loads without failing, every aphorism a
// trimmed non-empty line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "aphorisms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lambda runs once per process, so each run reuses one scratch directory and overwrites the
  // same file. mkdtemp replaces the XXXXXX in place, which is why it gets t's own buffer.
  static const std::filesystem::path file = [] {
    std::string t = (std::filesystem::temp_directory_path() / "aphfuzz-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    return std::filesystem::path(t) / "Aphorizm.dat";
  }();
  {
    // The inner block closes the stream, flushing the bytes before LoadFromFile opens the path;
    // trunc drops the tail of a longer earlier input.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TAphorizmsList list;
  if (!list.LoadFromFile(file)) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TAphorizmData* a = list.Get(i);
    if (a->Text.find('\n') != std::string::npos || a->Second.find('\n') != std::string::npos) std::abort();
    if (a->Text.empty() && a->Second.empty()) std::abort();
  }
  return 0;
}
