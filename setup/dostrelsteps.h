// The uninstaller's steps that touch the system: dropping the uninstall
// entry and having its own file deleted at the next restart.
#pragma once

#include <string>

// The running program's full path (empty when it cannot be read).
std::string RunningProgramPath();
// Deletes the uninstall key, then asks for the deletion of the running
// program at the next restart ("wininit.ini" on the Windows 95 family, the
// platform's restart list otherwise). Answers whether the key was deleted.
bool UnregisterUninstaller();
// Writes "NUL" = the running program's path into section "Rename" of
// "wininit.ini" in the windows folder; nothing when that folder is unknown.
void AddWininitRename();
