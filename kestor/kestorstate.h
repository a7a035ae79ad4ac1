// The library's state: the open containers, keyed by their handles, and the
// container-level operations behind the exported functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basearray.h"
#include "basickestor.h"

struct TKestorInfo {
  int32_t Handle;
  std::string FileName;  // as the caller gave it
  int32_t OpenCount;
  std::unique_ptr<TBasicKestor> Container;
};

class TDFFilesList : public TOwningArray<TKestorInfo, TSortedArray> {
 public:
  int32_t Compare(const void* a, const void* b) const override;
  const void* KeyOf(const void* item) const override;

  TKestorInfo* FindByHandle(int32_t handle) const;
  // The open container whose trimmed name equals the trimmed `name`.
  TKestorInfo* FindByName(std::string_view name) const;
};

bool IsInitialised();
// 0, or -11 when the state exists.
int32_t InitState();
// Writes back and closes every open container: 0, or -12 without a state.
int32_t FreeState();

// A container handle, or -12, -8 (that name is open), -5 (cannot be made).
int32_t CreateContainer(std::string_view name);
// A container handle (the same, counted, for a name already open), or -12, -10.
int32_t OpenContainer(std::string_view name);
// 0, -12, -6, or -5 when the last close could not write the directory back.
int32_t CloseContainer(int32_t handle);
// The open container of a handle, or null (also without a state).
TBasicKestor* FindContainer(int32_t handle);
