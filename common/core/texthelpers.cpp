/*
 * Cuts each input to 255 bytes first and then searches or trims only what is left, so bytes beyond
 * the limit never affect a result. ExtractToken consumes its argument and can be called
 * repeatedly; the other routines leave their inputs alone.
 */
#include "texthelpers.h"

#include "cp1251.h"

namespace {

constexpr size_t kShortMax = 255;

std::string_view Short(std::string_view s) { return s.substr(0, kShortMax); }

bool IsSeparator(char c) {
  switch (c) {
    case ' ': case ',': case '.': case '!': case '?': case ':': case ';': case '"':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ExtractToken(std::string_view delimiter, std::string& text) {
  std::string source = CutTo(text, kShortMax);
  // find() reports an empty delimiter at position 0, which would split off nothing and leave the
  // text as long as before, so it is treated as absent.
  size_t p = delimiter.empty() ? std::string::npos : source.find(delimiter);
  if (p == std::string::npos) {
    text.clear();
    return source;
  }
  std::string token = source.substr(0, p);
  text = source.substr(p + delimiter.size());
  return token;
}

std::string StripParens(std::string_view text) {
  std::string s(Short(text));
  size_t open = s.find('(');
  size_t close = s.find(')');
  // The first ")" closes the first "(", without regard to nesting: "(a(b)c)" becomes "c)", and
  // ")a(b)" is left as it is.
  if (open == std::string::npos || close == std::string::npos || close <= open) return s;
  s.erase(open, close - open + 1);
  return Trim(s);
}

bool IsWholeWord(std::string_view text, std::string_view pattern) {
  text = Short(text);
  pattern = Short(pattern);
  if (pattern.empty()) return false;
  // Every occurrence is judged until one is bounded by separators or the ends.
  for (size_t p = text.find(pattern); p != std::string_view::npos; p = text.find(pattern, p + 1)) {
    size_t end = p + pattern.size();
    bool before = p == 0 || IsSeparator(text[p - 1]);
    bool after = end == text.size() || IsSeparator(text[end]);
    if (before && after) return true;
  }
  return false;
}

std::string StripArticle(std::string_view text) {
  std::string s = Trim(Short(text));
  // The order matters: "be a man" loses both words and gives "man", but "a be x" loses only the "a
  // ".
  if (s.compare(0, 3, "be ") == 0) s.erase(0, 3);
  if (s.compare(0, 2, "a ") == 0) s.erase(0, 2);
  return Trim(s);
}
