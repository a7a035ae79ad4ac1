// The aphorisms the trainer shows in its "Знаете ли Вы..." dialog, read from
// "Aphorizm.dat" in the program folder.
//
// "Aphorizm.dat": cp1251 text, lines ended by CR LF (a bare LF and a missing
// last line end are accepted). Each line that is not blank after trimming is
// one aphorism: the text, a TAB, the attribution. Everything after the first
// TAB is the attribution (further TABs included); a line without a TAB has
// none. Only the whole line is trimmed, so blanks beside the TAB stay.
#pragma once

#include <filesystem>
#include <string>

#include "basearray.h"

struct TAphorizmData {
  std::string Text;    // the aphorism, cp1251
  std::string Second;  // its attribution, cp1251; may be empty
};

// In file order, owning its records.
class TAphorizmsList : public TOwningArray<TAphorizmData> {
 public:
  // Appends the file's aphorisms (the list is not cleared first). False when
  // the file cannot be opened or a read fails; what was read before stays.
  bool LoadFromFile(const std::filesystem::path& fileName);
};

// The program's one list, filled once at start-up.
extern TAphorizmsList AphorizmsList;
