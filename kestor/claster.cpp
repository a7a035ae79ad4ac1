#include "claster.h"

#include <algorithm>
#include <cstring>

#include "clastermanager.h"

namespace {

void PutHeader(uint8_t* p, const TClasterHeader& h) {
  PutInt32LE(p, h.Number);
  PutInt32LE(p + 4, h.Used);
  PutInt32LE(p + 8, h.Prev);
  PutInt32LE(p + 12, h.Next);
}

}  // namespace

TClasterHeader ReadClasterHeader(TStream& stream, int32_t n) {
  uint8_t b[kClasterHeaderSize];
  if (stream.Seek(TClasterManager::ClusterOffset(n), TSeekOrigin::soBeginning) < 0) throw EStreamError("Stream read error");
  stream.ReadBuffer(b, kClasterHeaderSize);
  return TClasterHeader{GetInt32LE(b), GetInt32LE(b + 4), GetInt32LE(b + 8), GetInt32LE(b + 12)};
}

void TClaster::Reset() {
  Data.reset();
  Number = -1;
  Header = TClasterHeader{};
}

bool TClaster::Read(int32_t n, TStream& stream) {
  Reset();
  if (n < 0) return false;
  Number = n;
  try {
    // Header and data in one transfer.
    uint8_t b[kClasterSize];
    if (stream.Seek(TClasterManager::ClusterOffset(n), TSeekOrigin::soBeginning) < 0) {
      Reset();
      return false;
    }
    const int64_t got = stream.Read(b, kClasterSize);
    if (got < kClasterHeaderSize) {
      Reset();
      return false;
    }
    Header = TClasterHeader{GetInt32LE(b), GetInt32LE(b + 4), GetInt32LE(b + 8), GetInt32LE(b + 12)};
    if (Header.Number != n || Header.Used > kClasterDataSize || got < kClasterHeaderSize + std::max(Header.Used, 0)) {
      Reset();
      return false;
    }
    if (Header.Used > 0) {
      Data = std::make_unique<uint8_t[]>(kClasterDataSize);
      std::memcpy(Data.get(), b + kClasterHeaderSize, static_cast<size_t>(Header.Used));
    }
    return true;
  } catch (const EStreamError&) {
    Reset();
    return false;
  }
}

bool TClaster::WriteHeader(TStream& stream) {
  if (Number < 0) return false;
  Header.Number = Number;
  uint8_t b[kClasterHeaderSize];
  PutHeader(b, Header);
  try {
    if (stream.Seek(TClasterManager::ClusterOffset(Number), TSeekOrigin::soBeginning) < 0) return false;
    stream.WriteBuffer(b, kClasterHeaderSize);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TClaster::WriteAll(TStream& stream) {
  if (Number < 0 || !Data) return false;
  Header.Number = Number;
  uint8_t b[kClasterSize];
  PutHeader(b, Header);
  std::memcpy(b + kClasterHeaderSize, Data.get(), kClasterDataSize);
  const int64_t offset = TClasterManager::ClusterOffset(Number);
  const int64_t sizeBefore = stream.Size();
  try {
    if (stream.Seek(offset, TSeekOrigin::soBeginning) < 0) return false;
    stream.WriteBuffer(b, kClasterSize);
    return true;
  } catch (const EStreamError&) {
    // A cut-short tail (this one, or one found before it) goes.
    if (sizeBefore >= 0 && sizeBefore < offset + kClasterSize) stream.SetSize(std::min(sizeBefore, offset));
    return false;
  }
}

bool TClaster::MarkFree(TStream& stream) {
  if (Number < 0) return false;
  // Reset turns Number into -1, so the offset needs this copy; the header it leaves is the freed
  // one.
  const int32_t n = Number;
  Reset();
  uint8_t b[kClasterHeaderSize];
  PutHeader(b, Header);
  try {
    if (stream.Seek(TClasterManager::ClusterOffset(n), TSeekOrigin::soBeginning) < 0) return false;
    stream.WriteBuffer(b, kClasterHeaderSize);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TClaster::SetData(const void* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0 || length > kClasterDataSize) return false;
  const int32_t n = Number;
  // Reset frees the old Data before the copy below, so buffer must not point into it. The links
  // return to -1 as well.
  Reset();
  Number = n;
  Data = std::make_unique<uint8_t[]>(kClasterDataSize);  // value-initialised: zeros
  std::memcpy(Data.get(), buffer, static_cast<size_t>(length));
  Header.Used = length;
  return true;
}
