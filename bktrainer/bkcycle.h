// Which record each tick of the background trainer shows, and the sound key of
// a record; no widgets, so the cycle can be tested alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TBKCycle {
 public:
  // Answers a uniform integer from 0 to range - 1 (range >= 1).
  using TRandom = std::function<int32_t(int32_t range)>;

  explicit TBKCycle(TRandom random);
  // The index to show this tick for a list of `count` records, or -1 when the
  // list is empty. In order the records follow each other from the first; at
  // random every record can be drawn, the last one included.
  int32_t Next(int32_t count, bool randomize);
  // Back to the first record (a new list).
  void Reset() { NextIndex = 0; }

  int32_t NextIndex = 0;  // the record for the next tick in order mode

 private:
  TRandom random_;
};

// The sound key of a record's Source: without a leading "be " (exactly those
// three characters), trimmed. Empty when there is nothing to play.
std::string SoundKeyOf(const std::string& source);
