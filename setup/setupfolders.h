// The folders the installer and the uninstaller work with. Every routine
// answers an empty path on failure and shows nothing.
#pragma once

#include <string>

class QWidget;

// The running program's folder with a trailing "/".
void GetProgramFolder(std::string& path);
// The installation media: the running program's folder, or the folder set
// through SetMediaFolder (tests install from a media of their own).
void GetSetupFolder(std::string& path);
void SetMediaFolder(const std::string& folder);
// The windows and the system folder with a trailing "/".
void GetWindowsFolder(std::string& path);
void GetSystemFolder(std::string& path);
// The file-system path of a special folder (systemfolders.h ids); no "/" added.
void GetSpecialFolder(QWidget* owner, int folderId, std::string& path);
// The desktop folder (DesktopFolderId) with a trailing "/"; false when it does not exist.
bool GetDesktopFolder(std::string& path);
// The folder picker; on a choice `path` becomes the chosen folder (no
// trailing "/"), on cancel it stays as it was.
void BrowseForFolder(QWidget* owner, const std::string& title, std::string& path);
// Creates every missing folder of an absolute path, one level after the
// other from the root; true when all levels exist at the end. False for an
// empty or relative path and at the first level that cannot be made.
bool ForceFolders(const std::string& path);
