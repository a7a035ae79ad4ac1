// The installer's checks of the system and of the chosen install folder.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// True when the system's code page is 1251, or when the registry names the
// 1251 code page file (value "1251" of HKEY_LOCAL_MACHINE
// "System\CurrentControlSet\Control\Nls\Codepage") and that file is in the
// system folder.
bool CheckRussianCodePage();

// Kilobytes free for the caller on the disk holding `root`; 0 when unknown.
int64_t GetDiskFreeKB(const std::string& root);

// Checks the install folder the learner typed: an absolute path, on a fixed
// or network disk (the disk of its nearest existing folder), with room for RequiredBytes, existing or (after the
// question) made. Adds a trailing "/" to `path`. An empty `error` (UTF-8)
// means the folder is accepted.
void ValidateInstallFolder(QWidget* owner, std::string& path, std::string& error);
