/*
 * Loads the sound list into a sorted owning array: LoadFromFile fetches the bytes, LoadFromText
 * splits them into lines, and ParseLine hands each usable pair to AddEntry. Compare, through
 * WordKey, decides both the order and which words count as duplicates.
 */
#include "srcfilelist.h"

#include <memory>
#include <vector>

#include "cp1251.h"
#include "stream.h"

std::string TSRCFileList::WordKey(std::string_view word) { return AnsiUpper(Trim(word)); }

int32_t TSRCFileList::Compare(const void* a, const void* b) const {
  const std::string ka = WordKey(static_cast<const TSRCFileItem*>(a)->Word);
  const std::string kb = WordKey(static_cast<const TSRCFileItem*>(b)->Word);
  // Bytes compare as unsigned, so Cyrillic letters sort after ASCII ones.
  const int c = ka.compare(kb);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TSRCFileList::AddEntry(std::string_view word, std::string_view fileName) {
  auto item = std::make_unique<TSRCFileItem>();
  item->Word = CutTo(word, 255);
  item->FileName = CutTo(fileName, 255);
  // The list owns the item only once Add accepts it; a refused duplicate is freed by the
  // unique_ptr.
  if (!Add(item.get())) return false;
  item.release();
  return true;
}

namespace {

void ParseLine(TSRCFileList& list, std::string_view line) {
  if (Trim(line).empty()) return;
  // Searches the untrimmed line, since trimming would drop a leading TAB and hide the missing
  // word.
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos || tab == 0) return;
  const std::string word = CutTo(Trim(line.substr(0, tab)), 255);
  // A word of blanks names nothing to store the sound under.
  if (word.empty()) return;
  list.AddEntry(word, CutTo(Trim(line.substr(tab + 1)), 255));
}

}  // namespace

void TSRCFileList::LoadFromText(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ParseLine(*this, text.substr(start, end - start));
    // Takes CR LF as one line end: in "a\r\nb" end moves from 1 to 2 and the next line starts at
    // 3.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

bool TSRCFileList::LoadFromFile(const std::filesystem::path& fileName) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(fileName, bytes)) return false;
  LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}
