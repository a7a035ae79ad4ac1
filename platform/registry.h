// The emulated system registry: keys and their string values, kept as a
// folder tree under the platform root (systemfolders.h).
//
//   <root>/registry/HKEY_LOCAL_MACHINE/   the hive's root key
//   .../<Key>/<Sub key>/                  one folder per key
//   .../<Key>/.values.ini                 the key's values: section [Values],
//                                         lines "name=data" (inifile.h form)
//
// A key path is written with "\" between its names ("Software\Kavrel
// Software\Lexorin"); leading, trailing and doubled "\" are ignored. Key and
// value names compare without regard to ASCII case, as on the original: a
// name is looked up among the existing folders before a new one is made.
// Refused (the call fails): an empty key path component ".", "..", a
// name holding "/" or a NUL, the key name ".values.ini", and a value name
// holding "=", "[" at its start, or a line break. Values are single-line text; leading
// and trailing blanks of the data are not kept. The empty value name is
// stored as "@".
#pragma once

#include <string>
#include <string_view>

namespace registry {

enum class THive { LocalMachine };

// True when the key exists.
bool KeyExists(THive hive, std::string_view key);
// Opens or creates the key with every missing key above it; false on failure.
bool CreateKey(THive hive, std::string_view key);
// Reads a string value of an existing key (never creates it); false when the
// key or the value is missing (then `data` is cleared).
bool ReadString(THive hive, std::string_view key, std::string_view name, std::string& data);
// Writes a string value into an existing key; false when the key is missing,
// a name is refused or the value cannot be saved.
bool WriteString(THive hive, std::string_view key, std::string_view name, std::string_view data);
// Deletes `subKey` of the existing key `key` with everything below it; false
// when either is missing or the deletion did not finish.
bool DeleteKey(THive hive, std::string_view key, std::string_view subKey);

}  // namespace registry
