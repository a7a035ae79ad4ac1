// The media player the sound routines drive: mode query, close, file name,
// a one-command wait flag, open and play. The platform layer implements it.
#pragma once

#include <string>

class TMediaPlayer {
 public:
  enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpOpen };

  virtual ~TMediaPlayer() = default;
  virtual TMPModes Mode() = 0;
  virtual void Close() = 0;
  // A native (UTF-8) path of a wave file.
  virtual void SetFileName(const std::string& path) = 0;
  // When set, the next command returns only after it has finished (for Play:
  // after the sound ended, bounded by its length plus one second).
  virtual void SetWait(bool wait) = 0;
  // Both answer false on a device or file error.
  virtual bool Open() = 0;
  virtual bool Play() = 0;
};
