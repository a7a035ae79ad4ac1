/*
 * Builds a desktop entry as one string and saves it in a single atomic write. Creating and
 * deleting map the link name through the same function, so both reach the same file. Words of the
 * command line pass through two layers of escaping, the other values through one.
 */
#include "shelllinks.h"

#include <system_error>

#include "atomicsave.h"
#include "cp1251.h"

namespace fs = std::filesystem;

fs::path ShellLinkFile(const fs::path& link) {
  fs::path file = link;
  if (AnsiSameText(link.extension().string(), ".lnk")) file.replace_extension(".desktop");
  return file;
}

// Works in two passes: the quotes and Exec escapes first, then a doubling of every backslash the
// first pass left. Thus a$b becomes "a\\$b", and one backslash in the word ends up as four.
std::string DesktopExecWord(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    switch (c) {
      case '"': case '`': case '$': quoted += "\\"; quoted += c; break;
      case '\\': quoted += "\\\\"; break;
      case '%': quoted += "%%"; break;
      case '\r': case '\n': quoted += ' '; break;
      default: quoted += c;
    }
  }
  quoted += '"';
  // The entry's string escaping comes on top of the Exec quoting.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += "\\\\";
    else escaped += c;
  }
  return escaped;
}

namespace {

// The Name value: one line, its backslashes escaped.
std::string NameLine(const std::string& name) {
  std::string line;
  for (char c : name) {
    if (c == '\r' || c == '\n') line += ' ';
    else if (c == '\\') line += "\\\\";
    else line += c;
  }
  return line;
}

}  // namespace

bool CreateShellLink(const fs::path& link, const std::string& target, const std::string& arguments,
                     const std::string& icon, const std::string& categories) {
  if (link.empty() || target.empty()) return false;
  const fs::path file = ShellLinkFile(link);
  std::string exec = DesktopExecWord(target);
  size_t pos = 0;
  // A run of blanks separates two words and adds no empty one. The target is not split, so its
  // blanks stay inside one word.
  while (pos < arguments.size()) {
    const size_t start = arguments.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = arguments.find_first_of(" \t", start);
    if (end == std::string::npos) end = arguments.size();
    exec += ' ';
    exec += DesktopExecWord(arguments.substr(start, end - start));
    pos = end;
  }
  std::string text = "[Desktop Entry]\nType=Application\nName=" + NameLine(link.stem().string()) +
                     "\nExec=" + exec + "\n";
  if (!icon.empty()) text += "Icon=" + NameLine(icon) + "\n";
  if (!categories.empty()) text += "Categories=" + NameLine(categories) + "\n";
  const bool saved = SaveFileAtomically(file, [&](TStream& s) {
    s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return true;
  });
  if (!saved) return false;
  std::error_code ec;
  fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
  return true;
}

bool DeleteShellLink(const fs::path& link) {
  std::error_code ec;
  // remove answers false for a missing file without setting ec, so the error code decides, not the
  // result.
  fs::remove(ShellLinkFile(link), ec);
  return !ec;
}
