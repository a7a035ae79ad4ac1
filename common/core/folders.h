// The two runtime folders of the programs (the program folder and a private
// temporary folder) and the recursive folder deletion used by the export,
// setup and the uninstaller. Paths are native (UTF-8) and never cut.
#pragma once

#include <filesystem>
#include <string>

// The folder of the running executable (from /proc/self/exe) with a trailing
// "/"; fixed on first use. Empty when the executable's path cannot be read.
const std::string& ProgramFolder();

// Makes the private temporary folder of this process (mode 0700, a fresh name
// under $TMPDIR or /tmp) and arranges its removal at exit. Programs call it at
// start-up; answers false when no folder could be made. Calling it again, or
// after TempFolder made the folder, changes nothing.
bool InitTempFolder();
// The private temporary folder with a trailing "/", made on first use when
// InitTempFolder was not called (a forked child gets a folder of its own).
// Empty when it could not be made; the next call tries again.
const std::string& TempFolder();
// Removes the temporary folder and everything in it (the exit hook calls it
// too; a later TempFolder makes a new one). Only the process that made it removes it.
void RemoveTempFolder();

// True for folders DeleteFolderTree refuses: the file-system root, the user's
// home folder ($HOME and the password database's) and any folder holding it.
// Compares the resolved paths; a path that cannot be resolved is not protected.
bool IsProtectedFolder(const std::filesystem::path& folder);
// The same test against an explicit home folder (empty: root only).
bool IsProtectedFolder(const std::filesystem::path& folder, const std::filesystem::path& home);

// Deletes the folder with everything in it; one trailing "/" is ignored.
// Symbolic links are removed as links, never followed (a link given as the
// folder is removed itself). Stops at the first entry it cannot remove and
// answers false (what was removed stays removed). False for an empty path, a
// missing folder, a path that is not a folder, and a protected folder
// (untouched).
bool DeleteFolderTree(const std::filesystem::path& folder);
