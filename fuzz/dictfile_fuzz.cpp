// The dictionary reader on arbitrary bytes: it must answer, never crash, hang
// or allocate by a count it has not seen the bytes for; whatever it read must
// survive a save and a second read unchanged in shape and names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dictfile.h"
#include "stream.h"

namespace {

// Names, kinds and word counts, level by level.
std::string Shape(const TDictTopicsList& d) {
  std::string out;
  for (TDictNode* t : d) {
    out += t->Name.str() + "\n";
    for (TDictNode* g : *t->Groups()) {
      out += " " + g->Name.str() + "\n";
      for (TDictNode* s : *g->SubGroups())
        out += "  " + s->Name.str() + "=" + std::to_string(s->Words()->Count()) + "\n";
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in(data, size);
  TDictTopicsList d;
  d.LoadFromStream(&in);

  TMemoryStream out;
  if (!d.SaveToStream(&out)) abort();
  out.SetPosition(0);
  TDictTopicsList again;
  if (!again.LoadFromStream(&out)) abort();
  if (Shape(again) != Shape(d)) abort();

  // The words text on its own.
  TLessonDataList words;
  words.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  TLessonDataList back;
  back.LoadFromText(words.SaveToText());
  if (back.Count() != words.Count()) abort();
  return 0;
}
