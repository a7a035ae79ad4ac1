// The trainer's global paths: native (UTF-8) and never cut.
#pragma once

#include <string>

// The default dictionary from "Zarnok.ini" [Dictionary] Active.
extern std::string DefaultDictionary;
// The dictionary last opened; its task file is the same path with ".les".
extern std::string DictionaryFileName;
// The preferences file last loaded or saved.
extern std::string PreferancesFileName;
