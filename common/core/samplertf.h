// The sample converter: turns a word's sample markup into the small rich-text
// file the sample panes load and then delete.
//
// Markup (cp1251, lines split at CR LF):
//   line     := explanation [TAB samples]
//   samples  := sample { "|" sample }
//   sections := "/eng/" or "/rus/" (letter case ignored, first of each only) opens a section that
//               runs to the next tag; text before the first tag is dropped; untagged text is English.
//   "%...%"  := a highlighted part of a sample, replaced by the caller's word when one is given.
//
// File written (every line ends in CR LF):
//   header line (font table), colour table line (1 navy, 2 red, 3 black), start line,
//   for every non-empty text line: its converted text as one line, then a separator line
//   ("\pard\nowidctlpar\cf1\i \par") when a CR LF followed the line,
//   "}".
// Backslashes and braces of the markup reach the file escaped ("\\", "\{", "\}").
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basearray.h"

// One tag found in a text: the 1-based position of its "/" and its tag index (0 "eng", 1 "rus").
struct TTagIndex {
  int32_t Position = 0;
  int32_t TagIndex = 0;
};

// The tags of one text, sorted by position, at most one per position.
class TDataBufferIndexes : public TOwningArray<TTagIndex, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override;
  // Answers false (nothing added) when an item already stands at `position`.
  bool AddIndex(int32_t position, int32_t tagIndex);
};

// Decodes an explanation part into explanation paragraphs.
class TExplanationDecoder {
 public:
  TExplanationDecoder() = default;
  virtual ~TExplanationDecoder() = default;
  TExplanationDecoder(const TExplanationDecoder&) = delete;
  TExplanationDecoder& operator=(const TExplanationDecoder&) = delete;

  // Rebuilds Tags for `text`; an empty list means the whole text is one English section.
  void FindTags(std::string_view text);
  // Rich text of `text`: one paragraph line (ending in CR LF) per non-empty section.
  virtual std::string Decode(std::string_view text);

  // The word put into the highlighted places, cut to 255 characters; empty: no replacement.
  void SetWord(std::string_view word);

  TDataBufferIndexes Tags;  // tags of the text decoded last
  std::string Word;         // at most 255 characters

 protected:
  struct TSection {
    int32_t TagIndex;
    std::string Text;  // trimmed
  };
  // The sections of `text` in tag order (FindTags is called here).
  std::vector<TSection> Sections(std::string_view text);
};

// Decodes a samples part: every sample section becomes one navy italic paragraph.
class TSampleDecoder : public TExplanationDecoder {
 public:
  std::string Decode(std::string_view text) override;
  // One sample paragraph (without the line end) for a section of tag `tagIndex`.
  std::string FormatSample(int32_t tagIndex, std::string_view text);
  // `text` with every "%...%" part replaced by Word (unchanged when Word is empty).
  std::string SubstituteWord(std::string_view text) const;
};

class TBufferToRtf {
 public:
  TBufferToRtf();
  ~TBufferToRtf();
  TBufferToRtf(const TBufferToRtf&) = delete;
  TBufferToRtf& operator=(const TBufferToRtf&) = delete;

  // Sets the sample word and writes `text` (zero-terminated cp1251) into `fileName`.
  // Answers true only when the whole file was written and closed.
  bool Convert(std::string_view word, const char* text, const std::filesystem::path& fileName);
  // Creates (replaces) `fileName` and writes the rich text of `text`. Answers false without
  // touching anything when `text` is null or `fileName` empty, and false on any I/O failure
  // (a partly written file may remain; callers delete the file in any case).
  bool WriteRtfFile(const char* text, const std::filesystem::path& fileName);
  // The rich text of one markup line: its explanation paragraphs, then its sample paragraphs.
  std::string ConvertLine(std::string_view line);

  std::unique_ptr<TExplanationDecoder> ExplanationDecoder;
  std::unique_ptr<TSampleDecoder> SampleDecoder;
};
