/*
 * Reads rich text into a QTextDocument in two passes. Parse walks the bytes once, keeping the
 * current group's state in cur_ and the enclosing ones on stack_, and collects fonts, colours and
 * paragraphs made of runs. Build then writes the paragraphs out, resolving font and colour numbers
 * only at that point, when both tables are complete. What a byte or control word does depends on
 * cur_.dest, the destination of the current group. ReadRtf must call Parse before Build, and skips
 * Build when Parse fails.
 */
#include "rtfreader.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "cp1251.h"
#include "qtext.h"
#include "stream.h"

namespace {

// Where the current group's bytes go: into the document, the font table or the colour table, or
// nowhere.
enum class TDest { Text, FontTable, ColorTable, Skip };

struct TCharState {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int32_t color = 0;  // colour table index; 0 is the automatic colour
  int32_t font = -1;  // font number; -1 is the document's default font
  int32_t size = 24;  // half points
  bool operator==(const TCharState&) const = default;
};

// What a group saves and restores.
struct TGroupState {
  TCharState chr;
  Qt::Alignment align = Qt::AlignLeft;
  int32_t uc = 1;  // fallback characters after \uN
  TDest dest = TDest::Text;
};

// A stretch of text in one format; AppendChar starts a new one only when the format changes.
struct TRun {
  QString text;
  TCharState chr;
};

struct TPara {
  Qt::Alignment align;
  TCharState chr;  // format of the paragraph mark (height of an empty line)
  std::vector<TRun> runs;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose text is never shown, also when not marked with \*.
bool IsSkippedDestination(std::string_view w) {
  static constexpr std::string_view kNames[] = {
      "stylesheet", "info",    "pict",    "object",  "header",  "headerl",   "headerr",
      "headerf",    "footer",  "footerl", "footerr", "footerf", "footnote",  "fldinst",
      "listtable",  "listoverridetable",  "rsidtbl", "xmlnstbl", "generator", "themedata",
      "colorschememapping", "datastore",  "latentstyles",       "revtbl",    "filetbl",
  };
  return std::find(std::begin(kNames), std::end(kNames), w) != std::end(kNames);
}

// Holds a view of the data and not a copy, so the caller's bytes must outlive Parse.
class TRtfParser {
 public:
  explicit TRtfParser(std::string_view data) : data_(data) {}
  TRtfParser(const TRtfParser&) = delete;
  TRtfParser& operator=(const TRtfParser&) = delete;

  // False when the data is not readable rich text.
  bool Parse();
  void Build(QTextDocument& doc) const;

 private:
  void ControlWord(std::string_view word, bool hasParam, int32_t param);
  void ControlSymbol(char c);
  void TextByte(uint8_t b);
  void AppendChar(char16_t ch);
  void AppendUnicode(int32_t code);
  void EndParagraph();
  void CloseGroup();
  void CommitFont();
  // A fallback character after \uN is eaten here; answers true when it was.
  bool EatFallback();
  QTextCharFormat Format(const TCharState& chr) const;

  std::string_view data_;
  size_t pos_ = 0;

  std::vector<TGroupState> stack_;  // the enclosing groups' states
  TGroupState cur_;
  // Shared by all groups, not saved with them; a brace sets it back to 0, so fallbacks never reach
  // past a group's edge.
  int32_t skip_ = 0;             // fallback characters still to eat
  char16_t pendingHigh_ = 0;     // a high surrogate waiting for its low half
  int32_t defaultFont_ = 0;

  std::map<int32_t, QString> fonts_;
  int32_t entryFont_ = -1;       // the font table entry being read
  std::string entryName_;
  bool entryHasNumber_ = false;

  // The position in this list is the number \cf uses; nullopt stands for an entry without
  // components, the automatic colour.
  std::vector<std::optional<QColor>> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;

  std::vector<TPara> paras_;
  std::vector<TRun> runs_;
};

bool TRtfParser::Parse() {
  const size_t n = data_.size();
  while (pos_ < n && static_cast<uint8_t>(data_[pos_]) <= 32) ++pos_;
  if (data_.substr(pos_, 5) != "{\\rtf") return false;

  while (pos_ < n) {
    const char c = data_[pos_];
    if (c == '{') {
      ++pos_;
      skip_ = 0;
      // Caps the nesting so that data made of endless "{" cannot grow the stack without limit.
      if (static_cast<int>(stack_.size()) >= kRtfMaxDepth) return false;
      stack_.push_back(cur_);
    } else if (c == '}') {
      ++pos_;
      skip_ = 0;
      CloseGroup();
      // Whatever follows the outer group's closing brace is ignored.
      if (stack_.empty()) break;  // the outer group ended the document
    } else if (c == '\\') {
      ++pos_;
      if (pos_ >= n) break;
      if (IsLetter(data_[pos_])) {
        const size_t start = pos_;
        while (pos_ < n && IsLetter(data_[pos_])) ++pos_;
        const std::string_view word = data_.substr(start, pos_ - start);
        bool hasParam = false;
        bool negative = false;
        int64_t value = 0;
        // The minus belongs to the word only when a digit follows; otherwise it stays in the data
        // and is read as text.
        if (pos_ + 1 < n && data_[pos_] == '-' && IsDigit(data_[pos_ + 1])) {
          negative = true;
          ++pos_;
        }
        while (pos_ < n && IsDigit(data_[pos_])) {
          hasParam = true;
          // Capped at every step, so any number of digits fits in 64 bits. The cap is 2^31 and not
          // 2^31 - 1 so that -2147483648 can still be reached; the clamp below trims the positive
          // case.
          value = std::min<int64_t>(value * 10 + (data_[pos_] - '0'), int64_t{1} << 31);
          ++pos_;
        }
        if (pos_ < n && data_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        if (negative) value = -value;
        value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
        // A whole control word counts as one fallback character, as does a \' byte or a symbol.
        if (!EatFallback()) ControlWord(word, hasParam, static_cast<int32_t>(value));
      } else if (data_[pos_] == '\'') {
        ++pos_;
        const int hi = pos_ < n ? HexValue(data_[pos_]) : -1;
        const int lo = pos_ + 1 < n ? HexValue(data_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) continue;  // a cut \' is dropped
        pos_ += 2;
        if (!EatFallback()) TextByte(static_cast<uint8_t>(hi * 16 + lo));
      } else {
        const char sym = data_[pos_++];
        if (!EatFallback()) ControlSymbol(sym);
      }
    } else {
      ++pos_;
      // Bare line breaks only wrap the source and do not count as fallback characters either.
      if (c == '\r' || c == '\n') continue;
      if (!EatFallback()) TextByte(static_cast<uint8_t>(c));
    }
  }
  // What the data left open ends here.
  while (!stack_.empty()) CloseGroup();
  if (pendingHigh_ != 0) AppendChar(u'\xFFFD');
  // With no runs waiting nothing is added, so data ending in \par gets no extra empty paragraph.
  if (!runs_.empty()) EndParagraph();
  return true;
}

bool TRtfParser::EatFallback() {
  if (skip_ <= 0) return false;
  --skip_;
  return true;
}

void TRtfParser::CloseGroup() {
  // Must come before cur_ is restored, as the destination is lost then. It stores a last font
  // entry that has no ";".
  if (cur_.dest == TDest::FontTable) CommitFont();
  if (stack_.empty()) return;
  cur_ = stack_.back();
  stack_.pop_back();
}

// May be called when nothing is pending. In "{\f0 Arial;}" the ";" stores font 0 and clears the
// entry, so the commit at "}" does nothing.
void TRtfParser::CommitFont() {
  if (entryHasNumber_ && !entryName_.empty()) {
    fonts_[entryFont_] = ToQString(Trim(entryName_));
  }
  entryHasNumber_ = false;
  entryName_.clear();
}

void TRtfParser::ControlWord(std::string_view w, bool hasParam, int32_t param) {
  // Once skipping, no word can change the destination; only the end of the group brings the old
  // one back.
  if (cur_.dest == TDest::Skip) {
    // \binN is followed by N raw bytes that may contain braces or backslashes. They are jumped
    // over even in skipped groups, or they would upset the group count; the jump is limited to the
    // data left.
    if (w == "bin" && param > 0) pos_ += std::min<size_t>(static_cast<size_t>(param), data_.size() - pos_);
    return;
  }
  if (w == "fonttbl") { cur_.dest = TDest::FontTable; return; }
  if (w == "colortbl") {
    cur_.dest = TDest::ColorTable;
    colorGiven_ = false;
    red_ = green_ = blue_ = 0;
    return;
  }
  if (IsSkippedDestination(w)) { cur_.dest = TDest::Skip; return; }
  if (w == "bin") {
    if (param > 0) pos_ += std::min<size_t>(static_cast<size_t>(param), data_.size() - pos_);
    return;
  }

  // Words other than \f, such as the font family, are dropped here so that they do not change the
  // text format.
  if (cur_.dest == TDest::FontTable) {
    if (w == "f") {
      CommitFont();
      entryFont_ = param;
      entryHasNumber_ = true;
    }
    return;
  }
  if (cur_.dest == TDest::ColorTable) {
    // QColor takes components from 0 to 255 only.
    const int v = std::clamp(param, 0, 255);
    if (w == "red") { red_ = v; colorGiven_ = true; }
    else if (w == "green") { green_ = v; colorGiven_ = true; }
    else if (w == "blue") { blue_ = v; colorGiven_ = true; }
    return;
  }

  // A switch word alone or with a number other than 0 turns the format on: "\b" and "\b1" set
  // bold, "\b0" clears it.
  const bool on = !hasParam || param != 0;
  TCharState& chr = cur_.chr;
  if (w == "par" || w == "sect" || w == "page") EndParagraph();
  else if (w == "line") AppendChar(u'\x2028');
  else if (w == "tab") AppendChar(u'\t');
  else if (w == "pard") cur_.align = Qt::AlignLeft;
  else if (w == "plain") chr = TCharState();
  else if (w == "b") chr.bold = on;
  else if (w == "i") chr.italic = on;
  else if (w == "ul") chr.underline = on;
  else if (w == "ulnone") chr.underline = false;
  else if (w == "cf") chr.color = std::max(param, 0);
  else if (w == "f") chr.font = param;
  else if (w == "fs") chr.size = param > 0 ? std::min(param, 3276) : 24;
  else if (w == "qc") cur_.align = Qt::AlignHCenter;
  else if (w == "ql") cur_.align = Qt::AlignLeft;
  else if (w == "qr") cur_.align = Qt::AlignRight;
  else if (w == "deff") defaultFont_ = param;
  else if (w == "uc") cur_.uc = std::max(param, 0);
  else if (w == "u") {
    AppendUnicode(param);
    skip_ = cur_.uc;
  }
  else if (w == "emdash") AppendChar(u'\x2014');
  else if (w == "endash") AppendChar(u'\x2013');
  else if (w == "bullet") AppendChar(u'\x2022');
  else if (w == "lquote") AppendChar(u'\x2018');
  else if (w == "rquote") AppendChar(u'\x2019');
  else if (w == "ldblquote") AppendChar(u'\x201C');
  else if (w == "rdblquote") AppendChar(u'\x201D');
}

void TRtfParser::ControlSymbol(char c) {
  switch (c) {
    case '*':
      // The mark comes before the destination's name, so that name is already read under Skip and
      // ignored.
      cur_.dest = TDest::Skip;  // none of the marked destinations is shown
      return;
    case '\\':
    case '{':
    case '}':
      // Goes through TextByte like any other byte, so an escaped brace also lands in a font name
      // when the font table is being read.
      TextByte(static_cast<uint8_t>(c));
      return;
    case '\r':
    case '\n':
      // A backslash before a line break means \par. For a CR LF pair the CR ends the paragraph,
      // and Parse drops the LF as a bare line break.
      if (cur_.dest == TDest::Text) EndParagraph();
      return;
    case '~':
      if (cur_.dest == TDest::Text) AppendChar(u'\xA0');
      return;
    case '_':
      if (cur_.dest == TDest::Text) AppendChar(u'\x2011');
      return;
    default:
      return;  // \- and the rest show nothing
  }
}

void TRtfParser::TextByte(uint8_t b) {
  switch (cur_.dest) {
    case TDest::Text:
      if (b < 32 && b != '\t') return;
      // Bytes are read as cp1251 whatever the font says; no charset or code page word is
      // evaluated.
      AppendChar(static_cast<char16_t>(cp1251::ToUnicode(b)));
      return;
    case TDest::FontTable:
      if (b == ';') CommitFont();
      else entryName_ += static_cast<char>(b);
      return;
    case TDest::ColorTable:
      if (b == ';') {
        // "{\colortbl;\red255\green0\blue0;}" gives entry 0 as nullopt at the first ";" and entry
        // 1 as red at the second, so \cf1 is red.
        if (colorGiven_) colors_.emplace_back(QColor(red_, green_, blue_));
        else colors_.emplace_back(std::nullopt);
        colorGiven_ = false;
        red_ = green_ = blue_ = 0;
      }
      return;
    case TDest::Skip:
      return;
  }
}

void TRtfParser::AppendUnicode(int32_t code) {
  if (cur_.dest != TDest::Text) return;
  // The parameter is a signed 16-bit number, so codes from 32768 up come as negatives: -10179 +
  // 65536 = 55357, which is 0xD83D.
  if (code < 0) code += 65536;
  if (code <= 0 || code > 0xFFFF) {
    if (code != 0) AppendChar(u'\xFFFD');
    return;
  }
  AppendChar(static_cast<char16_t>(code));
}

void TRtfParser::AppendChar(char16_t ch) {
  if (cur_.dest != TDest::Text) return;
  const bool high = ch >= 0xD800 && ch <= 0xDBFF;
  const bool low = ch >= 0xDC00 && ch <= 0xDFFF;
  QString piece;
  if (pendingHigh_ != 0) {
    if (low) {
      piece += QChar(pendingHigh_);
      piece += QChar(ch);
      pendingHigh_ = 0;
    } else {
      piece += QChar(u'\xFFFD');
      pendingHigh_ = 0;
    }
  }
  if (high) {
    pendingHigh_ = ch;
  } else if (low && piece.isEmpty()) {
    piece += QChar(u'\xFFFD');  // a low half without its high half
  } else if (!low) {
    piece += QChar(ch);
  }
  // Empty only when a high half was just put aside; no run is started until its partner or another
  // character comes.
  if (piece.isEmpty()) return;
  if (runs_.empty() || !(runs_.back().chr == cur_.chr)) runs_.push_back({QString(), cur_.chr});
  runs_.back().text += piece;
}

void TRtfParser::EndParagraph() {
  if (cur_.dest != TDest::Text) return;
  if (pendingHigh_ != 0) AppendChar(u'\xFFFD');
  paras_.push_back({cur_.align, cur_.chr, std::move(runs_)});
  // A moved-from vector has no promised content, so it is emptied explicitly for the next
  // paragraph.
  runs_.clear();
}

QTextCharFormat TRtfParser::Format(const TCharState& chr) const {
  QTextCharFormat f;
  // An unknown font number sets no family, which leaves the document's default font in force.
  auto font = fonts_.find(chr.font >= 0 ? chr.font : defaultFont_);
  if (font != fonts_.end()) f.setFontFamilies({RtfFontFace(font->second)});
  // \fs counts half points: \fs20 gives 10 pt, the default 24 gives 12 pt.
  f.setFontPointSize(chr.size / 2.0);
  f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(chr.italic);
  f.setFontUnderline(chr.underline);
  // Index 0, a number beyond the table and an entry without components all leave the foreground
  // unset.
  if (chr.color > 0 && static_cast<size_t>(chr.color) < colors_.size() && colors_[chr.color]) {
    f.setForeground(QBrush(*colors_[chr.color]));
  }
  return f;
}

void TRtfParser::Build(QTextDocument& doc) const {
  QTextCursor cursor(&doc);
  for (size_t i = 0; i < paras_.size(); ++i) {
    const TPara& p = paras_[i];
    QTextBlockFormat block;
    block.setAlignment(p.align);
    // A cleared document already has one empty block. The first paragraph reformats it; inserting
    // a block instead would leave an empty line at the top.
    if (i == 0) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(Format(p.chr));
    } else {
      cursor.insertBlock(block, Format(p.chr));
    }
    for (const TRun& r : p.runs) cursor.insertText(r.text, Format(r.chr));
  }
}

}  // namespace

QString RtfFontFace(const QString& name) {
  if (name.compare(QLatin1String("Times New Roman Cyr"), Qt::CaseInsensitive) == 0) {
    return QStringLiteral("Times New Roman");
  }
  return name;
}

bool ReadRtf(std::string_view data, QTextDocument& doc) {
  try {
    // Cleared before parsing, so a false from Parse leaves the document empty, not with its former
    // text.
    doc.clear();
    TRtfParser parser(data);
    if (!parser.Parse()) return false;
    parser.Build(doc);
    return true;
  } catch (...) {
    // Build may have filled in part of the text before throwing.
    doc.clear();
    return false;
  }
}

bool ReadRtfFile(const std::filesystem::path& path, QTextDocument& doc) {
  std::vector<uint8_t> bytes;
  bool read = false;
  // Reading has its own try because ReadRtf's covers only parsing; a false and an exception both
  // end with an empty document.
  try {
    read = ReadWholeFile(path, bytes);
  } catch (...) {
    read = false;
  }
  if (!read) {
    doc.clear();
    return false;
  }
  // `bytes` lives until this call returns, which is as long as the parser needs its view.
  return ReadRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), doc);
}
