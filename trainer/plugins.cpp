/*
 * Keeps plug-in records sorted by name and turns a menu tag into a call of one record's entry. The
 * tag holds a position in the list, so it fits only the order the list had when the tag was made.
 */
#include "plugins.h"

#include <dlfcn.h>

#include <algorithm>
#include <string_view>

TPlugInsList PlugInsList;

uint32_t TPlugInParams::WindowHandle() const {
  // Each byte is widened before its shift, so a high byte of 0x80 or more does not run into an
  // int's sign bit.
  return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
         static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

void TPlugInParams::SetWindowHandle(uint32_t handle) {
  for (int i = 0; i < 4; ++i) Bytes[i] = static_cast<uint8_t>(handle >> (8 * i));
}

int32_t TPlugInsList::Compare(const void* a, const void* b) const {
  const std::string_view x = static_cast<const TPlugInRecord*>(a)->Name.view();
  const std::string_view y = static_cast<const TPlugInRecord*>(b)->Name.view();
  // Bytes compare as unsigned, so Cyrillic names order after Latin ones.
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = static_cast<unsigned char>(x[i]) - static_cast<unsigned char>(y[i]);
    if (d != 0) return d;
  }
  // When one name begins the other, the shorter comes first: "Ab" against "Abc" gives -1.
  return static_cast<int32_t>(x.size()) - static_cast<int32_t>(y.size());
}

void TPlugInsList::FreeItem(void* item) {
  auto* record = static_cast<TPlugInRecord*>(item);
  if (record == nullptr) return;
  if (record->Module != nullptr) {
    // Finalize is code inside the module, so it has to run before dlclose can unmap it.
    if (record->Finalize != nullptr) record->Finalize();
    dlclose(record->Module);
  }
  delete record;
}

int32_t ExecutePlugInCommand(TPlugInsList& list, int32_t tag, const TPlugInParams& params) {
  const auto bits = static_cast<uint32_t>(tag);
  // The casts restore the signs: tag 0x00030002 means index 2, command 3, and 0xFFFF0002 means
  // index 2, command -1.
  const int32_t index = static_cast<int16_t>(bits & 0xFFFF);
  const int32_t command = static_cast<int16_t>(bits >> 16);
  if (command == -100 || index < 0 || index >= list.Count()) return 0;
  const TPlugInRecord* record = list.Get(index);
  if (command == -1) return record->EntryMinus1 != nullptr ? record->EntryMinus1(params.WindowHandle()) : 0;
  if (command == -2) return record->EntryMinus2 != nullptr ? record->EntryMinus2(params.WindowHandle()) : 0;
  if (command >= 0 && record->EntryCommand != nullptr) {
    // The entry takes a writable pointer, so it gets a copy and the caller's block stays
    // unchanged.
    TPlugInParams copy = params;
    return record->EntryCommand(command, &copy);
  }
  return 0;
}

int32_t ExecutePlugInCommand(int32_t tag, const TPlugInParams& params) {
  return ExecutePlugInCommand(PlugInsList, tag, params);
}
