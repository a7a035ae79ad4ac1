// The uninstaller's steps that touch the system: checking the recorded
// install folder before it is deleted, dropping the uninstall entry and
// removing the uninstaller's own file.
#pragma once

#include <string>

// The running program's full path (empty when it cannot be read).
std::string RunningProgramPath();

// What may be done with the folder "HomePath" names.
enum class THomeFolder {
  Remove,   // an installed program folder: delete it
  Gone,     // nothing is there any more: it counts as removed
  Refused,  // a relative path, a root, the home folder or a folder holding
            // it, one of the user's standard folders (or a folder holding
            // one), or a folder without the installed trainer: touch nothing
};
THomeFolder CheckHomeFolder(const std::string& folder);

// Deletes the uninstall key and the uninstaller's menu entry, then unlinks
// the uninstaller's own file (a running program's file can be unlinked; the
// system has no deletion at the next restart). Answers whether the key was
// deleted.
bool UnregisterUninstaller();

// Test seam: the file UnregisterUninstaller removes as its own (empty: the
// running program).
void SetOwnFilePath(const std::string& path);
