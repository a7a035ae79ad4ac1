// write-ini: sets keys of an ini file the way the programs do.
//   write-ini FILE SECTION KEY VALUE [SECTION KEY VALUE ...]
#include <cstdio>

#include "inifile.h"

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: write-ini FILE SECTION KEY VALUE [SECTION KEY VALUE ...]\n");
    return 2;
  }
  IniFile ini(argv[1]);
  for (int i = 2; i + 2 < argc; i += 3)
    if (!ini.WriteString(argv[i], argv[i + 1], argv[i + 2])) {
      std::fprintf(stderr, "write-ini: cannot write %s\n", argv[1]);
      return 1;
    }
  return 0;
}
