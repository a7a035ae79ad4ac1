/*
 * Defines the program-wide path strings, empty until other code assigns them.
 */
#include "trainerpaths.h"

std::string DefaultDictionary;
std::string DictionaryFileName;
std::string PreferancesFileName;
