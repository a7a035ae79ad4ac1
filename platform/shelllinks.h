// Shortcuts in the menu and on the desktop, written as freedesktop desktop
// entries. A link named "….lnk" is stored as "….desktop" (the name the
// desktop looks for), so callers keep the original link names.
//
//   [Desktop Entry]
//   Type=Application
//   Name=<the link's name without its extension>
//   Exec=<the target and each argument, double-quoted and escaped>
//   Icon=<the icon file>            only when one is given
//   Categories=<menu categories>    only when given ("Education;Languages;")
//
// The file is made executable for its owner (desktops launch only such
// entries from the desktop folder).
#pragma once

#include <filesystem>
#include <string>

// The file that stands for the link: ".lnk" (any case) becomes ".desktop".
std::filesystem::path ShellLinkFile(const std::filesystem::path& link);

// Writes the link to `target` with `arguments` (split at blanks into words);
// true when the file was saved. The link's folder must exist.
bool CreateShellLink(const std::filesystem::path& link, const std::string& target, const std::string& arguments,
                     const std::string& icon = {}, const std::string& categories = {});

// Removes the link's file; true when it is gone (a missing one included).
bool DeleteShellLink(const std::filesystem::path& link);

// The Exec line's form of one word: quoted, with `"`, "`", "$" and "\"
// escaped, "%" doubled, then the backslashes doubled once more for the
// entry's own string escaping. Line breaks become blanks.
std::string DesktopExecWord(const std::string& word);
