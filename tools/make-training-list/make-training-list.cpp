// make-training-list: writes one subgroup of a dictionary as a training list
// for the background trainer.
//   make-training-list DICT.tdd "topic->group->subgroup" OUTPUT.lst
#include <cstdio>
#include <string>

#include "cp1251.h"
#include "dictfile.h"
#include "dictnode.h"
#include "traininglist.h"
#include "trainrun.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-training-list DICT.tdd \"topic->group->subgroup\" OUTPUT.lst\n");
    return 2;
  }
  TDictTopicsList dict;
  if (!LoadDictionaryFile(argv[1], dict)) {
    std::fprintf(stderr, "make-training-list: %s: not a readable dictionary\n", argv[1]);
    return 1;
  }
  // The path comes as UTF-8 from the command line; the dictionary holds cp1251.
  const std::string wanted = cp1251::FromUtf8(argv[2]);
  TTrainDataList list(dict.NativeLanguage.view(), dict.ForeignLanguage.view(), 1);
  for (int32_t t = 0; t < dict.Count(); ++t) {
    const TDictNode* topic = dict.Node(t);
    for (int32_t g = 0; g < topic->Groups()->Count(); ++g) {
      const TDictNode* group = topic->Groups()->Node(g);
      for (int32_t s = 0; s < group->SubGroups()->Count(); ++s) {
        const TDictNode* sub = group->SubGroups()->Node(s);
        if (!SameDictPath(MakeDictPath(topic->Name.view(), group->Name.view(), sub->Name.view()), wanted)) continue;
        TTrainDataBlock* block = list.AddBlock(MakeBlockName(topic->Name.view(), group->Name.view(), sub->Name.view()));
        FillTrainDataBlock(*block, sub->Words());
      }
    }
  }
  if (list.Count() == 0) {
    std::fprintf(stderr, "make-training-list: no subgroup \"%s\"\n", argv[2]);
    return 1;
  }
  if (!SaveTrainingListFile(argv[3], list)) {
    std::fprintf(stderr, "make-training-list: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
