// The system's texts by id (the string table), answered in cp1251.
#pragma once

#include <string>

// The text of `id`, or "" when the table has no such id.
std::string LoadStr(int id);
