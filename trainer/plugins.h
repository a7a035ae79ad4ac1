// The trainer's place for plug-in modules: the list of loaded plug-ins and the
// dispatcher that turns a plug-in menu item's tag into a call of a plug-in.
// The trainer loads no module, so the list stays empty and every tag does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "basearray.h"
#include "dictnode.h"

// What a plug-in command gets: bytes 0-3 the main window's handle (32-bit,
// little-endian), the rest zero.
struct TPlugInParams {
  static constexpr int kSize = 2056;
  uint8_t Bytes[kSize] = {};

  uint32_t WindowHandle() const;
  void SetWindowHandle(uint32_t handle);
};

using TPlugInFinalizeProc = void (*)();
using TPlugInWindowProc = int32_t (*)(uint32_t windowHandle);
using TPlugInCommandProc = int32_t (*)(int32_t command, TPlugInParams* params);

// One loaded plug-in.
struct TPlugInRecord {
  TFieldString<255> Name;                    // the list's key
  std::vector<uint8_t> Data;                 // the plug-in's own block; the trainer never reads it
  void* Module = nullptr;                    // dlopen handle, released with the record
  TPlugInFinalizeProc Finalize = nullptr;    // called before the module is released
  TPlugInWindowProc EntryMinus1 = nullptr;   // command -1
  TPlugInCommandProc EntryCommand = nullptr; // commands 0 and above
  TPlugInWindowProc EntryMinus2 = nullptr;   // command -2
};

// The plug-ins ordered by name, compared byte by byte (case matters). Owns the
// records: freeing one finalises and releases its module when it has one.
class TPlugInsList : public TSortedArray {
 public:
  TPlugInsList() = default;
  ~TPlugInsList() override { Clear(); }

  TPlugInRecord* Get(int32_t index) const { return static_cast<TPlugInRecord*>(GetItem(index)); }
  int32_t Compare(const void* a, const void* b) const override;
  void FreeItem(void* item) override;
};

// The program's plug-in list: empty from start to exit.
extern TPlugInsList PlugInsList;

// Tag layout: low 16 bits (signed) the plug-in's index, high 16 bits (signed)
// the command. Calls the record's entry for the command: -1 and -2 with the
// window handle of `params`, 0 and above with the command and a copy of
// `params`. Command -100, an index outside the list, another negative command
// or an entry that is not set: nothing happens (0). Otherwise the entry's answer.
int32_t ExecutePlugInCommand(TPlugInsList& list, int32_t tag, const TPlugInParams& params);
// The same on PlugInsList.
int32_t ExecutePlugInCommand(int32_t tag, const TPlugInParams& params);
