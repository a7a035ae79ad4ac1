/*
 * Keeps the single list of open containers and finds them by handle or name. A handle is the
 * descriptor of the container's file; the list is sorted by it, while names are searched one by
 * one. The first open or create registers a container with a count of 1, further opens raise it,
 * and the close that brings it to 0 writes back and removes the entry. InitState must come first,
 * and nothing here locks the shared list.
 */
#include "kestorstate.h"

#include <filesystem>
#include <system_error>

#include "cp1251.h"

namespace {

// One list per loaded library; absent before InitState and after FreeState.
TDFFilesList* g_files = nullptr;

}  // namespace

int32_t TDFFilesList::Compare(const void* a, const void* b) const {
  // Compared rather than subtracted, as handles come from callers and a difference could overflow.
  // Both pointers lead to an int32_t: KeyOf's field or the key given to Find.
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

const void* TDFFilesList::KeyOf(const void* item) const { return &static_cast<const TKestorInfo*>(item)->Handle; }

TKestorInfo* TDFFilesList::FindByHandle(int32_t handle) const {
  int32_t index = 0;
  return Find(&handle, index) ? Get(index) : nullptr;
}

TKestorInfo* TDFFilesList::FindByName(std::string_view name) const {
  // Native paths are case-sensitive here: only the surrounding blanks are ignored.
  const std::string key = Trim(name);
  // " a.dat" and "a.dat" match, but "./a.dat" does not, although it names the same file.
  for (int32_t i = 0; i < Count(); ++i)
    if (Trim(Get(i)->FileName) == key) return Get(i);
  return nullptr;
}

bool IsInitialised() { return g_files != nullptr; }

int32_t InitState() {
  if (g_files) return -11;
  g_files = new TDFFilesList;
  return 0;
}

int32_t FreeState() {
  if (!g_files) return -12;
  TDFFilesList* list = g_files;
  // Cleared first, so the library already counts as uninitialised while the containers close. Open
  // counts are not consulted.
  g_files = nullptr;
  for (int32_t i = 0; i < list->Count(); ++i) list->Get(i)->Container->Close();
  delete list;
  return 0;
}

namespace {

int32_t Register(std::string_view name, std::unique_ptr<TBasicKestor> container, int32_t failure) {
  const int handle = container->Handle();
  if (handle <= 0) return failure;
  auto info = std::make_unique<TKestorInfo>();
  info->Handle = handle;
  info->FileName = std::string(name);
  info->OpenCount = 1;
  info->Container = std::move(container);
  // `info` keeps ownership until Add has succeeded; on failure it destroys the container with it.
  if (!g_files->Add(info.get())) return failure;
  info.release();
  return handle;
}

}  // namespace

int32_t CreateContainer(std::string_view name) {
  if (!g_files) return -12;
  // Must precede Create, which empties an existing file.
  if (g_files->FindByName(name)) return -8;
  std::unique_ptr<TBasicKestor> c;
  try {
    c = TBasicKestor::Create(std::filesystem::path(std::string(name)));
  } catch (const std::exception&) {
    return -5;
  }
  return Register(name, std::move(c), -5);
}

int32_t OpenContainer(std::string_view name) {
  if (!g_files) return -12;
  if (TKestorInfo* info = g_files->FindByName(name)) {
    ++info->OpenCount;
    return info->Handle;
  }
  const std::filesystem::path path{std::string(name)};
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined also answers -10.
  if (!std::filesystem::exists(path, ec)) return -10;
  std::unique_ptr<TBasicKestor> c;
  try {
    c = TBasicKestor::Open(path);
  } catch (const std::exception&) {
    return -10;
  }
  return Register(name, std::move(c), -10);
}

int32_t CloseContainer(int32_t handle) {
  if (!g_files) return -12;
  int32_t index = 0;
  if (!g_files->Find(&handle, index)) return -6;
  TKestorInfo* info = g_files->Get(index);
  // After three opens, the first two closes answer 0 here and the third goes on.
  if (--info->OpenCount > 0) return 0;
  const int32_t r = info->Container->Close();
  // The entry goes whatever `r` says, so the handle is no longer valid even after -5. `info`
  // dangles from here on.
  g_files->DeleteAt(index);
  return r;
}

// The pointer is borrowed and ends with the container's last close or FreeState.
TBasicKestor* FindContainer(int32_t handle) {
  if (!g_files) return nullptr;
  TKestorInfo* info = g_files->FindByHandle(handle);
  return info ? info->Container.get() : nullptr;
}
