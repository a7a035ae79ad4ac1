/*
 * Decodes a wave file or a memory image to interleaved 16-bit samples through libsndfile. Both
 * entry points open a handle, pass it to the shared Decode and close it on success and failure
 * alike. The memory variant feeds the library through callbacks over a small cursor structure. The
 * output is filled only after the whole sound has been read without an error.
 */
#include "wavereader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

bool IsWaveContainer(int format) {
  // The format word also carries the sample encoding; the mask leaves just the container type.
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// Reads in slices until the data ends, so a header claiming billions of
// frames costs nothing beyond what is really there.
bool Decode(SNDFILE* f, const SF_INFO& info, TWaveData& out) {
  out = TWaveData{};
  if (!IsWaveContainer(info.format) || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 ||
      info.samplerate > 768000)
    return false;
  constexpr sf_count_t kSliceFrames = 16384;
  // 64 MiB at two bytes a sample is 33554432 samples, counted over all channels together.
  const size_t maxSamples = kMaxWavePcmBytes / sizeof(int16_t);
  std::vector<int16_t> slice(static_cast<size_t>(kSliceFrames) * static_cast<size_t>(info.channels));
  std::vector<int16_t> samples;
  for (;;) {
    // Counts frames, not samples, and converts whatever encoding the file has to 16 bits.
    const sf_count_t got = sf_readf_short(f, slice.data(), kSliceFrames);
    if (got < 0) return false;
    if (got == 0) break;
    const size_t n = static_cast<size_t>(got) * static_cast<size_t>(info.channels);
    // Tested before the slice is added. A sound over the limit is refused whole, not cut short.
    if (samples.size() + n > maxSamples) return false;
    samples.insert(samples.end(), slice.begin(), slice.begin() + static_cast<std::ptrdiff_t>(n));
    if (got < kSliceFrames) break;
  }
  // A short slice may mean an error as well as the end of the data, so the handle is asked before
  // the result is accepted.
  if (sf_error(f) != SF_ERR_NO_ERROR) return false;
  out.sampleRate = info.samplerate;
  out.channels = info.channels;
  out.samples = std::move(samples);
  return true;
}

// A read cursor over bytes it does not own. The callbacks keep pos between 0 and size.
struct MemoryFile {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  // Compared without forming base + offset, which could overflow. With size 100 and SEEK_END,
  // offset -100 leads to 0, while offset 1 is refused and leaves pos unchanged.
  if (offset < -base || offset > m->size - base) return -1;
  m->pos = base + offset;
  return m->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // With size 100 and pos 90, a request for 64 bytes gives 10; at the end, or for a negative
  // count, it gives 0.
  const sf_count_t n = std::clamp<sf_count_t>(m->size - m->pos, 0, std::max<sf_count_t>(count, 0));
  if (n > 0) std::memcpy(ptr, m->data + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

bool DecodeWaveFile(const std::string& path, TWaveData& out) {
  out = TWaveData{};
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return false;
  const bool ok = Decode(f, info, out);
  sf_close(f);
  if (!ok) out = TWaveData{};
  return ok;
}

bool DecodeWaveMemory(const uint8_t* data, size_t size, TWaveData& out) {
  out = TWaveData{};
  // The image is not copied: the caller's bytes and this cursor must both stay alive until
  // sf_close.
  MemoryFile m{data, static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
  if (f == nullptr) return false;
  const bool ok = Decode(f, info, out);
  sf_close(f);
  if (!ok) out = TWaveData{};
  return ok;
}
