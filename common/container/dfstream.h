// The client side of the container library: a TStream over one file inside
// the container, the program's container handle, and the helpers that open
// "Zarnok.dat" and copy whole files between it and a stream.
#pragma once

#include <cstdint>
#include <string>

#include "stream.h"

// The handle of the program's open "Zarnok.dat", or the error code of the
// failed open or creation (then every container operation through it answers -6).
extern int32_t ContainerHandle;

class TDFFileStream : public TStream {
 public:
  static constexpr uint16_t fmCreate = 0xFFFF;
  static constexpr uint16_t fmOpen = 0;

  // `name` is "VOLUME:file" in cp1251. Never fails: check Error() (0 = usable).
  TDFFileStream(int32_t handle, const std::string& name, uint16_t mode);
  ~TDFFileStream() override;
  TDFFileStream(const TDFFileStream&) = delete;
  TDFFileStream& operator=(const TDFFileStream&) = delete;

  // Read/Write answer count or throw EStreamError ("Invalid handle error",
  // "Stream read error", "Stream write error").
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Honours the origin (current through the position, end through the size);
  // throws "General stream error" on failure.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  bool SetSize(int64_t size) override;
  int64_t Size() override { return GetFileSize(); }

  // Closes the file now (the last close writes it into the container) and
  // answers the library's result; the destructor then does nothing.
  int32_t Close();

  // The file's size from the container, 0 when that answers an error.
  int64_t GetFileSize();

  int32_t Handle() const { return handle_; }
  int32_t FileId() const { return fileId_; }
  int32_t Error() const { return error_; }

 private:
  int32_t handle_;
  int32_t fileId_;
  int32_t error_;
};

// The program's container: program folder + "Zarnok.dat".
std::string ContainerFileName();
// Creates the container anew with the volumes "SOUND" and "PICTURE"; stores
// and answers the handle (or the error code).
int32_t CreateDFContainer();
// Opens the container; answers the handle or the error code without storing it.
int32_t OpenDFContainer();
// Closes ContainerHandle; answers the library's result. The handle keeps its value.
int32_t CloseDFContainer();
// Copies the whole container file `name` into `stream` at its position.
// False (and the stream unchanged) when the file is missing or a read fails.
bool LoadDFFile(const std::string& name, TStream& stream);
// Creates or replaces the container file `name` with the whole stream. True
// only when the last close (which writes the data) answered 0.
bool SaveDFFile(TStream& stream, const std::string& name);
