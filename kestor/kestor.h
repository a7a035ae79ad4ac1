/* Kestor: the container-file library. One disk file holds named volumes of
 * named files; callers reach it through these 23 functions only.
 *
 * Every function answers a 32-bit integer: 0, a container handle or a file
 * identifier on success, a negative DF_ code on failure. Names and paths are
 * NUL-terminated cp1251 strings; in-container paths are "volume:file" of at most
 * 255 bytes. The container's own file name is a native path of any length.
 * The caller owns every buffer, name and search record it passes; the library
 * keeps no pointer beyond a call. Written data reaches the container file at a
 * file's last DFCloseFile, the directory at the container's last DFCloseDFFile
 * (or DFFreeLibrary). Not safe to call from several threads at once. */
#ifndef KESTOR_H
#define KESTOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KESTOR_API __attribute__((visibility("default")))
#else
#define KESTOR_API
#endif

enum {
  DF_OK = 0,
  DF_NOT_IMPLEMENTED = -1,      /* the reserved operations */
  DF_BAD_BUFFER = -4,           /* buffer missing, count negative, no search record */
  DF_IO_ERROR = -5,             /* cannot create, read past the end, stream or write-back failure */
  DF_BAD_HANDLE = -6,           /* unknown container handle or file identifier */
  DF_BAD_VOLUME = -7,           /* volume name empty, holding ":", or existing */
  DF_ALREADY_OPEN = -8,         /* the container (create) or the file (create) is open */
  DF_BAD_PATH = -9,             /* no colon, colon first, path too long, volume not found */
  DF_NOT_FOUND = -10,           /* container not openable, file missing, no (more) files */
  DF_ALREADY_INITIALISED = -11,
  DF_NOT_INITIALISED = -12
};

/* File identifiers count from here within each open container. */
#define DF_FIRST_FILE_ID 32000
/* The attribute every file found carries (archive). */
#define DF_ATTR_ARCHIVE 32

#pragma pack(push, 1)

/* Passed by value to DFInitLibrary; the library ignores it. */
typedef struct TDFInitRec {
  int32_t WindowHandle;
  uint8_t Compress;
} TDFInitRec;

/* Filled by DFFindFirst and DFFindNext. */
typedef struct TDFSearchRec {
  int32_t Attr;        /* DF_ATTR_ARCHIVE for every file found */
  char Name[256];      /* the file name as stored (upper case), NUL-terminated */
  int32_t FindAttr;    /* the attribute given to DFFindFirst */
  char Volume[256];    /* the mask's text before its first colon, NUL-terminated */
  int32_t Index;       /* position in the volume's file list; -1 without a search */
} TDFSearchRec;

#pragma pack(pop)

#ifdef __cplusplus
#define KESTOR_STATIC_ASSERT static_assert
#else
#define KESTOR_STATIC_ASSERT _Static_assert
#endif
KESTOR_STATIC_ASSERT(sizeof(TDFInitRec) == 5, "TDFInitRec is 5 bytes");
KESTOR_STATIC_ASSERT(offsetof(TDFInitRec, Compress) == 4, "TDFInitRec.Compress at 4");
KESTOR_STATIC_ASSERT(sizeof(TDFSearchRec) == 524, "TDFSearchRec is 524 bytes");
KESTOR_STATIC_ASSERT(offsetof(TDFSearchRec, Name) == 4, "TDFSearchRec.Name at 4");
KESTOR_STATIC_ASSERT(offsetof(TDFSearchRec, FindAttr) == 260, "TDFSearchRec.FindAttr at 260");
KESTOR_STATIC_ASSERT(offsetof(TDFSearchRec, Volume) == 264, "TDFSearchRec.Volume at 264");
KESTOR_STATIC_ASSERT(offsetof(TDFSearchRec, Index) == 520, "TDFSearchRec.Index at 520");
#undef KESTOR_STATIC_ASSERT

/* Library state: once before everything else (-11 when repeated), and at the end
 * (writes back and closes every open container; -12 when not initialised). */
KESTOR_API int32_t DFInitLibrary(TDFInitRec rec);
KESTOR_API int32_t DFFreeLibrary(void);

/* Containers. Create replaces an unopened file by an empty container (-8 when
 * that name is open, -5 when it cannot be made); open answers the same handle for
 * a name already open and counts it (-10 when missing, locked or unreadable).
 * Close as often as opened; the last close writes the directory back (-5 when
 * that failed). */
KESTOR_API int32_t DFCreateDFFile(const char* fileName);
KESTOR_API int32_t DFOpenDFFile(const char* fileName);
KESTOR_API int32_t DFCloseDFFile(int32_t handle);

KESTOR_API int32_t DFCreateVolume(int32_t handle, const char* volumeName);
/* Reserved: -1 with a known handle. */
KESTOR_API int32_t DFDeleteVolume(int32_t handle, const char* volumeName);
KESTOR_API int32_t DFCreateFolder(int32_t handle, const char* folderPath);
KESTOR_API int32_t DFRenameFolder(int32_t handle, const char* oldPath, const char* newPath);
KESTOR_API int32_t DFRemoveFolder(int32_t handle, const char* folderPath);

/* Files, by "volume:file" path. Create replaces a file of that name with an
 * empty one; both answer a file identifier. Opening an open file again answers
 * its identifier and counts; close as often. -5 from the last close: the data
 * could not be written and the file stays open. */
KESTOR_API int32_t DFCreateFile(int32_t handle, const char* path);
KESTOR_API int32_t DFOpenFile(int32_t handle, const char* path);
KESTOR_API int32_t DFCloseFile(int32_t handle, int32_t fileId);
KESTOR_API int32_t DFDeleteFile(int32_t handle, const char* path);

/* Transfers at the file's position; *done gets count on success, 0 on failure.
 * A read must find all count bytes (else -5, and the position is at the end). */
KESTOR_API int32_t DFWriteFile(int32_t handle, int32_t fileId, const void* buffer, int32_t count, int32_t* done);
KESTOR_API int32_t DFReadFile(int32_t handle, int32_t fileId, void* buffer, int32_t count, int32_t* done);
KESTOR_API int32_t DFGetFileSize(int32_t handle, int32_t fileId);
KESTOR_API int32_t DFGetFilePosition(int32_t handle, int32_t fileId);
/* position counts from the start of the file; negative answers -5. */
KESTOR_API int32_t DFSeek(int32_t handle, int32_t fileId, int32_t position);
/* Ends the file at its position, cutting it or growing it with zero bytes. */
KESTOR_API int32_t DFSetEndOfFile(int32_t handle, int32_t fileId);

/* Lists every file of the volume named before the mask's first colon, in the
 * directory's order, until -10. */
KESTOR_API int32_t DFFindFirst(int32_t handle, const char* mask, int32_t attr, TDFSearchRec* rec);
KESTOR_API int32_t DFFindNext(int32_t handle, TDFSearchRec* rec);
KESTOR_API int32_t DFFindClose(int32_t handle, TDFSearchRec* rec);

#ifdef __cplusplus
}
#endif

#endif /* KESTOR_H */
