/*
 * Answers texts by id from a compiled-in UTF-8 list, converted to cp1251 once, at the first
 * lookup; of two entries with the same id the first wins.
 */
#include "stringtable.h"

#include <unordered_map>

#include "cp1251.h"

namespace {

struct Entry {
  int id;
  const char* utf8;
};

const Entry kTable[] = {
#include "all_strings.inc"
};

const std::unordered_map<int, std::string>& table() {
  static const std::unordered_map<int, std::string> t = [] {
    std::unordered_map<int, std::string> m;
    for (const Entry& e : kTable) m.emplace(e.id, cp1251::FromUtf8(e.utf8));
    return m;
  }();
  return t;
}

}  // namespace

std::string LoadStr(int id) {
  auto it = table().find(id);
  return it == table().end() ? std::string() : it->second;
}
