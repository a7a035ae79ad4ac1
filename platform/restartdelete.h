// Deleting files at the next restart, and the privilege to restart.
//
// The original system deleted a file that was still in use (the running
// uninstaller) while it restarted. Linux has no such service: the platform
// layer keeps the list itself and CarryOutRestartDeletions does the work;
// whoever starts the session (a login script, a later run of the installer)
// has to call it. Nothing calls it by itself.
//
//   <root>/restart-delete.lst   one absolute path per line (UTF-8, LF)
//   <windows>/wininit.ini       section [Rename], key "NUL" = a path: the
//                               Windows 95 family's form of the same request
#pragma once

#include <filesystem>
#include <string>

// The list file under the platform root; empty when no root is known.
std::filesystem::path RestartDeleteListPath();

// Adds the file to the list (an absolute path; a path already listed is not
// added twice). False for a relative or empty path or when the list cannot
// be saved.
bool ScheduleDeleteAtRestart(const std::filesystem::path& file);

// Deletes every file the list and the "NUL" key of "wininit.ini" [Rename]
// name, then empties the list and removes "wininit.ini". A folder is removed
// only when empty; a missing file is no error. Answers the number of entries
// that could not be deleted (they are dropped as well: the restart happened).
int CarryOutRestartDeletions();

// True: restarting needs no privilege of the process here (the session asks
// the system), so there is nothing to take.
bool TakeShutdownPrivilege();
