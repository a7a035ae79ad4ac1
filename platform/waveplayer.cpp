/*
 * Plays one wave sound at a time, either through an output made by a dynamically loaded module or
 * silently, as a timed pause of the same length. Open loads the file through the output, or reads
 * its length from the chunk headers when there is no output. Play then starts the output and a
 * timer, and the timer, the output's callback and a restart all end in Finish. The loaded module
 * is shared by every player in the process and guarded by a lock, while the rest of the state
 * belongs to one player. A sound must be opened before Play, and SetWait counts only when called
 * between the two.
 */
#include "waveplayer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "folders.h"
#include "waveoutput.h"

namespace {

// ---- the back end module, loaded once per path

struct TModule {
  std::mutex lock;
  std::string path;  // empty: the program folder's
  bool tried = false;
  TNewWaveOutput* make = nullptr;
};

TModule& Module() {
  static TModule module;
  return module;
}

// Null when the module cannot be loaded; that is told once on stderr.
std::unique_ptr<TWaveOutput> NewOutput() {
  TModule& m = Module();
  std::lock_guard<std::mutex> guard(m.lock);
  if (!m.tried) {
    // Set before the attempt, so a failed load is remembered and not repeated until SetModulePath
    // names another path.
    m.tried = true;
    const std::string path = m.path.empty() ? ProgramFolder() + kWaveModuleFile : m.path;
    // Never closed: the outputs it makes live as long as their players.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) m.make = reinterpret_cast<TNewWaveOutput*>(dlsym(handle, kNewWaveOutputSymbol));
    if (m.make == nullptr) {
      const char* why = dlerror();
      std::fprintf(stderr, "No sound module (%s): sounds play silently.\n", why != nullptr ? why : path.c_str());
    }
  }
  return std::unique_ptr<TWaveOutput>(m.make != nullptr ? m.make() : nullptr);
}

// ---- the length of a wave file without the decoder

uint32_t Le(const uint8_t* p, int bytes) {
  // Little-endian: the highest byte goes in first. Bytes 10 27 (hex) give 0x27, then 0x2710, which
  // is 10000. Up to four bytes fit the result.
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// `read(offset, buffer, count)` answers whether all `count` bytes were read.
template <class Read>
bool LengthFromChunks(uint64_t size, Read read, int64_t& lengthMs) {
  uint8_t head[12];
  if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  // Zero also means that no "fmt " chunk has been seen, so a "data" chunk that comes first is
  // refused below.
  uint32_t rate = 0;
  uint32_t blockAlign = 0;
  for (uint64_t at = 12; at + 8 <= size;) {
    uint8_t chunk[8];
    if (!read(at, chunk, 8)) return false;
    const uint64_t length = Le(chunk + 4, 4);
    const uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (length < 16 || !read(body, fmt, 16)) return false;
      const uint32_t channels = Le(fmt + 2, 2);
      rate = Le(fmt + 4, 4);
      blockAlign = Le(fmt + 12, 2);
      // A zero rate or block size must stop here, because both are divisors in the length.
      if (channels == 0 || channels > 8 || rate == 0 || rate > 768000 || blockAlign == 0) return false;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (rate == 0) return false;
      // The loop condition guarantees body <= size, so the subtraction cannot wrap.
      const uint64_t bytes = std::min(length, size - body);
      // Dividing by the block size first drops a partial last frame. 176400 bytes in blocks of 4
      // are 44100 frames, which at 44100 Hz give 1000 ms.
      lengthMs = static_cast<int64_t>(bytes / blockAlign * 1000 / rate);
      return true;
    }
    // Chunks are padded to an even size: one at 12 with length 5 has its body at 20 and the next
    // chunk at 26. Each round moves on by at least 8 bytes, so the loop ends even on zero lengths.
    at = body + length + (length & 1);
  }
  return false;
}

}  // namespace

bool WaveLengthFromHeader(const uint8_t* data, size_t size, int64_t& lengthMs) {
  return LengthFromChunks(
      size,
      [&](uint64_t at, uint8_t* out, size_t n) {
        // Written as a subtraction because at + n could overflow.
        if (at > size || n > size - at) return false;
        std::memcpy(out, data + at, n);
        return true;
      },
      lengthMs);
}

bool WaveFileLength(const std::string& path, int64_t& lengthMs) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ok = ok && LengthFromChunks(
                 static_cast<uint64_t>(st.st_size),
                 [&](uint64_t at, uint8_t* out, size_t n) {
                   return ::pread(fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
                 },
                 lengthMs);
  ::close(fd);
  return ok;
}

void TWavePlayer::SetModulePath(const std::string& path) {
  TModule& m = Module();
  std::lock_guard<std::mutex> guard(m.lock);
  // The same path keeps the factory already loaded, or the failure already met.
  if (path == m.path) return;
  m.path = path;
  m.tried = false;
  m.make = nullptr;
}

TWavePlayer::TWavePlayer(QObject* parent, bool silent) : QObject(parent), silent_(silent) {
  endTimer_ = new QTimer(this);
  endTimer_->setSingleShot(true);
  connect(endTimer_, &QTimer::timeout, this, [this] { Finish(); });
}

TWavePlayer::~TWavePlayer() { Close(); }

TMediaPlayer::TMPModes TWavePlayer::Mode() {
  if (playing_) return TMPModes::mpPlaying;
  return open_ ? TMPModes::mpStopped : TMPModes::mpNotReady;
}

void TWavePlayer::Close() {
  endTimer_->stop();
  // The output object is kept, so the next Open reuses it instead of asking the module for
  // another.
  if (output_) output_->Unload();
  open_ = false;
  playing_ = false;
  lengthMs_ = 0;
}

void TWavePlayer::SetFileName(const std::string& path) { fileName_ = path; }

void TWavePlayer::SetWait(bool wait) { wait_ = wait; }

bool TWavePlayer::Open() {
  Close();
  wait_ = false;
  if (!output_ && !noModule_) {
    output_ = NewOutput();
    // Remembered per player: one that got no output keeps playing silently even if the module path
    // changes later.
    noModule_ = !output_;
  }
  int64_t length = 0;
  bool ok = false;
  if (output_) {
    ok = output_->Load(fileName_, length);
  } else {
    silent_ = true;
    ok = WaveFileLength(fileName_, length);
  }
  if (ok) lengthMs_ = length;
  open_ = ok;
  return ok;
}

bool TWavePlayer::Play() {
  if (!open_) return false;
  bool wait = wait_;
  // The wait request serves one Play, and is used up even if the output then fails to start.
  wait_ = false;
  if (playing_) Finish();
  // Once set, silence lasts for this player's later sounds too.
  if (!silent_ && (!output_ || !output_->HasDevice())) silent_ = true;

  if (!silent_ && !output_->Start([this] { Finish(); })) return false;
  playing_ = true;
  // A silent play ends at the sound's length; a real one at the latest a second later.
  endTimer_->start(static_cast<int>(silent_ ? lengthMs_ : lengthMs_ + 1000));
  // The nested event loop may delete this player, so no member may be touched after this call.
  if (wait) WaitForEnd();
  return true;
}

void TWavePlayer::Finish() {
  // Stopped first, so a timeout left from this sound cannot cut the next one short.
  endTimer_->stop();
  if (output_) output_->Stop();
  playing_ = false;
}

void TWavePlayer::WaitForEnd() {
  QPointer<TWavePlayer> self(this);
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  // The player's deletion clears `self`, so it is tested before playing_ is read.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!self || !self->playing_) loop.quit();
  });
  poll.start(10);
  guard.start(static_cast<int>(lengthMs_ + 1000));
  // Timers still run in this loop, so endTimer_ can finish the sound, while clicks and keys are
  // held back until it returns.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}
