// The installer's state for one run and the fixed names of the installed
// system, shared by the installer and the uninstaller. Paths are native
// (UTF-8) with a trailing "/".
#pragma once

#include <cstdint>
#include <string>

extern std::string SetupFolder;    // the installation media: the folder of the running installer
extern std::string WindowsFolder;  // the (emulated) windows folder
extern std::string SystemFolder;   // the (emulated) system folder
extern std::string InstallFolder;  // the target; DefaultInstallFolder() until the wizard accepts one
// Total bytes of the media's "BIN", "WIN" and "SYS" trees.
extern int64_t RequiredBytes;
extern int ProgramsFolderId;  // sfPrograms, or sfCommonPrograms on the NT family
extern int DesktopFolderId;   // sfDesktop
extern const char* const ProductDisplayName;

// "$HOME/Lexorin/" ("/opt/Lexorin/" without a home folder).
std::string DefaultInstallFolder();
// Sets ProgramsFolderId from the platform family.
void InitProgramsFolderId();

// Fixed names (UTF-8).
extern const char* const kProgramGroup;         // below the programs folder
extern const char* const kBackgroundLinkName;   // shortcut to the background trainer
extern const char* const kTrainerLinkName;      // shortcut to the trainer
extern const char* const kBackgroundExe;        // its target, in InstallFolder
extern const char* const kTrainerExe;           // its target, in InstallFolder
extern const char* const kProductKey;           // HKEY_LOCAL_MACHINE; value kHomePathValue
extern const char* const kHomePathValue;
extern const char* const kUninstallParentKey;   // HKEY_LOCAL_MACHINE
extern const char* const kUninstallSubKey;      // below kUninstallParentKey
extern const char* const kUninstallerExe;       // in WindowsFolder
extern const char* const kConfigFileName;       // the trainers' settings file, in InstallFolder
// The uninstaller's menu entry in the program group: the desktop's stand-in
// for the system's list of installed software.
extern const char* const kUninstallLinkName;
// The programs' icons, in InstallFolder, and the menu categories of the entries.
extern const char* const kTrainerIcon;
extern const char* const kBackgroundIcon;
extern const char* const kUninstallerIcon;
extern const char* const kMenuCategories;
