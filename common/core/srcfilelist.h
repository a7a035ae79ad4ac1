// The sound import list: a cp1251 text file pairing each word with the wave
// file that pronounces it, one entry a line:
//
//   word TAB file name (relative to the list file's folder)
//
// Lines that are empty after trimming, lines without a TAB, and lines whose
// first TAB is their first character (or whose word is blank) are skipped.
// Both parts are trimmed and cut to 255 bytes. Line ends: CR LF, LF or CR; the
// last line needs none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "basearray.h"

struct TSRCFileItem {
  std::string Word;      // at most 255 bytes
  std::string FileName;  // at most 255 bytes
};

// Kept in the order of the word, trimmed and upper-cased, compared as bytes;
// a word whose key is already present is not stored (the first one wins).
class TSRCFileList : public TOwningArray<TSRCFileItem, TSortedArray> {
 public:
  TSRCFileList() = default;
  ~TSRCFileList() override { Clear(); }

  int32_t Compare(const void* a, const void* b) const override;

  TSRCFileItem* Item(int32_t index) const { return Get(index); }
  // Adds the pair (each cut to 255 bytes); false when the word's key is present.
  bool AddEntry(std::string_view word, std::string_view fileName);
  // Appends the entries of a list text.
  void LoadFromText(std::string_view text);
  // Appends the file's entries; false when it could not be opened or read
  // (nothing is appended then).
  bool LoadFromFile(const std::filesystem::path& fileName);

  // The key an entry is sorted and compared by.
  static std::string WordKey(std::string_view word);
};
