// Runs one session of the kill scenario on a container through libKestor:
//   kestor_killchild CONTAINER VARIANT
// Exit 0 when every call succeeded, 1 otherwise (the preloaded shim ends it
// earlier with 99).
#include <cstdlib>

#include "killscenario.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  DFInitLibrary(TDFInitRec{0, 1});
  const int32_t h = DFOpenDFFile(argv[1]);
  if (h < 0) return 1;
  const int32_t r = killcase::Run(h, std::atoi(argv[2]));
  const int32_t c = DFCloseDFFile(h);
  DFFreeLibrary();
  return r == 0 && c == 0 ? 0 : 1;
}
