// The exported C functions: argument conversion and the guard that keeps every
// exception inside the library.
#include <cstring>
#include <string>
#include <string_view>

#include "kestor.h"
#include "kestorstate.h"

namespace {

// The longest in-container path; longer ones are refused, not cut.
constexpr size_t kMaxPath = 255;

// A null pointer becomes an empty view, since building a string_view from null is undefined; a
// missing name is then handled as an empty one.
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }
// Names and masks become strings of at most 255 bytes, as the records hold them.
std::string_view Short(const char* s) { return Text(s).substr(0, kMaxPath); }

// Turns whatever f throws into -5, because an exception must not unwind into a C caller. Codes
// that f returns pass through unchanged.
template <class F>
int32_t Guard(F&& f) {
  try {
    return f();
  } catch (...) {
    return DF_IO_ERROR;
  }
}

// Runs f on the container of `handle`, or answers -6.
template <class F>
int32_t WithContainer(int32_t handle, F&& f) {
  return Guard([&]() -> int32_t {
    TBasicKestor* c = FindContainer(handle);
    return c ? f(*c) : DF_BAD_HANDLE;
  });
}

// The reserved calls still check the handle: a known one gives -1, an unknown one -6. Their name
// arguments are not looked at.
int32_t Reserved(int32_t handle) {
  return WithContainer(handle, [](TBasicKestor&) { return int32_t{DF_NOT_IMPLEMENTED}; });
}

}  // namespace

extern "C" {

KESTOR_API int32_t DFInitLibrary(TDFInitRec) {
  return Guard([] { return InitState(); });
}

KESTOR_API int32_t DFFreeLibrary(void) {
  return Guard([] { return FreeState(); });
}

// Uses Text rather than Short: a native file name may exceed 255 bytes and must arrive whole.
KESTOR_API int32_t DFCreateDFFile(const char* fileName) {
  return Guard([&] { return CreateContainer(Text(fileName)); });
}

KESTOR_API int32_t DFOpenDFFile(const char* fileName) {
  return Guard([&] { return OpenContainer(Text(fileName)); });
}

KESTOR_API int32_t DFCloseDFFile(int32_t handle) {
  return Guard([&] { return CloseContainer(handle); });
}

KESTOR_API int32_t DFCreateVolume(int32_t handle, const char* volumeName) {
  // A 300-byte name is cut to its first 255 bytes here, unlike the file paths below, which are
  // refused.
  return WithContainer(handle, [&](TBasicKestor& c) { return c.CreateVolume(Short(volumeName)); });
}

KESTOR_API int32_t DFDeleteVolume(int32_t handle, const char*) { return Reserved(handle); }
KESTOR_API int32_t DFCreateFolder(int32_t handle, const char*) { return Reserved(handle); }
KESTOR_API int32_t DFRenameFolder(int32_t handle, const char*, const char*) { return Reserved(handle); }
KESTOR_API int32_t DFRemoveFolder(int32_t handle, const char*) { return Reserved(handle); }
KESTOR_API int32_t DFDeleteFile(int32_t handle, const char*) { return Reserved(handle); }

KESTOR_API int32_t DFCreateFile(int32_t handle, const char* path) {
  return WithContainer(handle, [&](TBasicKestor& c) {
    // 255 bytes pass and 256 give -9; cutting could make the path name another file. The handle is
    // checked before the length, so an unknown handle with an overlong path gives -6.
    return Text(path).size() > kMaxPath ? int32_t{DF_BAD_PATH} : c.CreateFile(Text(path));
  });
}

KESTOR_API int32_t DFOpenFile(int32_t handle, const char* path) {
  return WithContainer(handle, [&](TBasicKestor& c) {
    return Text(path).size() > kMaxPath ? int32_t{DF_BAD_PATH} : c.OpenFile(Text(path));
  });
}

KESTOR_API int32_t DFCloseFile(int32_t handle, int32_t fileId) {
  return WithContainer(handle, [&](TBasicKestor& c) { return c.CloseFile(fileId); });
}

KESTOR_API int32_t DFWriteFile(int32_t handle, int32_t fileId, const void* buffer, int32_t count, int32_t* done) {
  int32_t moved = 0;
  const int32_t r = WithContainer(handle, [&](TBasicKestor& c) { return c.WriteFile(fileId, buffer, count, moved); });
  // done is optional, and it is set on failure too, including for an unknown handle, so the caller
  // does not read a stale count.
  if (done) *done = r == DF_OK ? moved : 0;
  return r;
}

KESTOR_API int32_t DFReadFile(int32_t handle, int32_t fileId, void* buffer, int32_t count, int32_t* done) {
  int32_t moved = 0;
  const int32_t r = WithContainer(handle, [&](TBasicKestor& c) { return c.ReadFile(fileId, buffer, count, moved); });
  // A partial count is dropped: with 10 bytes left, a read of 16 answers -5 and sets *done to 0.
  if (done) *done = r == DF_OK ? moved : 0;
  return r;
}

KESTOR_API int32_t DFGetFileSize(int32_t handle, int32_t fileId) {
  return WithContainer(handle, [&](TBasicKestor& c) { return c.GetFileSize(fileId); });
}

KESTOR_API int32_t DFGetFilePosition(int32_t handle, int32_t fileId) {
  return WithContainer(handle, [&](TBasicKestor& c) { return c.GetFilePosition(fileId); });
}

KESTOR_API int32_t DFSeek(int32_t handle, int32_t fileId, int32_t position) {
  return WithContainer(handle, [&](TBasicKestor& c) { return c.Seek(fileId, position); });
}

KESTOR_API int32_t DFSetEndOfFile(int32_t handle, int32_t fileId) {
  return WithContainer(handle, [&](TBasicKestor& c) {
    // A negative position is an error code, not an offset, and goes back as it is instead of being
    // used as a size. Position 0 is valid and empties the file.
    const int32_t pos = c.GetFilePosition(fileId);
    return pos < 0 ? pos : c.SetFileSize(fileId, pos);
  });
}

// The handle is looked up first: an unknown one answers as the table says,
// whatever the record; a missing record with a known handle is -4.
KESTOR_API int32_t DFFindFirst(int32_t handle, const char* mask, int32_t attr, TDFSearchRec* rec) {
  return WithContainer(handle, [&](TBasicKestor& c) {
    return rec ? c.FindFirst(Short(mask), attr, *rec) : int32_t{DF_BAD_BUFFER};
  });
}

KESTOR_API int32_t DFFindNext(int32_t handle, TDFSearchRec* rec) {
  return WithContainer(handle, [&](TBasicKestor& c) { return rec ? c.FindNext(*rec) : int32_t{DF_BAD_BUFFER}; });
}

KESTOR_API int32_t DFFindClose(int32_t handle, TDFSearchRec* rec) {
  // Goes through Guard directly because an unknown handle counts as success here: closing a search
  // after its container is gone gives 0, even with a null record. Only with a known handle does a
  // null record give -4.
  return Guard([&] {
    TBasicKestor* c = FindContainer(handle);
    if (!c) return int32_t{DF_OK};
    if (!rec) return int32_t{DF_BAD_BUFFER};
    c->FindClose(*rec);
    return int32_t{DF_OK};
  });
}

}  // extern "C"
