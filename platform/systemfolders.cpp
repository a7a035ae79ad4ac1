/*
 * Maps the folders, disks and settings of the emulated system onto the real one. The folder
 * functions start from PlatformRoot, which reads the environment anew on each call, and go through
 * MadeFolder where the folder has to exist. The disk questions first look for the nearest existing
 * folder, then ask the probe if one is set, and only then the system. The probe and the family
 * override are process-wide state without locking.
 */
#include "systemfolders.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "inifile.h"
#include <optional>
#include "registry.h"

namespace fs = std::filesystem;

namespace {

// A static inside the function is made at the first call, so it does not depend on the order in
// which globals are set up.
TDriveProbe& Probe() {
  static TDriveProbe probe;
  return probe;
}

int& FamilyOverride() {
  static int family = 0;
  return family;
}

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool Sandboxed() { return !Env("ZARNOK_PLATFORM_ROOT").empty(); }

// Makes the folder when missing; answers it with a trailing "/", or empty.
std::string MadeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // This check decides, not the error of the creation: a folder that was there already is as good
  // as a new one.
  if (!fs::is_directory(folder, ec)) return {};
  return WithSlash(folder.string());
}

// A lone "/" is kept, since stripping it would leave an empty path.
std::string NoSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The nearest existing folder at or above an absolute path.
std::optional<fs::path> ExistingFolder(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  std::error_code ec;
  // With only "/a" existing, "/a/b/c" is tried as "/a/b/c", "/a/b" and "/a", and "/a" is the
  // answer. Any ".." is resolved by text alone, without looking at links.
  fs::path p = path.lexically_normal();
  while (true) {
    if (fs::is_directory(p, ec)) return p;
    // The parent of "/" is "/" itself, so without the root test the loop would not end.
    if (p == p.root_path() || !p.has_parent_path()) return std::nullopt;
    p = p.parent_path();
  }
}

// The block device's "removable" flag from sysfs (the partition's disk for a partition).
bool RemovableDevice(dev_t dev) {
  std::error_code ec;
  const fs::path link = "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  fs::path dir = fs::canonical(link, ec);
  if (ec) return false;
  // A partition's sysfs folder lies inside its disk's and has no "removable" file of its own, so
  // the second turn reads the disk's.
  for (int i = 0; i < 2; ++i, dir = dir.parent_path()) {
    std::ifstream in(dir / "removable");
    char c = 0;
    if (in.get(c)) return c == '1';
  }
  return false;
}

int RealDriveType(const fs::path& folder) {
  struct statfs fsinfo {};
  if (::statfs(folder.c_str(), &fsinfo) != 0) return dtUnknown;
  switch (static_cast<unsigned long>(fsinfo.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
      return dtRemote;
    case 0x9660UL:      // ISO 9660
    case 0x15013346UL:  // UDF
      return dtCDRom;
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
      return dtRamDisk;
    default:
      break;
  }
  struct statvfs vfs {};
  // This comes after the file-system kinds, so a mounted CD is answered as dtCDRom although it is
  // read-only too.
  if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return dtRemovable;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && RemovableDevice(st.st_dev)) return dtRemovable;
  return dtFixed;
}

// An empty std::function must not be called, as that throws; it means that no probe is set.
bool Probed(const fs::path& folder, TDriveInfo& info) { return Probe() && Probe()(folder, info); }

}  // namespace

std::string PlatformRoot() {
  std::string root = Env("ZARNOK_PLATFORM_ROOT");
  if (root.empty()) {
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) {
      const std::string home = Env("HOME");
      if (home.empty()) return {};
      data = home + "/.local/share";
    }
    root = WithSlash(data) + "zarnok-platform";
  }
  return WithSlash(root);
}

std::string WindowsFolderPath() {
  const std::string root = PlatformRoot();
  // The empty root is caught first, otherwise "windows" would be made in the current folder.
  return root.empty() ? std::string() : MadeFolder(fs::path(root) / "windows");
}

std::string SystemFolderPath() {
  const std::string root = PlatformRoot();
  return root.empty() ? std::string() : MadeFolder(fs::path(root) / "windows" / "system");
}

std::string SpecialFolderPath(int id) {
  // This branch answers every id itself, so a sandboxed run does not reach the user's real folders
  // below.
  if (Sandboxed()) {
    const fs::path root = PlatformRoot();
    switch (id) {
      case sfDesktop: return (root / "Desktop").string();
      case sfPrograms: return NoSlash(MadeFolder(root / "Programs"));
      case sfCommonPrograms: return NoSlash(MadeFolder(root / "Common Programs"));
      default: return {};
    }
  }
  switch (id) {
    case sfDesktop:
      return NoSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
    case sfCommonPrograms:
      // Only root gets the shared menu; for others the case falls through to the user's own.
      if (::geteuid() == 0) return NoSlash(MadeFolder("/usr/local/share/applications"));
      [[fallthrough]];
    case sfPrograms: {
      const QString menu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
      if (menu.isEmpty()) return {};
      return NoSlash(MadeFolder(menu.toStdString()));
    }
    default:
      return {};
  }
}

int DriveType(const fs::path& path) {
  auto folder = ExistingFolder(path);
  if (!folder) return dtNoRootDir;
  TDriveInfo info;
  if (Probed(*folder, info)) return info.type;
  return RealDriveType(*folder);
}

int64_t DiskFreeBytes(const fs::path& path) {
  auto folder = ExistingFolder(path);
  if (!folder) return -1;
  TDriveInfo info;
  if (Probed(*folder, info)) return info.freeBytes;
  struct statvfs vfs {};
  if (::statvfs(folder->c_str(), &vfs) != 0) return -1;
  // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000 blocks
  // of 4096 bytes are 4096000 bytes.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

void SetDriveProbe(TDriveProbe probe) { Probe() = std::move(probe); }

int PlatformFamily() { return FamilyOverride() != 0 ? FamilyOverride() : pfNT; }

void SetPlatformFamily(int family) { FamilyOverride() = family; }

int SystemAnsiCodePage() {
  std::string acp;
  if (!registry::ReadString(registry::THive::LocalMachine, "System\\CurrentControlSet\\Control\\Nls\\CodePage",
                            "ACP", acp))
    return 1251;
  char* end = nullptr;
  const long page = std::strtol(acp.c_str(), &end, 10);
  // The whole string must be a number from 1 to 65535: "1252" is taken, while "1252x" stops at the
  // "x" and gives 1251. A number too long for strtol comes back as its limit and fails the range
  // check.
  if (acp.empty() || *end != '\0' || page <= 0 || page > 65535) return 1251;
  return static_cast<int>(page);
}

std::string ProfileFilePath() {
  const std::string windows = WindowsFolderPath();
  // The folder already ends in "/", and asking for it has made it, so the file can be written
  // there.
  return windows.empty() ? std::string() : windows + "win.ini";
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string file = ProfileFilePath();
  if (file.empty()) return false;
  IniFile ini(file);
  return ini.WriteString(section, key, value);
}
