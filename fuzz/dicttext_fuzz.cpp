// The dictionary text import on arbitrary bytes: it must end with 0 or -2,
// never crash or hang, and leave a tree whose every node has its own level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dicttext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDictTextReader reader(std::string(reinterpret_cast<const char*>(data), size));
  TDictTopicsList d;
  int32_t r = d.ImportFromReader(reader);
  if (r != 0 && r != -2) abort();
  for (TDictNode* t : d) {
    if (t->Groups() == nullptr) abort();
    for (TDictNode* g : *t->Groups()) {
      if (g->SubGroups() == nullptr) abort();
      for (TDictNode* s : *g->SubGroups())
        if (s->Words() == nullptr) abort();
    }
  }
  return 0;
}
