// The private fonts of a program's "FONTS/" folder, added for the program's
// run and removed again.
#pragma once

#include <filesystem>

// Adds every "*.FON" and then every "*.TTF" file of `folder` (names matched
// case-insensitively; hidden files and folders are skipped). Every file is
// tried; answers false when any could not be added. A missing folder, or one
// without font files, answers true. Needs a QGuiApplication.
bool LoadFonts(const std::filesystem::path& folder);
// The same walk, removing what LoadFonts added from each file; answers false
// when a file has nothing of ours to remove or the removal failed.
bool UnloadFonts(const std::filesystem::path& folder);
