// The registry and settings entries the installed programs and the
// uninstaller read.
#pragma once

#include <string>

// Writes "HomePath" = `folder` into the product key (made when missing);
// nothing is reported.
void WriteHomePath(const std::string& folder);
// Writes "DisplayName" and "UninstallString" = `command` into the uninstall
// key (made when missing), and the uninstaller's menu entry into the program
// group; false when the key cannot be made or a write fails.
bool RegisterUninstaller(const std::string& command);
// Writes the trainers' default dictionary and background list into
// InstallFolder + "Zarnok.ini"; false on any failure.
bool WriteConfigFile();

// Dostrel's side: the "HomePath" value of the product key (never made);
// empty when the key or the value is missing.
void ReadHomePath(std::string& folder);
