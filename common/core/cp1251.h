// Single-byte Windows-1251 text: the code page of every word, name and record
// the system stores. One fixed table converts, never the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp1251 {

// Unicode code point of a cp1251 byte. Reversible: 0x98 maps to U+0098.
char32_t ToUnicode(uint8_t b);
// cp1251 byte of a code point, or -1 when the code page cannot hold it.
int FromUnicode(char32_t cp);

// Unicode code point of a cp1252 byte (the transcription font draws charset 0).
char32_t Cp1252ToUnicode(uint8_t b);

// UTF-8 <-> cp1251 for tools and tests; a character cp1251 cannot hold becomes '?'.
std::string ToUtf8(std::string_view cp1251);
std::string FromUtf8(std::string_view utf8);

}  // namespace cp1251

// Upper and lower case by the fixed ANSI table of code page 1251.
uint8_t AnsiUpperChar(uint8_t b);
uint8_t AnsiLowerChar(uint8_t b);
std::string AnsiUpper(std::string_view s);
std::string AnsiLower(std::string_view s);
// Case-insensitive comparison through AnsiUpper, byte order of the upper-cased texts.
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// Trimming removes every leading/trailing character of code 32 or below (TAB included).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 1-based position of `sub` in `s`, 0 when absent (or when `sub` is empty).
int Pos(std::string_view sub, std::string_view s);

// The first `n` bytes of `s` (the cut every fixed record field applies).
inline std::string CutTo(std::string_view s, size_t n) {
  return std::string(s.substr(0, n));
}
