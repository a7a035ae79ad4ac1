/*
 * Converts text between single-byte code pages and Qt strings one character at a time through the
 * cp1251 tables.
 */
#include "qtext.h"

#include <QList>

#include "cp1251.h"

QString ToQString(std::string_view s) {
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (unsigned char c : s) out.append(QChar(static_cast<char16_t>(cp1251::ToUnicode(c))));
  return out;
}

std::string FromQString(const QString& s) {
  std::string out;
  out.reserve(static_cast<size_t>(s.size()));
  // Taken as whole code points, so a character outside the BMP, two QChars long, becomes one '?'
  // and not two.
  const auto ucs4 = s.toUcs4();
  for (char32_t cp : ucs4) {
    int b = cp1251::FromUnicode(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

QString ToQStringCp1252(std::string_view s) {
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (unsigned char c : s) out.append(QChar(static_cast<char16_t>(cp1251::Cp1252ToUnicode(c))));
  return out;
}
