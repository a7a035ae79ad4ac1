/*
 * Decides whether a recorded install folder may be deleted, and removes the uninstaller's own
 * traces. CheckHomeFolder only judges and deletes nothing; the caller acts on its answer.
 * UnregisterUninstaller drops the registry key, the menu link and the program file, and belongs
 * after the folder has been dealt with, since it takes away the means to run the removal again.
 */
#include "dostrelsteps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <filesystem>
#include <system_error>
#include <vector>

#include "folders.h"
#include "registry.h"
#include "setupfolders.h"
#include "setupstate.h"
#include "shelllinks.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

namespace {

std::string& OwnFileOverride() {
  static std::string path;
  return path;
}

fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  // Resolves links in the part that exists and accepts a missing tail, so a folder that is already
  // gone can still be compared.
  fs::path r = fs::weakly_canonical(p, ec);
  if (ec) r = p.lexically_normal();
  // No trailing empty name, so paths compare whole.
  if (!r.has_filename() && r.has_parent_path() && r != r.root_path()) r = r.parent_path();
  return r;
}

// True when `outer` is `inner` or holds it.
bool HoldsOrIs(const fs::path& outer, const fs::path& inner) {
  // Compares whole path components, not characters: /opt/ab does not hold /opt/abc, but /opt holds
  // both.
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return true;
}

// The folders of the user's own that no uninstall may take: the XDG user
// folders and the data, config and cache folders.
std::vector<fs::path> StandardFolders() {
  std::vector<fs::path> folders;
  for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                        QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation,
                        QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
                        QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation,
                        QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
                        QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation,
                        QStandardPaths::ApplicationsLocation, QStandardPaths::FontsLocation}) {
    const QString path = QStandardPaths::writableLocation(location);
    // An empty answer means the system has no such location.
    if (!path.isEmpty()) folders.emplace_back(path.toStdString());
  }
  return folders;
}

}  // namespace

std::string RunningProgramPath() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

THomeFolder CheckHomeFolder(const std::string& folder) {
  const fs::path given(folder);
  // A relative path would depend on the current directory, so it is refused before anything is
  // resolved.
  if (folder.empty() || !given.is_absolute()) return THomeFolder::Refused;
  const fs::path normal = Resolved(given);
  // Tested on the resolved path, so a link or a chain of ".." that leads to the root is caught
  // too.
  if (normal == normal.root_path()) return THomeFolder::Refused;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(given, ec);
  if (!fs::exists(st)) return THomeFolder::Gone;
  if (IsProtectedFolder(given)) return THomeFolder::Refused;
  // Only one direction is refused: a folder that is or holds a standard one. An install folder
  // inside the data folder, for example, passes this test.
  for (const fs::path& standard : StandardFolders())
    if (HoldsOrIs(normal, Resolved(standard))) return THomeFolder::Refused;
  // Only a folder that holds the installed trainer is an installation.
  struct stat zarnok {};
  const std::string exe = (given / kTrainerExe).string();
  // lstat does not follow a link, so a link under the trainer's name does not count as an
  // installation.
  if (::lstat(exe.c_str(), &zarnok) != 0 || !S_ISREG(zarnok.st_mode)) return THomeFolder::Refused;
  return THomeFolder::Remove;
}

bool UnregisterUninstaller() {
  // The answer covers the key alone; the link and the file are removed whether or not the key was
  // there.
  const bool deleted =
      registry::KeyExists(registry::THive::LocalMachine, kUninstallParentKey) &&
      registry::DeleteKey(registry::THive::LocalMachine, kUninstallParentKey, kUninstallSubKey);
  std::string programs;
  GetSpecialFolder(nullptr, ProgramsFolderId, programs);
  if (!programs.empty()) DeleteShellLink(fs::path(programs) / kProgramGroup / kUninstallLinkName);
  const std::string self = OwnFileOverride().empty() ? RunningProgramPath() : OwnFileOverride();
  struct stat st {};
  // An unreadable path, or one that is not a regular file, is left alone.
  if (!self.empty() && ::lstat(self.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(self.c_str());
  return deleted;
}

void SetOwnFilePath(const std::string& path) { OwnFileOverride() = path; }
