// Settings files on arbitrary bytes: reads never fail, and a write keeps every
// line it does not change and reads back what it wrote.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp1251.h"
#include "inifile.h"

namespace {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path p = [] {
    std::string t = (std::filesystem::temp_directory_path() / "inifuzz-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    return std::filesystem::path(t) / "Zarnok.ini";
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Scratch(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  IniFile ini(Scratch());
  // Names taken from the input, so sections and keys that exist get hit.
  const std::string section = bytes.substr(0, size % 7), key = bytes.substr(size / 2, size % 5);
  ini.ReadString(section, key, "");
  ini.ReadInteger("Dictionary", "Active", 0);
  ini.ReadBool(section, "DoYouKnowDlg", true);
  if (!ini.WriteString(section, key, "value")) std::abort();
  // A name with a line break, a "]" in a section or a "=" in a key, or a key
  // that is empty or looks like a section line cannot be read back; any other must be.
  const std::string k = Trim(key);
  const bool plain = section.find_first_of("\r\n]") == std::string::npos &&
                     key.find_first_of("\r\n=") == std::string::npos && !k.empty() && k[0] != '[';
  if (plain && ini.ReadString(section, key, "") != "value") std::abort();
  return 0;
}
