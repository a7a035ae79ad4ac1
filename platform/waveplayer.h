// The wave player behind TMediaPlayer. Its audio back end (libsndfile and Qt
// Multimedia, see waveoutput.h) is a module beside the program, loaded at the
// first Open. With no audio device, or no module, a sound plays silently for
// its length, so pacing and the busy answer stay right.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mediaplayer.h"

class QTimer;
class TWaveOutput;

class TWavePlayer : public QObject, public TMediaPlayer {
  Q_OBJECT
 public:
  // `silent` forces the no-device behaviour (tests, and machines without sound).
  explicit TWavePlayer(QObject* parent = nullptr, bool silent = false);
  ~TWavePlayer() override;

  TMPModes Mode() override;
  void Close() override;
  void SetFileName(const std::string& path) override;
  void SetWait(bool wait) override;
  bool Open() override;
  bool Play() override;

  // Length of the opened sound in milliseconds (0 when none is open).
  qint64 LengthMs() const { return lengthMs_; }
  bool PlaysSilently() const { return silent_; }

  // The back end's file; by default the program folder's. A change is seen
  // by the players that have not opened a sound yet.
  static void SetModulePath(const std::string& path);

 private:
  void Finish();
  void WaitForEnd();

  std::string fileName_;
  bool wait_ = false;
  bool silent_ = false;
  bool open_ = false;
  bool playing_ = false;
  bool noModule_ = false;
  qint64 lengthMs_ = 0;
  std::unique_ptr<TWaveOutput> output_;  // made at the first Open
  QTimer* endTimer_ = nullptr;           // ends a silent play, and bounds a real one
};

// The length in milliseconds of a RIFF/WAVE image from its "fmt " and "data"
// chunks, bounded by the bytes really there: how long a sound plays silently
// when the back end is missing. False for anything else.
bool WaveLengthFromHeader(const uint8_t* data, size_t size, int64_t& lengthMs);
bool WaveFileLength(const std::string& path, int64_t& lengthMs);
