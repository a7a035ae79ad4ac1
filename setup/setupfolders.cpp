/*
 * Finds the folders the installer works with and makes missing ones. The media folder is the
 * override when one is set, otherwise the program's own folder. Most results get a closing "/" so
 * that names can be appended directly, but GetSpecialFolder and BrowseForFolder add none.
 */
#include "setupfolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "fileprompts.h"
#include "folders.h"
#include "setupstate.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

namespace {

void AddSlash(std::string& path) {
  if (!path.empty() && path.back() != '/') path += '/';
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string& MediaOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

void GetProgramFolder(std::string& path) { path = ProgramFolder(); }

void GetSetupFolder(std::string& path) {
  if (MediaOverride().empty()) {
    GetProgramFolder(path);
    return;
  }
  path = MediaOverride();
  AddSlash(path);
}

void SetMediaFolder(const std::string& folder) { MediaOverride() = folder; }

void GetWindowsFolder(std::string& path) {
  path = WindowsFolderPath();
  AddSlash(path);
}

void GetSystemFolder(std::string& path) {
  path = SystemFolderPath();
  AddSlash(path);
}

void GetSpecialFolder(QWidget*, int folderId, std::string& path) { path = SpecialFolderPath(folderId); }

bool GetDesktopFolder(std::string& path) {
  GetSpecialFolder(nullptr, DesktopFolderId, path);
  // On failure `path` keeps what the lookup gave, without the added slash, so only a true result
  // may be used.
  if (path.empty() || !IsFolder(path)) return false;
  AddSlash(path);
  return true;
}

void BrowseForFolder(QWidget* owner, const std::string& title, std::string& path) {
  prompts::Request request{prompts::Kind::Folder, owner, QString::fromStdString(title), {}, {},
                           QString::fromStdString(path)};
  std::string chosen = prompts::Ask(request).toStdString();
  // An empty answer leaves the caller's path as it was.
  if (chosen.empty()) return;
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  path = chosen;
}

// Makes each level from the top down, since mkdir makes only one. For "/a//b/" it tries "/a", then
// "/a//b"; the empty names between and after slashes are skipped. Levels already made stay when a
// later one fails.
bool ForceFolders(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) {
      const std::string level = path.substr(0, end);
      // An existing level is fine if it is a folder or a link to one; a plain file there stops the
      // work.
      if (::mkdir(level.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(level))) return false;
    }
    pos = end + 1;
  }
  return IsFolder(path);
}
