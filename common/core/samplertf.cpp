/*
 * Turns the lines of a cp1251 text into one rich-text file. TBufferToRtf cuts each line at its
 * first tab, hands the left part to the explanation decoder and the right part to the sample
 * decoder, and writes the two results joined. Both decoders cut their text into language sections
 * through Sections, which refills Tags on each call, so a decoder keeps only the tags of its last
 * text. The sample word has to be set before lines are converted, because it is read while each
 * sample is formatted.
 */
#include "samplertf.h"

#include "cp1251.h"
#include "stream.h"

namespace {

// The fixed pieces of the file; the "%s" places are spliced, never formatted.
constexpr std::string_view kHeader =
    R"({\rtf1\ansi\ansicpg1251\deff0\deflang1049{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;})"
    R"({\f1\froman\fprq2\fcharset204{\*\fname Times New Roman;}Times New Roman Cyr;})"
    R"({\f2\fnil\fcharset204{\*\fname Times New Roman;}Times New Roman Cyr;}})";
// The empty entry before the first colour is index 0, so \cf1 to \cf3 in the pieces below pick the
// three listed colours in turn.
constexpr std::string_view kColours = R"({\colortbl ;\red0\green0\blue128;\red255\green0\blue0;\red0\green0\blue0;})";
constexpr std::string_view kStart = R"(\viewkind4\uc1\pard\keepn\nowidctlpar\lang1033\f0\fs24)";
constexpr std::string_view kExplanation[2] = {
    R"(\pard\keepn\nowidctlpar\cf3\i0 %s\par)",
    R"(\pard\nowidctlpar\cf3\lang1049\f1 %s \lang1033\f0\par)",
};
// The space at the end closes the last control word; without it the first letters of a sample
// would be read as part of that word.
constexpr std::string_view kSampleStart[2] = {
    R"(\pard\nowidctlpar\cf1\i )",
    R"(\pard\nowidctlpar\cf1\lang1049\f1\i )",
};
constexpr std::string_view kHighlightOn = R"(\cf2\ulnone\b )";
constexpr std::string_view kHighlightOff = R"(\cf1\ulnone\b0 )";
constexpr std::string_view kParEnd = R"(\par)";
constexpr std::string_view kCrLf = "\r\n";

// The place in this array is the tag index, which also picks the entry of kExplanation and
// kSampleStart, so the three must keep the same order.
constexpr std::string_view kTags[2] = {"eng", "rus"};

// Markup text as rich text: the three characters the format reserves are escaped.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
}

// `piece` with its one "%s" replaced by the escaped `text`.
std::string Splice(std::string_view piece, std::string_view text) {
  // The piece must hold "%s": otherwise at is npos, at + 2 wraps round to 1 and most of the piece
  // would be copied twice.
  const size_t at = piece.find("%s");
  std::string out(piece.substr(0, at));
  AppendEscaped(out, text);
  out += piece.substr(at + 2);
  return out;
}

}  // namespace

// ---- TDataBufferIndexes

int32_t TDataBufferIndexes::Compare(const void* a, const void* b) const {
  const int32_t pa = static_cast<const TTagIndex*>(a)->Position;
  const int32_t pb = static_cast<const TTagIndex*>(b)->Position;
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

bool TDataBufferIndexes::AddIndex(int32_t position, int32_t tagIndex) {
  auto* item = new TTagIndex{position, tagIndex};
  // The list owns the item once Add answers true; a refused item still belongs to this method and
  // has to be freed here.
  if (Add(item)) return true;
  delete item;
  return false;
}

// ---- TExplanationDecoder

void TExplanationDecoder::SetWord(std::string_view word) { Word = CutTo(word, 255); }

void TExplanationDecoder::FindTags(std::string_view text) {
  Tags.Clear();
  // Positions found in the lower-cased copy are applied to the original text, so both must have
  // the same length.
  const std::string lower = AnsiLower(text);
  for (int32_t i = 0; i < 2; ++i) {
    const std::string tag = "/" + std::string(kTags[i]) + "/";
    const int32_t pos = Pos(tag, lower);
    if (pos > 0) Tags.AddIndex(pos, i);  // refused when a tag already stands there
  }
}

std::vector<TExplanationDecoder::TSection> TExplanationDecoder::Sections(std::string_view text) {
  FindTags(text);
  std::vector<TSection> out;
  if (Tags.Count() == 0) {
    out.push_back({0, Trim(text)});
    return out;
  }
  for (int32_t i = 0; i < Tags.Count(); ++i) {
    // In "/eng/cat/rus/dog" the tags stand at 1 and 9: the first section runs from 5 up to 8 and
    // gives "cat", the second from 13 to the end at 16 and gives "dog".
    const TTagIndex* tag = Tags.Get(i);
    // 0-based: the tag's "/" is at Position - 1, its text follows the closing "/".
    const size_t start = static_cast<size_t>(tag->Position) + kTags[tag->TagIndex].size() + 1;
    size_t end = text.size();
    if (i + 1 < Tags.Count()) end = static_cast<size_t>(Tags.Get(i + 1)->Position) - 1;
    // A next tag that overlaps this one leaves this section empty.
    std::string_view body = (start < end && start <= text.size()) ? text.substr(start, end - start) : std::string_view();
    out.push_back({tag->TagIndex, Trim(body)});
  }
  return out;
}

std::string TExplanationDecoder::Decode(std::string_view text) {
  std::string out;
  for (const TSection& s : Sections(text)) {
    if (s.Text.empty()) continue;
    out += Splice(kExplanation[s.TagIndex], s.Text);
    out += kCrLf;
  }
  return out;
}

// ---- TSampleDecoder

std::string TSampleDecoder::Decode(std::string_view text) {
  std::string out;
  // "a||b" gives three paragraphs, the middle one empty, while a bar at the very end adds none,
  // because the rest is then empty and the loop stops.
  while (!text.empty()) {
    const size_t bar = text.find('|');
    std::string_view sample = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    for (const TSection& s : Sections(sample)) {
      out += FormatSample(s.TagIndex, s.Text);
      out += kCrLf;
    }
  }
  return out;
}

std::string TSampleDecoder::FormatSample(int32_t tagIndex, std::string_view text) {
  std::string out(kSampleStart[tagIndex == 1 ? 1 : 0]);
  const std::string substituted = SubstituteWord(text);
  std::string_view s = substituted;
  int n = 2;
  // Each percent sign switches the highlight, even n on and odd n off: "a %big% cat" becomes "a ",
  // on, "big", off, " cat".
  for (size_t p = s.find('%'); p != std::string_view::npos; p = s.find('%')) {
    AppendEscaped(out, s.substr(0, p));
    out += (n % 2 == 0) ? kHighlightOn : kHighlightOff;
    ++n;
    s = s.substr(p + 1);
  }
  AppendEscaped(out, s);
  out += kParEnd;
  return out;
}

std::string TSampleDecoder::SubstituteWord(std::string_view text) const {
  if (Word.empty()) return std::string(text);
  std::string out;
  for (size_t p = text.find('%'); p != std::string_view::npos; p = text.find('%')) {
    // Both percent signs are kept round the word because FormatSample turns them into the
    // highlight afterwards: with the word "dog", "a %cat% ran" becomes "a %dog% ran".
    out += text.substr(0, p + 1);
    out += Word;
    out += '%';
    text = text.substr(p + 1);
    const size_t q = text.find('%');
    text = q == std::string_view::npos ? std::string_view() : text.substr(q + 1);
  }
  out += text;
  return out;
}

// ---- TBufferToRtf

TBufferToRtf::TBufferToRtf()
    : ExplanationDecoder(std::make_unique<TExplanationDecoder>()), SampleDecoder(std::make_unique<TSampleDecoder>()) {}

TBufferToRtf::~TBufferToRtf() = default;

bool TBufferToRtf::Convert(std::string_view word, const char* text, const std::filesystem::path& fileName) {
  // Only the sample decoder needs the word. It stays set, so a later direct call of WriteRtfFile
  // uses it again.
  SampleDecoder->SetWord(word);
  return WriteRtfFile(text, fileName);
}

std::string TBufferToRtf::ConvertLine(std::string_view line) {
  std::string explanation, samples;
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    explanation = line;
  } else {
    explanation = Trim(line.substr(0, tab));
    samples = Trim(line.substr(tab + 1));
  }
  return ExplanationDecoder->Decode(explanation) + SampleDecoder->Decode(samples);
}

bool TBufferToRtf::WriteRtfFile(const char* text, const std::filesystem::path& fileName) {
  if (text == nullptr || fileName.empty()) return false;
  try {
    TFileStream f(fileName, TFileStream::fmCreate);
    auto writeLine = [&f](std::string_view s) {
      f.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
      f.WriteBuffer(kCrLf.data(), static_cast<int64_t>(kCrLf.size()));
    };
    writeLine(kHeader);
    writeLine(kColours);
    writeLine(kStart);
    std::string_view rest(text);
    while (!rest.empty()) {
      const size_t eol = rest.find(kCrLf);
      const std::string_view line = rest.substr(0, eol);
      rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
      if (line.empty()) continue;
      // A line that converts to nothing (an empty Sample field) writes no line.
      const std::string converted = ConvertLine(line);
      // The converted text already ends in CR LF and writeLine adds another; rich-text readers
      // ignore bare line ends, so only \par breaks paragraphs.
      if (!converted.empty()) writeLine(converted);
      // This depends on the CR LF alone, so a line that converted to nothing still gets its
      // separator.
      if (eol != std::string_view::npos) writeLine(std::string(kSampleStart[0]) + std::string(kParEnd));
    }
    writeLine("}");
    // Closed here and not left to the destructor, which drops the error that a close can report.
    return f.Close();
  } catch (const std::exception&) {
    return false;
  }
}
