// The Start-menu program group, the shortcuts and the restart privilege.
#pragma once

#include <string>

class QWidget;

// Deletes an earlier program group below the programs folder
// (ProgramsFolderId); false when the programs folder does not exist,
// otherwise true when there is no group or it was deleted whole.
bool RemoveProgramGroup(QWidget* owner = nullptr);
// Makes the program group; `groupPath` gets its path with a trailing "/".
// False when the programs folder does not exist or the group cannot be made.
bool CreateProgramGroup(std::string& groupPath);
// Writes the shortcut `linkPath` ("….lnk" names are kept; shelllinks.h) to
// `target` with `arguments`, shown with `icon` (a file; empty: none) in the
// product's menu categories; true when it was saved.
bool CreateShortcut(const std::string& linkPath, const std::string& target, const std::string& arguments,
                    const std::string& icon = {});
// True when the installer may restart the system.
bool EnableShutdownPrivilege();
