/*
 * Keeps a list of paths to delete and works it off on request. ScheduleDeleteAtRestart reads the
 * whole list, adds one path and saves it again atomically; CarryOutRestartDeletions deletes what
 * the list and "wininit.ini" name, then removes both.
 */
#include "restartdelete.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "atomicsave.h"
#include "inifile.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

namespace {

// A list that does not exist cannot be opened and reads as empty. Blank lines and a CR before the
// LF are dropped.
std::vector<std::string> ReadList(const fs::path& list) {
  std::vector<std::string> lines;
  std::ifstream in(list, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool WriteList(const fs::path& list, const std::vector<std::string>& lines) {
  return SaveFileAtomically(list, [&](TStream& s) {
    for (const auto& line : lines) {
      s.WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
      s.WriteBuffer("\n", 1);
    }
    return true;
  });
}

// True when the entry is gone afterwards.
bool DeleteEntry(const std::string& path) {
  // A relative path would depend on the current folder of whoever runs the deletions, so it counts
  // as failed.
  if (path.empty() || path.front() != '/') return false;
  std::error_code ec;
  fs::remove(path, ec);
  // symlink_status looks at the entry itself, so a link whose target is missing still counts as
  // present.
  return !ec && !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

fs::path RestartDeleteListPath() {
  const std::string root = PlatformRoot();
  return root.empty() ? fs::path() : fs::path(root) / "restart-delete.lst";
}

bool ScheduleDeleteAtRestart(const fs::path& file) {
  const fs::path list = RestartDeleteListPath();
  // Normalised so that spellings such as "/a/./b" and "/a/b" are found to be the same entry below.
  const std::string path = file.lexically_normal().string();
  if (list.empty() || !file.is_absolute() || path.find_first_of("\r\n") != std::string::npos) return false;
  std::error_code ec;
  fs::create_directories(list.parent_path(), ec);
  std::vector<std::string> lines = ReadList(list);
  for (const auto& line : lines) {
    if (line == path) return true;
  }
  lines.push_back(path);
  return WriteList(list, lines);
}

int CarryOutRestartDeletions() {
  int failed = 0;
  const fs::path list = RestartDeleteListPath();
  if (!list.empty()) {
    for (const auto& path : ReadList(list)) {
      if (!DeleteEntry(path)) ++failed;
    }
    std::error_code ec;
    // Removed only after the loop: if the run is cut short the list survives, and entries already
    // deleted count as done next time.
    fs::remove(list, ec);
  }
  const std::string windows = WindowsFolderPath();
  if (!windows.empty()) {
    const fs::path wininit = fs::path(windows) / "wininit.ini";
    std::error_code ec;
    if (fs::exists(wininit, ec)) {
      const std::string path = IniFile(wininit).ReadString("Rename", "NUL", "");
      if (!path.empty() && !DeleteEntry(path)) ++failed;
      fs::remove(wininit, ec);
    }
  }
  return failed;
}

bool TakeShutdownPrivilege() { return true; }
