/*
 * Connects the installer's fixed names and folder ids with the routines that make folders, links
 * and the restart privilege. The group routines start from ProgramsFolder, which reads the global
 * ProgramsFolderId, so InitProgramsFolderId has to run before them.
 */
#include "setuplinks.h"

#include <filesystem>
#include <system_error>

#include "folders.h"
#include "shutdownprivilege.h"
#include "setupfolders.h"
#include "setupstate.h"
#include "shelllinks.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

namespace {

// The programs folder with a trailing "/"; empty when it does not exist.
std::string ProgramsFolder(QWidget* owner) {
  std::string folder;
  GetSpecialFolder(owner, ProgramsFolderId, folder);
  std::error_code ec;
  // The empty test comes first because back() below needs at least one character.
  if (folder.empty() || !fs::is_directory(folder, ec)) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool RemoveProgramGroup(QWidget* owner) {
  const std::string programs = ProgramsFolder(owner);
  if (programs.empty()) return false;
  const std::string group = programs + kProgramGroup;
  std::error_code ec;
  // symlink_status does not follow links, so a group that is a dangling link still counts as
  // present and goes on to be deleted.
  if (!fs::exists(fs::symlink_status(group, ec))) return true;
  return DeleteFolderTree(group);
}

bool CreateProgramGroup(std::string& groupPath) {
  const std::string programs = ProgramsFolder(nullptr);
  groupPath = programs.empty() ? std::string() : programs + kProgramGroup + "/";
  if (programs.empty()) return false;
  std::error_code ec;
  // kProgramGroup is two levels deep, and ForceFolders makes whichever of them is missing.
  return fs::is_directory(groupPath, ec) || ForceFolders(groupPath);
}

bool CreateShortcut(const std::string& linkPath, const std::string& target, const std::string& arguments,
                    const std::string& icon) {
  return CreateShellLink(linkPath, target, arguments, icon, kMenuCategories);
}

// The privilege is requested on the NT family only; on other families the left side is already
// true and nothing is called.
bool EnableShutdownPrivilege() { return PlatformFamily() != pfNT || TakeShutdownPrivilege(); }
