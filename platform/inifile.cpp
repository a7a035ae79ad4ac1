#include "inifile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "atomicsave.h"
#include "cp1251.h"
#include "stream.h"

namespace {

IniFile::TWriteErrorEvent& WriteErrorHandler() {
  static IniFile::TWriteErrorEvent handler;
  return handler;
}

// The file as lines without their ends, and the line end it uses (CR LF unless
// its first line ends in a bare LF).
struct Lines {
  std::vector<std::string> lines;
  std::string eol = "\r\n";
};

// False when the file exists but cannot be read: writing then would lose it.
// A missing file reads as no lines.
bool ReadLines(const std::filesystem::path& path, Lines& out) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    std::error_code ec;
    return !std::filesystem::exists(path, ec) && !ec;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool eolSeen = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    size_t cut = end;
    if (cut > start && text[cut - 1] == '\r') --cut;
    if (!eolSeen && lf != std::string_view::npos) {
      eolSeen = true;
      if (cut == end) out.eol = "\n";
    }
    out.lines.emplace_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return true;
}

// The section name of a "[name]" line (trimmed), or false for any other line.
bool SectionOf(std::string_view line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(std::string_view(t).substr(1, close - 1));
  return true;
}

// Splits a "key=value" line; false when it has no "=" or no key.
bool KeyOf(std::string_view line, std::string& key, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  if (key.empty()) return false;
  if (value != nullptr) *value = Trim(line.substr(eq + 1));
  return true;
}

// Where a section starts and where its key lines end: [first, last) are the
// lines after the header up to the next section.
struct SectionSpan {
  bool found = false;
  size_t first = 0;
  size_t last = 0;
};

SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionSpan span;
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!SectionOf(lines[i], name)) continue;
    if (span.found) {
      span.last = i;
      return span;
    }
    if (AnsiSameText(name, section)) {
      span.found = true;
      span.first = i + 1;
    }
  }
  span.last = lines.size();
  return span;
}

// The index of the key's first line inside the span, or npos.
size_t FindKey(const std::vector<std::string>& lines, const SectionSpan& span, std::string_view key,
               std::string* value) {
  std::string k;
  for (size_t i = span.first; i < span.last; ++i)
    if (KeyOf(lines[i], k, value) && AnsiSameText(k, key)) return i;
  return std::string::npos;
}

std::string OneLine(std::string_view s) {
  size_t br = s.find_first_of("\r\n");
  return std::string(s.substr(0, br));
}

bool ParseInteger(const std::string& s, int32_t& out) {
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (negative) v = -v;
  // Hexadecimal covers the whole 32 bits ("$FFFFFFFF" is -1), decimal the int32 range.
  if (base == 16 && !negative && v > INT32_MAX) v -= 0x100000000LL;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The file a path leads to through its symbolic links (the path itself when
// it is none, or when the chain cannot be followed).
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(p, ec) || ec) return p;
    std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return path;
}

// Rewrites an existing file through its own descriptor: for a folder that
// takes no temporary file. False when the file cannot be opened for writing
// or a transfer fails.
bool WriteInPlace(const std::filesystem::path& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (ok) ok = ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

// The folder of `path` refuses new entries, while the file itself may be written.
bool OnlyFileWritable(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK | X_OK) != 0 && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

void IniFile::ReportFailure() const {
  if (report_ && WriteErrorHandler()) WriteErrorHandler()(path_);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  Lines file;
  ReadLines(path_, file);
  SectionSpan span = FindSection(file.lines, Trim(section));
  std::string value;
  if (!span.found || FindKey(file.lines, span, Trim(key), &value) == std::string::npos) return std::string(def);
  return value;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t v = def;
  return ParseInteger(ReadString(section, key, ""), v) ? v : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s = Trim(OneLine(section)), k = Trim(OneLine(key)), v = OneLine(value);
  const std::filesystem::path target = LinkTarget(path_);
  Lines file;
  if (!ReadLines(target, file)) {
    ReportFailure();
    return false;
  }
  std::vector<std::string>& lines = file.lines;
  const std::string line = k + "=" + v;
  SectionSpan span = FindSection(lines, s);
  if (!span.found) {
    lines.push_back("[" + s + "]");
    lines.push_back(line);
  } else if (size_t at = FindKey(lines, span, k, nullptr); at != std::string::npos) {
    lines[at] = line;
  } else {
    // After the section's last non-blank line, so a blank line before the next section stays there.
    size_t at2 = span.last;
    while (at2 > span.first && Trim(lines[at2 - 1]).empty()) --at2;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at2), line);
  }
  std::string text;
  for (const std::string& l : lines) text.append(l).append(file.eol);
  bool ok = SaveFileAtomically(target, [&](TStream& out) {
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return true;
  });
  if (!ok && OnlyFileWritable(target)) ok = WriteInPlace(target, text);
  if (!ok) ReportFailure();
  return ok;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

void IniFile::SetWriteErrorHandler(TWriteErrorEvent handler) { WriteErrorHandler() = std::move(handler); }
