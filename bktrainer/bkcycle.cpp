/*
 * Picks the index to show, stepped or drawn, going back to 0 when it falls outside the list, and
 * derives sound keys.
 */
#include "bkcycle.h"

#include "cp1251.h"

TBKCycle::TBKCycle(TRandom random) : random_(std::move(random)) {}

int32_t TBKCycle::Next(int32_t count, bool randomize) {
  if (count <= 0) return -1;
  if (randomize) NextIndex = random_(count);
  if (NextIndex < 0 || NextIndex >= count) NextIndex = 0;
  return NextIndex++;
}

std::string SoundKeyOf(const std::string& source) {
  if (source.empty()) return {};
  if (source.compare(0, 3, "be ") == 0) return Trim(source.substr(3));
  return source;
}
