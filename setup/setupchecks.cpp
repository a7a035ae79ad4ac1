/*
 * Decides whether the system and the chosen folder can take the installation.
 * ValidateInstallFolder works as a ladder: it stores the text for the next check in `error`,
 * returns if that check fails, and clears the text only on acceptance. RequiredBytes has to be
 * measured beforehand, because at 0 the space check lets every disk pass.
 */
#include "setupchecks.h"

#include <filesystem>
#include <system_error>

#include "registry.h"
#include "setupboxes.h"
#include "setupfolders.h"
#include "setupstate.h"
#include "systemfolders.h"

namespace fs = std::filesystem;

bool CheckRussianCodePage() {
  if (SystemAnsiCodePage() == 1251) return true;
  std::string file;
  if (!registry::ReadString(registry::THive::LocalMachine, "System\\CurrentControlSet\\Control\\Nls\\Codepage",
                            "1251", file))
    return false;
  // The value names a file of the system folder, never a path elsewhere.
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") return false;
  std::string folder;
  GetSystemFolder(folder);
  if (folder.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(folder + file, ec);
}

int64_t GetDiskFreeKB(const std::string& root) {
  const int64_t bytes = DiskFreeBytes(root);
  return bytes < 0 ? 0 : bytes / 1024;
}

void ValidateInstallFolder(QWidget* owner, std::string& path, std::string& error) {
  error = "Неверное имя папки для файлов системы.";
  if (path.empty() || path.back() != '/') path += '/';
  // Both "" and "/" arrive here as "/", which is too short; "data" has become "data/" and fails on
  // its first character.
  if (path.size() < 2 || path.front() != '/') return;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  error = "Невозможно осуществить установку на съемный или защищенный от записи диск.";
  const int type = DriveType(folder);
  if (type != dtFixed && type != dtRemote) return;

  error = "Недостаточно пространства на выбранном диске для установки комплекса.";
  if (RequiredBytes / 1024 > GetDiskFreeKB(folder)) return;

  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    error.clear();
    return;
  }
  error = "Измените имя папки, куда будет установлена система.";
  // Asked only after the disk has passed, so the user is not offered a folder that would be
  // refused anyway.
  if (setupboxes::Question(owner, "Внимание", "Требуемая папка не существует. Создать папку?", true) !=
      setupboxes::kOk)
    return;
  error = "Неверное имя папки.";
  if (ForceFolders(folder)) error.clear();
}
