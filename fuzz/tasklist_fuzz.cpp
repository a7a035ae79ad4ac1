// The task list reader on arbitrary bytes: answers false or true, never
// crashes, keeps CurrentTask on failure, and round-trips what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tasks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in(data, size);
  TTaskList list;
  list.CurrentTask = -2;
  bool ok = list.LoadFromStream(in);
  if (!ok && list.CurrentTask != -2) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Get(i)->Contents == nullptr || !list.Get(i)->OwnsContents()) std::abort();
  list.CurrentTaskContains("t", "g", "s", 0);

  TMemoryStream out;
  if (!list.SaveToStream(out)) std::abort();
  out.SetPosition(0);
  TTaskList again;
  if (!again.LoadFromStream(out) || again.Count() != list.Count() || again.CurrentTask != list.CurrentTask)
    std::abort();
  TMemoryStream out2;
  if (!again.SaveToStream(out2) || out2.Bytes() != out.Bytes()) std::abort();
  return 0;
}
