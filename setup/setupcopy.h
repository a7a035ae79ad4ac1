// Measuring and copying the media's folder trees, with reports to a window.
// Folders are given with a trailing "/"; error texts are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The reports' message numbers; the progress number is passed in by the caller.
constexpr int kWmUser = 0x0400;
constexpr int WM_COPYPROGRESS = kWmUser + 198;
constexpr int WM_COPYNAME = kWmUser + 200;

// The window the tools report to. Every report is synchronous: the handler
// runs before the tool goes on.
class TCopyReceiver {
 public:
  virtual ~TCopyReceiver() = default;
  // The progress message `message`: bytes of the file copied so far, and its size.
  virtual void CopyProgress(int message, int64_t copied, int64_t total) = 0;
  // WM_COPYNAME: part 0 with a full path (measuring) or the source folder,
  // 1 with the target folder, 2 with the file's name (copying).
  virtual void CopyName(int part, const std::string& text) = 0;
};

// The sum of the sizes of every file below the folder; the receiver (or
// none) gets every entry's full path first. Symbolic links to folders are
// not followed.
int64_t GetFolderTreeSize(TCopyReceiver* window, const std::string& folder);

// Copies the tree below `source` into `target` (which must exist), making
// missing folders; stops at the first failure, and at a folder listing that
// breaks off. A target that is the source or lies inside it is refused before
// anything is copied. An empty `error` means success.
void CopyFolderTree(const std::string& source, const std::string& target, TCopyReceiver* window,
                    std::string& error, int message);

// Copies one file in chunks of 65536 bytes, reporting after each one when a
// receiver is given and `message` is above 0; the target gets the source's
// permission bits. A target that is the source file itself (any path or hard
// link to it) is refused before it is opened for writing. 0 on success, -1 when a file cannot be opened, created,
// read or written (a partly written target stays), -2 when a name is empty.
int CopyFileWithProgress(TCopyReceiver* window, int message, const std::string& source, const std::string& target);

// Test seam: asked before each entry of a folder listing (the folder, the
// number of entries read so far); false breaks the listing off there, as a
// read error would. Empty: no faults.
using TListingFault = std::function<bool(const std::string& folder, size_t index)>;
void SetListingFault(TListingFault fault);
