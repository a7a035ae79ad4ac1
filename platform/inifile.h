// Settings files in the private-profile form ("Zarnok.ini"): sections of
// "key=value" lines, read and written one key at a time.
//
//   [Section]        section line; the name between the brackets, trimmed
//   key=value        key and value trimmed; the value raw, no quoting or escapes
//   anything else    kept on writing, ignored on reading
//
// Section and key names compare case-insensitively; the first match counts.
// Every read and every write goes to the file itself, so two objects (or two
// programs) over one file never undo each other's keys: a write re-reads the
// file, changes the one key and saves atomically, keeping every other line in
// its order. Booleans are written "1"/"0" and read as an integer other than 0.
//
// A symbolic link to the file stays a link: the file it leads to is written.
// Where the file's folder takes no temporary file but the file itself is
// writable, the file is rewritten in place (not atomic, as a private profile is).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class IniFile {
 public:
  // Called with the file's path when a write could not be saved.
  using TWriteErrorEvent = std::function<void(const std::filesystem::path&)>;

  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& FileName() const { return path_; }

  // A missing file, section or key answers the default.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, or hexadecimal with "$" or "0x"; anything else answers the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Answer false when the file could not be saved (the old file stays as it
  // was) after reporting it to the write-error handler. A line break in a
  // name or value ends it there, so one write never adds more than one line.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);

  // The handler every IniFile reports failed writes to; the application shell
  // installs one that shows an error box. None by default.
  static void SetWriteErrorHandler(TWriteErrorEvent handler);
  // False: this object's failed writes answer false and report nothing (for
  // a program whose settings errors are ignored).
  void SetReportErrors(bool report) { report_ = report; }

 private:
  void ReportFailure() const;

  std::filesystem::path path_;
  bool report_ = true;
};
