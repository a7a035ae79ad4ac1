// What the wave player asks of its audio back end. The back end (libsndfile
// decodes, a QAudioSink plays) is a module beside the program, loaded at the
// first sound, so a start that plays nothing never loads Qt Multimedia.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TWaveOutput {
 public:
  virtual ~TWaveOutput() = default;
  // Decodes `path` and keeps its samples; false (nothing kept) when it is no
  // playable wave file.
  virtual bool Load(const std::string& path, int64_t& lengthMs) = 0;
  // Drops the samples and the stream.
  virtual void Unload() = 0;
  // Whether there is a default output; the first "no" is told on stderr.
  virtual bool HasDevice() = 0;
  // Plays the kept sound on the default output; `ended` runs on the GUI
  // thread when it has played out or failed. False when it cannot start.
  virtual bool Start(std::function<void()> ended) = 0;
  // Stops the stream; `ended` is not called after this.
  virtual void Stop() = 0;
};

// The module's one export: a new output, owned by the caller.
using TNewWaveOutput = TWaveOutput*();
inline constexpr char kNewWaveOutputSymbol[] = "NewWaveOutput";
inline constexpr char kWaveModuleFile[] = "libwaveplayer.so";
