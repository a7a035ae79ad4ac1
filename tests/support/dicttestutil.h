// Dictionary helpers shared by the dictionary tests.
#pragma once

#include <string>
#include <string_view>

#include "dictnode.h"

namespace testutil {

inline TLessonData MakeWord(std::string_view key, std::string_view tr, std::string_view trans,
                            std::string_view sample, std::string_view status) {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = key;
  w.Translation = tr;
  w.Transcription = trans;
  w.Sample = sample;
  w.Status = status;
  return w;
}

// One line per node, indented by level (with the kind byte when asked), each
// word with its kind and all its fields.
inline std::string DumpDict(const TDictTopicsList& d, bool nodeKinds) {
  auto node = [nodeKinds](const TDictNode* n, const char* indent) {
    return std::string(indent) + (nodeKinds ? std::to_string(n->Kind) + ":" : std::string()) + n->Name.str() + "\n";
  };
  std::string out;
  for (TDictNode* t : d) {
    out += node(t, "");
    for (TDictNode* g : *t->Groups()) {
      out += node(g, " ");
      for (TDictNode* s : *g->SubGroups()) {
        out += node(s, "  ");
        for (TLessonData* w : *s->Words())
          out += "   " + std::to_string(w->Kind) + "[" + w->KeyWord.str() + "|" + w->Translation.str() + "|" +
                 w->Transcription.str() + "|" + w->Sample.str() + "|" + w->Status.str() + "]\n";
      }
    }
  }
  return out;
}

}  // namespace testutil
