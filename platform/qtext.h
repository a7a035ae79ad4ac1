// The one place where cp1251 text meets Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view cp1251);
// A character cp1251 cannot hold becomes '?'.
std::string FromQString(const QString& s);
// Bytes drawn in a charset-0 font (the transcription font) decode as cp1252.
QString ToQStringCp1252(std::string_view bytes);
