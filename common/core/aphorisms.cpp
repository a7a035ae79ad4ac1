#include "aphorisms.h"

#include <string_view>

#include "cp1251.h"
#include "stream.h"

TAphorizmsList AphorizmsList;

namespace {

void AddLine(TAphorizmsList& list, std::string_view raw) {
  const std::string line = Trim(raw);
  if (line.empty()) return;
  auto* item = new TAphorizmData;
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) {
    item->Text = line;
  } else {
    item->Text = line.substr(0, tab);
    item->Second = line.substr(tab + 1);
  }
  if (!list.Add(item)) delete item;
}

}  // namespace

bool TAphorizmsList::LoadFromFile(const std::filesystem::path& fileName) {
  std::error_code ec;
  if (std::filesystem::is_directory(fileName, ec)) return false;  // opens, but is no text
  try {
    TFileStream in(fileName, TFileStream::fmOpenRead);
    std::string pending;
    int64_t total = 0;
    char buf[4096];
    for (;;) {
      const int64_t n = in.Read(buf, sizeof buf);
      if (n <= 0) break;
      total += n;
      // Only the new bytes are searched, so one very long line costs linear time.
      size_t from = pending.size(), start = 0;
      pending.append(buf, static_cast<size_t>(n));
      for (size_t lf; (lf = pending.find('\n', from)) != std::string::npos; start = from = lf + 1)
        AddLine(*this, std::string_view(pending).substr(start, lf - start));
      pending.erase(0, start);
    }
    // Read answers 0 on an error as at the end; a short total tells them apart.
    // The line being read when it failed is dropped.
    if (total < in.Size()) return false;
    AddLine(*this, pending);
    return in.Close();
  } catch (const std::exception&) {
    return false;
  }
}
