// txt2tdd: turns a dictionary text file into a binary dictionary, or prints
// the tree of either kind of file.
//   txt2tdd INPUT.txt OUTPUT.tdd
//   txt2tdd --dump FILE(.txt|.tdd)
#include <cstdio>
#include <string>
#include <string_view>

#include "cp1251.h"
#include "dictfile.h"
#include "dictnode.h"

namespace {

// Chains a load to either a save or a tree dump, with one TDictTopicsList carrying the data
// between the two steps. The input's name ending picks the reader: the text import for ".txt", the
// binary loader for anything else. The dump goes down through topics, groups, subgroups and words,
// converting the strings to UTF-8 on the way out. Exit codes are 0 for success, 1 for a failed
// load or save and 2 for a wrong argument count.
int Usage() {
  std::fprintf(stderr, "usage: txt2tdd INPUT.txt OUTPUT.tdd\n       txt2tdd --dump FILE\n");
  return 2;
}

bool EndsWithText(const std::string& path) {
  // The length test comes first because size() - 4 would wrap around for a shorter name.
  return path.size() >= 4 && AnsiSameText(std::string_view(path).substr(path.size() - 4), ".txt");
}

std::string U(std::string_view cp) { return cp1251::ToUtf8(cp); }

bool Load(const std::string& path, TDictTopicsList& dict) {
  if (EndsWithText(path)) {
    int32_t r = dict.ImportFromText(path);
    if (r != 0) {
      std::fprintf(stderr, "txt2tdd: %s: import failed (%d)\n", path.c_str(), r);
      return false;
    }
    return true;
  }
  if (!LoadDictionaryFile(path, dict)) {
    std::fprintf(stderr, "txt2tdd: %s: not a readable dictionary\n", path.c_str());
    return false;
  }
  return true;
}

void Dump(const TDictTopicsList& dict) {
  int words = 0;
  for (int32_t t = 0; t < dict.Count(); ++t) {
    const TDictNode* topic = dict.Node(t);
    std::printf("%s\n", U(topic->Name.view()).c_str());
    for (int32_t g = 0; g < topic->Groups()->Count(); ++g) {
      const TDictNode* group = topic->Groups()->Node(g);
      std::printf("  %s\n", U(group->Name.view()).c_str());
      for (int32_t s = 0; s < group->SubGroups()->Count(); ++s) {
        const TDictNode* sub = group->SubGroups()->Node(s);
        const TLessonDataList* list = sub->Words();
        std::printf("    %s (%d)\n", U(sub->Name.view()).c_str(), list->Count());
        for (int32_t w = 0; w < list->Count(); ++w) {
          const TLessonData* word = list->Word(w);
          // The temporaries made by U live until printf returns, so their c_str() pointers stay
          // valid for the call.
          std::printf("      %s = %s [%s]\n", U(word->KeyWord.view()).c_str(), U(word->Translation.view()).c_str(),
                      U(word->Transcription.view()).c_str());
          ++words;
        }
      }
    }
  }
  std::printf("%d topics, %d words\n", dict.Count(), words);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string a = argv[1], b = argv[2];
  TDictTopicsList dict;
  if (a == "--dump") {
    if (!Load(b, dict)) return 1;
    Dump(dict);
    return 0;
  }
  // The output name is not examined, so a binary input is accepted here too and is simply loaded
  // and written again.
  if (!Load(a, dict)) return 1;
  if (!SaveDictionaryFile(b, dict)) {
    std::fprintf(stderr, "txt2tdd: cannot write %s\n", b.c_str());
    return 1;
  }
  return 0;
}
