/*
 * Undoes the uninstaller's own registration: the registry key goes at once, while the running
 * executable, found through /proc/self/exe, is only queued for deletion at the next restart.
 */
#include "dostrelsteps.h"

#include <filesystem>
#include <system_error>

#include "inifile.h"
#include "registry.h"
#include "restartdelete.h"
#include "setupstate.h"
#include "systemfolders.h"

std::string RunningProgramPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

bool UnregisterUninstaller() {
  // Kept for the return value, because the restart request below is made even when the key was
  // missing or could not be deleted.
  const bool deleted =
      registry::KeyExists(registry::THive::LocalMachine, kUninstallParentKey) &&
      registry::DeleteKey(registry::THive::LocalMachine, kUninstallParentKey, kUninstallSubKey);
  if (PlatformFamily() == pfWindows95) {
    AddWininitRename();
  } else {
    const std::string self = RunningProgramPath();
    if (!self.empty()) ScheduleDeleteAtRestart(self);
  }
  return deleted;
}

void AddWininitRename() {
  const std::string windows = WindowsFolderPath();
  if (windows.empty()) return;
  IniFile(windows + "wininit.ini").WriteString("Rename", "NUL", RunningProgramPath());
}
