#include "waveplayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "wavereader.h"

namespace {

bool NoAudioDevice() {
  static bool said = false;
  bool none = QMediaDevices::defaultAudioOutput().isNull();
  if (none && !said) {
    said = true;
    std::fprintf(stderr, "No audio output device: sounds play silently.\n");
  }
  return none;
}

}  // namespace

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
  if (sink_) {
    sink_->disconnect(this);
    sink_->stop();
  }
  sink_.reset();
  buffer_.reset();
  pcm_.clear();
  open_ = false;
  playing_ = false;
  lengthMs_ = 0;
}

void TWavePlayer::SetFileName(const std::string& path) { fileName_ = path; }

void TWavePlayer::SetWait(bool wait) { wait_ = wait; }

bool TWavePlayer::Open() {
  Close();
  wait_ = false;
  TWaveData wave;
  const bool ok = DecodeWaveFile(fileName_, wave);
  if (ok) {
    pcm_ = QByteArray(reinterpret_cast<const char*>(wave.samples.data()),
                      static_cast<qsizetype>(wave.samples.size() * sizeof(int16_t)));
    sampleRate_ = wave.sampleRate;
    channels_ = wave.channels;
    lengthMs_ = wave.Frames() * 1000 / wave.sampleRate;
  }
  open_ = ok;
  return ok;
}

bool TWavePlayer::Play() {
  if (!open_) return false;
  bool wait = wait_;
  wait_ = false;
  if (playing_) Finish();
  if (!silent_ && NoAudioDevice()) silent_ = true;

  if (!silent_) {
    QAudioFormat fmt;
    fmt.setSampleRate(sampleRate_);
    fmt.setChannelCount(channels_);
    fmt.setSampleFormat(QAudioFormat::Int16);
    QAudioDevice dev = QMediaDevices::defaultAudioOutput();
    sink_ = std::make_unique<QAudioSink>(dev, fmt);
    buffer_ = std::make_unique<QBuffer>(&pcm_);
    buffer_->open(QIODevice::ReadOnly);
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State s) {
      if (s == QAudio::IdleState || (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError))
        Finish();
    });
    sink_->start(buffer_.get());
    if (sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError) {
      sink_.reset();
      buffer_.reset();
      return false;
    }
  }
  playing_ = true;
  // A silent play ends at the sound's length; a real one at the latest a second later.
  endTimer_->start(static_cast<int>(silent_ ? lengthMs_ : lengthMs_ + 1000));
  if (wait) WaitForEnd();
  return true;
}

void TWavePlayer::Finish() {
  endTimer_->stop();
  if (sink_) {
    sink_->disconnect(this);
    sink_->stop();
  }
  playing_ = false;
}

void TWavePlayer::WaitForEnd() {
  QPointer<TWavePlayer> self(this);
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!self || !self->playing_) loop.quit();
  });
  poll.start(10);
  guard.start(static_cast<int>(lengthMs_ + 1000));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}
