/*
 * Holds the globals that the installer's parts pass to each other and the names that installer and
 * uninstaller must agree on. The folder strings start empty and RequiredBytes at 0 until the start
 * dialog's check fills them in.
 */
#include "setupstate.h"

#include <cstdlib>

#include "systemfolders.h"

std::string SetupFolder;
std::string WindowsFolder;
std::string SystemFolder;
// Runs before main, so it may depend only on the environment and not on other globals.
std::string InstallFolder = DefaultInstallFolder();
int64_t RequiredBytes = 0;
int ProgramsFolderId = sfPrograms;
int DesktopFolderId = sfDesktop;
const char* const ProductDisplayName = "Lexorin 2005: Тренинг лексического запаса";

const char* const kProgramGroup = "Kavrel Software/Lexorin";
const char* const kBackgroundLinkName = "Lexorin - Модуль фонового тренинга (Mnemora).lnk";
const char* const kTrainerLinkName = "Lexorin - Тренинг лексического запаса.lnk";
const char* const kBackgroundExe = "Brivel";
const char* const kTrainerExe = "Zarnok";
const char* const kProductKey = "\\Software\\Kavrel Software\\Lexorin";
const char* const kHomePathValue = "HomePath";
const char* const kUninstallParentKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kUninstallSubKey = "Lexorin";
const char* const kUninstallerExe = "Dostrel";
const char* const kConfigFileName = "Zarnok.ini";
const char* const kUninstallLinkName = "Lexorin - Удаление системы.lnk";
const char* const kTrainerIcon = "Zarnok.svg";
const char* const kBackgroundIcon = "Brivel.svg";
const char* const kUninstallerIcon = "Dostrel.svg";
const char* const kMenuCategories = "Education;Languages;";

std::string DefaultInstallFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like a missing one, which also keeps back() valid below. "/home/u"
  // and "/home/u/" both give "/home/u/Lexorin/".
  if (home == nullptr || *home == '\0') return "/opt/Lexorin/";
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return folder + "Lexorin/";
}

// Called by the main window's constructor; before that the id is sfPrograms on every platform
// family.
void InitProgramsFolderId() { ProgramsFolderId = PlatformFamily() == pfNT ? sfCommonPrograms : sfPrograms; }
