// The stream family every reader and writer of the system's files goes through.
// Records reach streams field by field, little-endian; ReadBuffer/WriteBuffer
// throw EStreamError on a short transfer, readers catch it at their edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Transfers up to `count` bytes; answers how many were moved (0 at the end or on failure).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Answers the new position, or -1 when the seek failed.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual bool SetSize(int64_t size) = 0;

  virtual int64_t Position();
  virtual int64_t Size();
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  // Bytes left from the position to the end (never negative).
  int64_t Remaining();

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
};

// Little-endian record helpers; all throw EStreamError on a short transfer.
int32_t ReadInt32(TStream& s);
uint32_t ReadUInt32(TStream& s);
uint16_t ReadUInt16(TStream& s);
uint8_t ReadUInt8(TStream& s);
void WriteInt32(TStream& s, int32_t v);
void WriteUInt32(TStream& s, uint32_t v);
void WriteUInt16(TStream& s, uint16_t v);
void WriteUInt8(TStream& s, uint8_t v);
// Fills `count` zero bytes (padding and pointer places).
void WriteZeros(TStream& s, int64_t count);
void SkipBytes(TStream& s, int64_t count);

// A ShortString field of capacity N: one length byte then N bytes (1 + N in all).
// The reader cuts a length byte above N to N; bytes past the length are ignored.
std::string ReadShortString(TStream& s, int capacity);
// Writes the length (cut to capacity), the bytes, then zeros up to capacity.
void WriteShortString(TStream& s, std::string_view v, int capacity);

// Little-endian helpers on plain byte buffers (for fixed record images).
inline int32_t GetInt32LE(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void PutInt32LE(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  TMemoryStream(const void* bytes, size_t n)
      : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  bool SetSize(int64_t size) override;
  int64_t Position() override { return pos_; }
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t>& Bytes() { return data_; }
  void Clear() { data_.clear(); pos_ = 0; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

// A POSIX file stream. The open fails with EStreamError (message names the path).
class TFileStream : public TStream {
 public:
  enum Mode { fmOpenRead, fmOpenReadWrite, fmCreate };
  TFileStream(const std::filesystem::path& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  bool SetSize(int64_t size) override;
  int64_t Size() override;

  // Flushes to the disk (fsync); answers false on failure.
  bool Sync();
  // Closes the descriptor; answers false when the close reported an error.
  bool Close();
  int Handle() const { return fd_; }

 private:
  int fd_ = -1;
};

// Whole-file helpers; answer false (and leave `out` empty) on any failure.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);
