// The large dictionary the benchmarks share: 100,000 words in 20 topics x 10
// groups x 10 subgroups x 50 words, sized like a real dictionary.
#pragma once

#include <random>
#include <string>

#include "dictnode.h"

namespace benchdict {

constexpr int kTopics = 20, kGroups = 10, kSubGroups = 10, kWords = 50;

inline std::string Letters(std::mt19937& rng, int minLen, int maxLen, bool cyrillic) {
  std::uniform_int_distribution<int> len(minLen, maxLen);
  std::uniform_int_distribution<int> letter(0, cyrillic ? 31 : 25);
  std::string s(static_cast<size_t>(len(rng)), ' ');
  for (char& c : s) c = static_cast<char>(cyrillic ? 0xE0 + letter(rng) : 'a' + letter(rng));
  return s;
}

inline std::string Sentence(std::mt19937& rng, int words, bool cyrillic) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += Letters(rng, 2, 9, cyrillic);
  }
  return s + ".";
}

// A word or short phrase on each side, a transcription, and with `samples`
// an example pair in sample markup.
inline void Generate(TDictTopicsList& d, bool samples) {
  std::mt19937 rng(20240607);
  for (int t = 0; t < kTopics; ++t) {
    TDictNode* topic = d.AddNode("Topic " + std::to_string(t));
    for (int g = 0; g < kGroups; ++g) {
      TDictNode* group = topic->Groups()->AddNode("Group " + std::to_string(g));
      for (int s = 0; s < kSubGroups; ++s) {
        TLessonDataList* words = group->SubGroups()->AddNode("Subgroup " + std::to_string(s))->Words();
        for (int w = 0; w < kWords; ++w) {
          TLessonData word;
          word.Kind = dkWord;
          word.KeyWord = Letters(rng, 3, 14, true);
          word.Translation = Letters(rng, 3, 12, false);
          word.Transcription = Letters(rng, 3, 12, false);
          if (samples)
            word.Sample = "/eng/" + Sentence(rng, 5, false) + "|" + Sentence(rng, 4, false) + "/rus/" +
                          Sentence(rng, 5, true);
          word.Status = std::string(30, '0');
          words->AddWord(word);
        }
      }
    }
  }
}

}  // namespace benchdict
