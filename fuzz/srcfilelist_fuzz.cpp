// The sound import list on arbitrary bytes: every entry has a non-empty word
// and a file part, trimmed and then cut, of at most 255 bytes each, without
// line ends, and the keys stand in strictly rising order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cp1251.h"
#include "srcfilelist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSRCFileList list;
  list.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string previous;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TSRCFileItem* item = list.Item(i);
    if (item->Word.empty() || item->Word.size() > 255 || item->FileName.size() > 255) std::abort();
    // Cut after trimming, so only the front is sure to be free of blanks.
    if (TrimLeft(item->Word) != item->Word || TrimLeft(item->FileName) != item->FileName) std::abort();
    if (item->Word.find_first_of("\r\n") != std::string::npos ||
        item->FileName.find_first_of("\r\n") != std::string::npos)
      std::abort();
    const std::string key = TSRCFileList::WordKey(item->Word);
    if (i > 0 && !(previous < key)) std::abort();
    previous = key;
  }
  return 0;
}
