// The dictionary as a plain text file, for preparing dictionaries in an editor.
// Raw cp1251 lines ended by CR LF (LF and a missing last line end are read too);
// the level of a line is given by its leading TABs:
//
//   \\ comment                              skipped
//   @NATIVLANGUAGE name / @FORIGINLANGUAGE name   the language names (import only)
//   Topic
//   TAB Group
//   TAB TAB Subgroup
//   TAB TAB TAB KeyWord TAB Translation TAB Transcription TAB Sample TAB Status
//
// A line holding no character above code 32, and a line with a TAB at
// character 2 but not 1, count for nothing. The operations themselves are
// members of TDictTopicsList (ImportFromText, ExportToText, ParseLine).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "dictnode.h"

// ParseLine's kinds of line.
constexpr int32_t lkNativeLanguage = 0;
constexpr int32_t lkForeignLanguage = 1;
constexpr int32_t lkTopic = dkTopic;
constexpr int32_t lkGroup = dkGroup;
constexpr int32_t lkSubGroup = dkSubGroup;
constexpr int32_t lkWord = dkWord;

// Lines of raw bytes from a file or from memory. A line ends at LF, CR LF or
// a lone CR; the last one may have no end.
class TDictTextReader {
 public:
  TDictTextReader() = default;
  // Reads the given bytes instead of a file.
  explicit TDictTextReader(std::string bytes) : buf_(std::move(bytes)), ended_(true) {}
  ~TDictTextReader();
  TDictTextReader(const TDictTextReader&) = delete;
  TDictTextReader& operator=(const TDictTextReader&) = delete;

  // False when the file cannot be opened.
  bool Open(const std::filesystem::path& fileName);
  // No line left: the end was reached or a read failed.
  bool Eof();
  // A read failed (as opposed to the end of the file).
  bool Failed() const { return failed_; }
  // The next line without its end; false at the end or on a failure.
  bool ReadLine(std::string& line);

 private:
  bool Fill();  // appends more bytes; false when no more can come

  int fd_ = -1;
  std::string buf_;
  size_t pos_ = 0;
  bool ended_ = true;  // nothing more will come from the source
  bool failed_ = false;
};

// Blanks (code 32 only) removed at both ends, every run of blanks made one.
void NormalizeSpaces(std::string& line);
// Trimmed, one enclosing double quote removed at each end, every run of
// double quotes made one.
std::string UnquoteTranscription(std::string_view text);
