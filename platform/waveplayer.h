// The wave player behind TMediaPlayer: libsndfile decodes, QAudioSink plays on
// the default output. With no audio device it plays silently for the sound's
// length, so pacing and the busy answer stay right.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

#include "mediaplayer.h"

class QAudioSink;
class QBuffer;
class QTimer;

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

 private:
  void Finish();
  void WaitForEnd();

  std::string fileName_;
  bool wait_ = false;
  bool silent_ = false;
  bool open_ = false;
  bool playing_ = false;
  QByteArray pcm_;
  int sampleRate_ = 0;
  int channels_ = 0;
  qint64 lengthMs_ = 0;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QBuffer> buffer_;
  QTimer* endTimer_ = nullptr;  // ends a silent play, and bounds a real one
};
