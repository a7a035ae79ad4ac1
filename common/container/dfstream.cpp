/*
 * Turns the container library's integer results into a stream that throws, and copies whole files
 * in and out of the container through it. A failed open is kept in error_ instead of being thrown,
 * so callers check Error() before they read or write. The two copying helpers go through the
 * global ContainerHandle in pieces of 64 KB and turn stream exceptions into false.
 */
#include "dfstream.h"

#include <limits>
#include <vector>

#include "folders.h"
#include "kestor.h"

// Starts out as an error code, so a lookup before the container is opened fails like one after a
// failed open.
int32_t ContainerHandle = -6;

namespace {

// The library takes 32-bit sizes and positions; 2147483647 is the largest value that survives the
// casts below.
constexpr int64_t kMaxContainerSize = std::numeric_limits<int32_t>::max();

}  // namespace

TDFFileStream::TDFFileStream(int32_t handle, const std::string& name, uint16_t mode) : handle_(handle) {
  // A negative id is an error code: -6 ends up in error_ as -6, while an id of 3 leaves it 0.
  fileId_ = mode == fmCreate ? DFCreateFile(handle, name.c_str()) : DFOpenFile(handle, name.c_str());
  error_ = fileId_ < 0 ? fileId_ : 0;
}

TDFFileStream::~TDFFileStream() { Close(); }

int32_t TDFFileStream::Close() {
  if (fileId_ < 0 || handle_ < 0) return 0;
  int32_t r = DFCloseFile(handle_, fileId_);
  // Marked as closed even when the library reports an error, so the close is not tried twice.
  fileId_ = -1;
  return r;
}

// All or nothing: asking for 100 bytes when 60 are left throws instead of answering 60. A count of
// zero or less answers 0 without calling the library.
int64_t TDFFileStream::Read(void* buffer, int64_t count) {
  if (fileId_ <= 0) throw EStreamError("Invalid handle error");
  if (count <= 0) return 0;
  if (count > kMaxContainerSize) throw EStreamError("Stream read error");
  int32_t done = 0;
  if (DFReadFile(handle_, fileId_, buffer, static_cast<int32_t>(count), &done) != 0 || done != count)
    throw EStreamError("Stream read error");
  return count;
}

int64_t TDFFileStream::Write(const void* buffer, int64_t count) {
  if (fileId_ <= 0) throw EStreamError("Invalid handle error");
  if (count <= 0) return 0;
  if (count > kMaxContainerSize) throw EStreamError("Stream write error");
  int32_t done = 0;
  if (DFWriteFile(handle_, fileId_, buffer, static_cast<int32_t>(count), &done) != 0 ||
      done != count)
    throw EStreamError("Stream write error");
  return count;
}

int64_t TDFFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (fileId_ <= 0) throw EStreamError("Invalid handle error");
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) {
    int32_t pos = DFGetFilePosition(handle_, fileId_);
    if (pos < 0) throw EStreamError("General stream error");
    base = pos;
  } else if (origin == TSeekOrigin::soEnd) {
    int32_t size = DFGetFileSize(handle_, fileId_);
    if (size < 0) throw EStreamError("General stream error");
    base = size;
  }
  // Added in 64 bits and checked before the cast. With a size of 100, an offset of -30 from the
  // end gives 70, while -101 gives -1 and throws.
  int64_t target = base + offset;
  if (target < 0 || target > kMaxContainerSize || DFSeek(handle_, fileId_, static_cast<int32_t>(target)) != 0)
    throw EStreamError("General stream error");
  return DFGetFilePosition(handle_, fileId_);
}

// Seeks to the new size and makes that the end of the file; the earlier position is not restored.
bool TDFFileStream::SetSize(int64_t size) {
  if (size < 0 || size > kMaxContainerSize || DFSeek(handle_, fileId_, static_cast<int32_t>(size)) != 0 ||
      DFSetEndOfFile(handle_, fileId_) != 0)
    throw EStreamError("General stream error");
  return true;
}

int64_t TDFFileStream::GetFileSize() {
  int32_t size = DFGetFileSize(handle_, fileId_);
  return size < 0 ? 0 : size;
}

std::string ContainerFileName() { return ProgramFolder() + "Zarnok.dat"; }

int32_t CreateDFContainer() {
  ContainerHandle = DFCreateDFFile(ContainerFileName().c_str());
  if (ContainerHandle > 0) {
    DFCreateVolume(ContainerHandle, "SOUND");
    DFCreateVolume(ContainerHandle, "PICTURE");
  }
  return ContainerHandle;
}

int32_t OpenDFContainer() { return DFOpenDFFile(ContainerFileName().c_str()); }

int32_t CloseDFContainer() { return DFCloseDFFile(ContainerHandle); }

bool LoadDFFile(const std::string& name, TStream& stream) {
  // The limit covers the whole name with its volume: "SOUND:cat.wav" counts 13.
  if (name.size() > 255) return false;
  try {
    TDFFileStream src(ContainerHandle, name, TDFFileStream::fmOpen);
    if (src.Error() != 0) return false;
    int64_t size = src.GetFileSize();
    // Read whole before touching the target, so a failure leaves it unchanged.
    std::vector<uint8_t> bytes;
    // Reserves 1 MB at most, so a wrong size in the container cannot ask for a huge block up
    // front; longer files grow as their pieces arrive.
    bytes.reserve(static_cast<size_t>(size < (1 << 20) ? size : (1 << 20)));
    uint8_t chunk[65536];
    int64_t left = size;
    while (left > 0) {
      int64_t n = left < static_cast<int64_t>(sizeof chunk) ? left : static_cast<int64_t>(sizeof chunk);
      src.ReadBuffer(chunk, n);
      bytes.insert(bytes.end(), chunk, chunk + n);
      left -= n;
    }
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveDFFile(TStream& stream, const std::string& name) {
  if (name.size() > 255) return false;
  try {
    // The whole stream is copied wherever it stood before; its old position is lost.
    stream.SetPosition(0);
    int64_t size = stream.Size();
    TDFFileStream dst(ContainerHandle, name, TDFFileStream::fmCreate);
    if (dst.Error() != 0) return false;
    uint8_t chunk[65536];
    int64_t left = size;
    while (left > 0) {
      int64_t n = left < static_cast<int64_t>(sizeof chunk) ? left : static_cast<int64_t>(sizeof chunk);
      stream.ReadBuffer(chunk, n);
      dst.WriteBuffer(chunk, n);
      left -= n;
    }
    // The last close is what writes the data into the container.
    return dst.Close() == 0;
  } catch (const std::exception&) {
    return false;
  }
}
