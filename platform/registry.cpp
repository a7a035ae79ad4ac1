/*
 * Maps registry calls onto folders and one ini file per key. Each public function first turns its
 * key path into a folder: SplitKey checks and cuts the names, KeyFolder walks them from the hive's
 * folder, and FindChild matches each step without regard to case. Values then go through an
 * IniFile in the folder found. Nothing is cached between calls, so every call sees the tree as it
 * is on disk at that moment.
 */
#include "registry.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "folders.h"
#include "inifile.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

namespace registry {
namespace {

constexpr const char* kValuesFile = ".values.ini";
constexpr const char* kValuesSection = "Values";

// ASCII letters only, whatever the locale.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes outside A-Z must match exactly, so non-ASCII letters stay case-sensitive.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// Each name becomes one path component: "..", "/" or a NUL would lead to a different folder, and
// the values file's name in any case would collide with that file.
bool AcceptableKeyName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  return !SameName(name, kValuesFile);
}

// The key's names; nullopt when one is refused.
std::optional<std::vector<std::string>> SplitKey(std::string_view key) {
  std::vector<std::string> names;
  size_t start = 0;
  // "<=" allows one last pass at key.size(), where substr gives an empty name that is skipped. For
  // "A\" the starts are 0, 2 and then 3, which ends the loop with just "A".
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view name = key.substr(start, end - start);
    if (!name.empty()) {
      if (!AcceptableKeyName(name)) return std::nullopt;
      names.emplace_back(name);
    }
    start = end + 1;
  }
  return names;
}

// An empty path means no platform root is known; KeyFolder turns that into a failure.
fs::path HiveFolder(THive) {
  const std::string root = PlatformRoot();
  if (root.empty()) return {};
  return fs::path(root) / "registry" / "HKEY_LOCAL_MACHINE";
}

// The existing folder of `name` in `parent`, matched without regard to case;
// the exact name is preferred.
std::optional<fs::path> FindChild(const fs::path& parent, const std::string& name) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder is not taken for a key, here or in
  // the scan below.
  if (fs::is_directory(fs::symlink_status(parent / name, ec))) return parent / name;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameName(it->path().filename().string(), name) && fs::is_directory(it->symlink_status(ec)))
      return it->path();
  }
  return std::nullopt;
}

// The key's folder; with `create`, missing keys are made on the way.
std::optional<fs::path> KeyFolder(THive hive, std::string_view key, bool create) {
  auto names = SplitKey(key);
  fs::path folder = HiveFolder(hive);
  if (!names || folder.empty()) return std::nullopt;
  std::error_code ec;
  if (create) fs::create_directories(folder, ec);
  // Decides success for the hive folder; an error from create_directories above is not looked at
  // on its own.
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  for (const auto& name : *names) {
    if (auto child = FindChild(folder, name)) {
      folder = *child;
      continue;
    }
    if (!create) return std::nullopt;
    folder /= name;
    // A failed creation still counts when a real folder is there now, for instance one made by
    // another program since FindChild looked. Keys already made on the way stay when a later one
    // fails.
    if (!fs::create_directory(folder, ec) && !fs::is_directory(fs::symlink_status(folder, ec))) return std::nullopt;
  }
  return folder;
}

bool AcceptableValueName(std::string_view name) {
  if (name.find_first_of("=\r\n") != std::string_view::npos) return false;
  return name.empty() || name.front() != '[';
}

// An ini line needs some text before "=", so the unnamed value gets a name of its own.
std::string StoredValueName(std::string_view name) { return name.empty() ? std::string("@") : std::string(name); }

}  // namespace

bool KeyExists(THive hive, std::string_view key) { return KeyFolder(hive, key, false).has_value(); }

bool CreateKey(THive hive, std::string_view key) { return KeyFolder(hive, key, true).has_value(); }

bool ReadString(THive hive, std::string_view key, std::string_view name, std::string& data) {
  data.clear();
  if (!AcceptableValueName(name)) return false;
  auto folder = KeyFolder(hive, key, false);
  if (!folder) return false;
  IniFile ini(*folder / kValuesFile);
  // A value that is missing answers the first default, a present one the same
  // text under both defaults.
  std::string a = ini.ReadString(kValuesSection, StoredValueName(name), "\x01");
  // One default alone could not tell a missing value from one whose text is "\x01". The second
  // read settles it: a missing value now answers "\x02", a stored "\x01" answers itself again.
  if (a == "\x01" && ini.ReadString(kValuesSection, StoredValueName(name), "\x02") == "\x02") return false;
  data = std::move(a);
  return true;
}

bool WriteString(THive hive, std::string_view key, std::string_view name, std::string_view data) {
  // IniFile would cut the data at a line break and still save it; refusing here keeps a shortened
  // value from being stored.
  if (!AcceptableValueName(name) || data.find_first_of("\r\n") != std::string_view::npos) return false;
  auto folder = KeyFolder(hive, key, false);
  if (!folder) return false;
  IniFile ini(*folder / kValuesFile);
  return ini.WriteString(kValuesSection, StoredValueName(name), data);
}

bool DeleteKey(THive hive, std::string_view key, std::string_view subKey) {
  auto parent = KeyFolder(hive, key, false);
  if (!parent) return false;
  auto names = SplitKey(subKey);
  // An empty subKey, or one made only of "\", is refused, so the call cannot delete `key` itself
  // or the whole hive.
  if (!names || names->empty()) return false;
  fs::path folder = *parent;
  for (const auto& name : *names) {
    auto child = FindChild(folder, name);
    if (!child) return false;
    folder = *child;
  }
  return DeleteFolderTree(folder);
}

}  // namespace registry
