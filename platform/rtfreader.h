// A reader of the rich-text subset the programs show: the sample converter's
// files and hand-written texts such as the licence. Qt has no reader of its own.
//
// Understood: groups, control words with parameters, \'hh, \uN with \ucN
// fallback skipping, \* and the usual non-text destinations skipped,
// \fonttbl, \colortbl, \deffN, \pard, \plain, \par, \line, \tab, \b, \i, \ul,
// \ulnone, \cfN, \fN, \fsN, \qc, \ql, \qr. Other control words are ignored.
// 8-bit text is cp1251 whatever a font's charset says. Unbalanced braces are
// tolerated: missing closing braces end at the end of the data, text after the
// outer group's end is ignored.
#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

class QTextDocument;

// Groups nested deeper than this make the data unreadable.
constexpr int kRtfMaxDepth = 256;

// Replaces the content of `doc` with the rich text in `data`. Answers false and
// leaves `doc` empty when the data does not start with "{\rtf" or nests too deep.
// Never throws.
bool ReadRtf(std::string_view data, QTextDocument& doc);
// The same for a file; false (and `doc` empty) when it cannot be read either.
bool ReadRtfFile(const std::filesystem::path& path, QTextDocument& doc);

// The face a font name of the rich text is drawn with ("Times New Roman Cyr"
// is "Times New Roman"); other names stay.
QString RtfFontFace(const QString& name);
