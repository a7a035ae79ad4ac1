/*
 * Moves bytes between memory, POSIX files and little-endian records. TStream builds its position,
 * size and all-or-nothing transfers on the virtual Read, Write and Seek that the memory and file
 * streams supply. The record helpers go through ReadBuffer and WriteBuffer, so a short transfer
 * ends in an EStreamError and not in half a value. Bytes moved before the failure are not taken
 * back, so the position may then lie inside a field.
 */
#include "stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int64_t TStream::Position() { return Seek(0, TSeekOrigin::soCurrent); }

int64_t TStream::Size() {
  // The position must be saved before the seek to the end and put back after it, since Remaining
  // and other callers expect it unchanged.
  int64_t pos = Position();
  int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

int64_t TStream::Remaining() {
  int64_t r = Size() - Position();
  // A stream may stand past its end: size 10 and position 14 give -4, which is answered as 0.
  return r < 0 ? 0 : r;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A count of zero succeeds without calling Read; a negative one throws.
  if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EStreamError("Stream write error");
}

int32_t ReadInt32(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return GetInt32LE(b);
}

uint32_t ReadUInt32(TStream& s) { return static_cast<uint32_t>(ReadInt32(s)); }

uint16_t ReadUInt16(TStream& s) {
  uint8_t b[2];
  s.ReadBuffer(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint8_t ReadUInt8(TStream& s) {
  uint8_t b;
  s.ReadBuffer(&b, 1);
  return b;
}

void WriteInt32(TStream& s, int32_t v) {
  uint8_t b[4];
  PutInt32LE(b, v);
  s.WriteBuffer(b, 4);
}

void WriteUInt32(TStream& s, uint32_t v) { WriteInt32(s, static_cast<int32_t>(v)); }

void WriteUInt16(TStream& s, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  s.WriteBuffer(b, 2);
}

void WriteUInt8(TStream& s, uint8_t v) { s.WriteBuffer(&v, 1); }

void WriteZeros(TStream& s, int64_t count) {
  static const uint8_t zeros[512] = {};
  while (count > 0) {
    // 1300 zeros go out as 512, 512 and 276; a count of zero or less writes nothing.
    int64_t n = count < 512 ? count : 512;
    s.WriteBuffer(zeros, n);
    count -= n;
  }
}

void SkipBytes(TStream& s, int64_t count) {
  uint8_t buf[512];
  while (count > 0) {
    int64_t n = count < 512 ? count : 512;
    // Reading the bytes instead of seeking over them makes a skip past the end throw.
    s.ReadBuffer(buf, n);
    count -= n;
  }
}

std::string ReadShortString(TStream& s, int capacity) {
  uint8_t buf[256];
  // The capacity may be 255 at most, as the length byte and the text share this buffer. The whole
  // field is read whatever the length byte says, so the next field starts at its right place.
  s.ReadBuffer(buf, 1 + capacity);
  int len = buf[0] > capacity ? capacity : buf[0];
  return std::string(reinterpret_cast<const char*>(buf + 1), static_cast<size_t>(len));
}

void WriteShortString(TStream& s, std::string_view v, int capacity) {
  // The zeros set here become the padding behind a short text. The same limit of 255 holds for the
  // capacity.
  uint8_t buf[256] = {};
  size_t len = v.size() < static_cast<size_t>(capacity) ? v.size() : static_cast<size_t>(capacity);
  buf[0] = static_cast<uint8_t>(len);
  std::memcpy(buf + 1, v.data(), len);
  s.WriteBuffer(buf, 1 + capacity);
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || pos_ >= static_cast<int64_t>(data_.size())) return 0;
  int64_t n = static_cast<int64_t>(data_.size()) - pos_;
  if (n > count) n = count;
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // A write behind the end fills the gap with zeros: size 4, position 10 and 2 bytes give size 12
  // with bytes 4 to 9 zero.
  if (pos_ + count > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? pos_
                                                    : static_cast<int64_t>(data_.size());
  int64_t p = base + offset;
  // A place before the start is refused and the position kept; one past the end is accepted, and
  // the data grows only at the next write.
  if (p < 0) return -1;
  pos_ = p;
  return pos_;
}

bool TMemoryStream::SetSize(int64_t size) {
  if (size < 0) return false;
  data_.resize(static_cast<size_t>(size));
  if (pos_ > size) pos_ = size;
  return true;
}

// ---- TFileStream

TFileStream::TFileStream(const std::filesystem::path& path, Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    // An existing file loses its contents as soon as it is opened in this mode.
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0)
    throw EStreamError("Cannot open file \"" + path.string() + "\": " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  // The system may move fewer bytes than asked, so the loop goes on until the count is reached,
  // the file ends or an error comes; an interrupted call is repeated.
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (fd_ < 0) return -1;
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

bool TFileStream::SetSize(int64_t size) {
  // The file offset does not follow a cut, so unlike in TMemoryStream the position may stand past
  // the new end.
  return fd_ >= 0 && size >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

int64_t TFileStream::Size() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool TFileStream::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TFileStream::Close() {
  if (fd_ < 0) return true;
  int r = ::close(fd_);
  // Cleared even when the close failed, so that the destructor does not close a number that may by
  // then belong to another file.
  fd_ = -1;
  return r == 0;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  out.clear();
  try {
    TFileStream f(path, TFileStream::fmOpenRead);
    int64_t size = f.Size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    // The size is taken once: a file that shrinks before the read fails here, and an empty file
    // succeeds with nothing read.
    if (size > 0 && f.Read(out.data(), size) != size) {
      out.clear();
      return false;
    }
    return true;
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
}
