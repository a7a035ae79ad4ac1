/*
 * Stores the home path and the uninstall command in the registry and the default file paths in the
 * settings file. The functions that write files build their paths by plain joining, so
 * InstallFolder must be set beforehand and end in "/".
 */
#include "setupentries.h"

#include "inifile.h"
#include "registry.h"
#include "setuplinks.h"
#include "setupstate.h"

using registry::THive;

void WriteHomePath(const std::string& folder) {
  if (registry::CreateKey(THive::LocalMachine, kProductKey))
    registry::WriteString(THive::LocalMachine, kProductKey, kHomePathValue, folder);
}

bool RegisterUninstaller(const std::string& command) {
  const std::string key = std::string(kUninstallParentKey) + "\\" + kUninstallSubKey;
  if (!registry::CreateKey(THive::LocalMachine, key)) return false;
  if (!registry::WriteString(THive::LocalMachine, key, "DisplayName", ProductDisplayName) ||
      !registry::WriteString(THive::LocalMachine, key, "UninstallString", command))
    return false;
  // The desktop has no list of installed software: the menu entry stands for it.
  std::string group;
  // The group comes first because its path begins the shortcut's name.
  return CreateProgramGroup(group) &&
         CreateShortcut(group + kUninstallLinkName, command, "", InstallFolder + kUninstallerIcon);
}

bool WriteConfigFile() {
  // An empty folder would turn the settings path into one relative to the current directory.
  if (InstallFolder.empty()) return false;
  IniFile ini(InstallFolder + kConfigFileName);
  return ini.WriteString("Dictionary", "Active", InstallFolder + "Data/training.tdd") &&
         ini.WriteString("background", "filename", InstallFolder + "Data/Training/Verbs.lst");
}

void ReadHomePath(std::string& folder) {
  // Clearing keeps a caller's earlier value from passing for the stored one.
  if (!registry::ReadString(THive::LocalMachine, kProductKey, kHomePathValue, folder)) folder.clear();
}
