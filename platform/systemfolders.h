// The emulated system the installer and the uninstaller work on: one platform
// root folder that stands for the machine (its windows and system folders,
// the registry, "win.ini"), the special folders of the desktop, what kind of
// disk a folder lies on and how much room it has, the platform family and the
// system's code page.
//
// Platform root: $ZARNOK_PLATFORM_ROOT when set (tests point it at a scratch
// folder; then every special folder lies under it too), else
// $XDG_DATA_HOME/zarnok-platform (default ~/.local/share/zarnok-platform).
//
//   <root>/windows/          the windows folder ("win.ini", the uninstaller)
//   <root>/windows/system/   the system folder
//   <root>/registry/         the registry (registry.h)
//   <root>/restart-delete.lst  files to delete at the next restart (restartdelete.h)
//
// Special folders with ZARNOK_PLATFORM_ROOT set: <root>/Desktop,
// <root>/Programs, <root>/Common Programs. Without it: the user's desktop
// folder, and the user's freedesktop menu folder (~/.local/share/applications)
// for the programs folder; the all-users programs folder is
// /usr/local/share/applications for root and the user's menu folder otherwise
// (the only menu an ordinary user can write).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// The platform root with a trailing "/"; empty when neither the variable nor a
// home folder is known. Read from the environment on every call.
std::string PlatformRoot();

// The windows and the system folder with a trailing "/", made when missing;
// empty when they cannot be made.
std::string WindowsFolderPath();
std::string SystemFolderPath();

// Shell special folder ids, with the numbers the installer's tables use.
enum TSpecialFolder : int {
  sfDesktop = 0,
  sfPrograms = 2,
  sfDrives = 17,  // the computer itself: no file-system folder
  sfCommonPrograms = 23,
};

// The folder's path without a trailing "/"; empty for an unknown id, for
// sfDrives and when no root or home is known. The programs folders are made
// when missing (a desktop always has its menu folder); the desktop is not.
std::string SpecialFolderPath(int id);

// Disk kinds, numbered as the installer's checks expect.
enum TDriveType : int {
  dtUnknown = 0,
  dtNoRootDir = 1,
  dtRemovable = 2,  // also a read-only mount
  dtFixed = 3,
  dtRemote = 4,
  dtCDRom = 5,
  dtRamDisk = 6,
};

struct TDriveInfo {
  int type = dtUnknown;
  int64_t freeBytes = -1;  // bytes free for the caller; -1 unknown
};

// What the disk holding `path` is: the nearest existing folder at or above
// the path is examined. dtNoRootDir for a relative path or when nothing above
// it exists.
int DriveType(const std::filesystem::path& path);
// Bytes free for the caller on that disk; -1 when it cannot be told.
int64_t DiskFreeBytes(const std::filesystem::path& path);

// Test seam: while set, the probe answers for every existing folder asked
// about (true: `info` holds the answer; false: look at the real disk).
using TDriveProbe = std::function<bool(const std::filesystem::path& folder, TDriveInfo& info)>;
void SetDriveProbe(TDriveProbe probe);

// Platform families, numbered as the installer's version checks expect.
enum TPlatformFamily : int { pfWindows95 = 1, pfNT = 2 };
// pfNT here: a multi-user system with its own delayed deletion service.
int PlatformFamily();
// Test seam: a family other than 0 is answered from now on; 0 restores.
void SetPlatformFamily(int family);

// The system's single-byte ("ANSI") code page: the string value "ACP" of
// HKEY_LOCAL_MACHINE "System\CurrentControlSet\Control\Nls\CodePage", 1251
// when it is missing or not a number (the programs carry their own cp1251
// tables, so that page is always there).
int SystemAnsiCodePage();

// The system settings file "win.ini" of the windows folder.
std::string ProfileFilePath();
// Writes one key of "win.ini"; false when the file cannot be saved.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
