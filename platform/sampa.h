// Transcriptions are stored in SAMPA, drawn in the "Sampa" face (charset 0,
// so their bytes decode as cp1252). Where no "Sampa" face is installed they are
// drawn as IPA in a face that has the IPA glyphs.
#pragma once

#include <QFont>
#include <QString>
#include <string_view>

// SAMPA (ASCII) to IPA, one character at a time; other characters pass as cp1252.
QString SampaToIpa(std::string_view sampa);
// True when a face named "Sampa" is available (installed or from "FONTS/").
bool SampaFontAvailable();
// What a transcription shows: the cp1252 bytes for the "Sampa" face, IPA otherwise.
QString TranscriptionText(std::string_view bytes);
// `font` with its family set for a transcription ("Sampa" or the IPA fallback).
QFont TranscriptionFont(QFont font);
