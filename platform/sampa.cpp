/*
 * Turns stored transcription bytes into the text and the font they are drawn with.
 * TranscriptionText and TranscriptionFont each ask SampaFontAvailable, and their answers must be
 * used together: cp1252 text belongs to the "Sampa" face, and IPA text to the fallback face.
 */
#include "sampa.h"

#include <QFontDatabase>
#include <QStringList>

#include "qtext.h"

namespace {

QChar IpaOf(unsigned char c) {
  switch (c) {
    case '@': return QChar(0x0259);  // ə
    case '{': return QChar(0x00E6);  // æ
    case 'A': return QChar(0x0251);  // ɑ
    case 'O': return QChar(0x0254);  // ɔ
    case '3': return QChar(0x025C);  // ɜ
    case 'I': return QChar(0x026A);  // ɪ
    case 'U': return QChar(0x028A);  // ʊ
    case 'V': return QChar(0x028C);  // ʌ
    case 'Q': return QChar(0x0252);  // ɒ
    case 'E': return QChar(0x025B);  // ɛ
    case 'T': return QChar(0x03B8);  // θ
    case 'D': return QChar(0x00F0);  // ð
    case 'S': return QChar(0x0283);  // ʃ
    case 'Z': return QChar(0x0292);  // ʒ
    case 'N': return QChar(0x014B);  // ŋ
    case ':': return QChar(0x02D0);  // ː
    case '\'': return QChar(0x02C8);  // ˈ
    case '%': return QChar(0x02CC);  // ˌ
    default: return QChar();
  }
}

}  // namespace

QString SampaToIpa(std::string_view sampa) {
  QString out;
  out.reserve(static_cast<qsizetype>(sampa.size()));
  for (unsigned char c : sampa) {
    QChar ipa = IpaOf(c);
    // A null QChar marks a byte that has no IPA sign in the table. "hE" thus gives "h" through
    // cp1252 and then U+025B.
    if (!ipa.isNull())
      out.append(ipa);
    else
      out.append(ToQStringCp1252(std::string_view(reinterpret_cast<const char*>(&c), 1)));
  }
  return out;
}

// Nothing is cached here, so a face added while the program runs counts from the next call.
bool SampaFontAvailable() { return QFontDatabase::families().contains(QStringLiteral("Sampa"), Qt::CaseInsensitive); }

QString TranscriptionText(std::string_view bytes) {
  return SampaFontAvailable() ? ToQStringCp1252(bytes) : SampaToIpa(bytes);
}

QFont TranscriptionFont(QFont font) {
  font.setFamily(SampaFontAvailable() ? QStringLiteral("Sampa") : QStringLiteral("DejaVu Sans"));
  return font;
}
