// The audio back end the wave player loads at its first sound: libsndfile
// decodes, QAudioSink plays on the default output.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <cstdio>
#include <memory>

#include "waveoutput.h"
#include "wavereader.h"

namespace {

// The stream reads through buffer_ straight from pcm_, so the samples must stay unchanged while a
// sink plays them; Unload therefore drops the sink first, then the buffer, then the bytes.
class TSinkOutput : public TWaveOutput {
 public:
  ~TSinkOutput() override { Unload(); }

  bool Load(const std::string& path, int64_t& lengthMs) override {
    Unload();
    TWaveData wave;
    if (!DecodeWaveFile(path, wave)) return false;
    // A deep copy, since wave ends with this call.
    pcm_ = QByteArray(reinterpret_cast<const char*>(wave.samples.data()),
                      static_cast<qsizetype>(wave.samples.size() * sizeof(int16_t)));
    sampleRate_ = wave.sampleRate;
    channels_ = wave.channels;
    // 33075 frames at 22050 Hz give 1500 ms.
    lengthMs = wave.Frames() * 1000 / wave.sampleRate;
    return true;
  }

  void Unload() override {
    Stop();
    sink_.reset();
    buffer_.reset();
    pcm_.clear();
  }

  bool HasDevice() override {
    // Shared by every output in the process, while the device is asked for anew on each call.
    static bool said = false;
    const bool none = QMediaDevices::defaultAudioOutput().isNull();
    if (none && !said) {
      said = true;
      std::fprintf(stderr, "No audio output device: sounds play silently.\n");
    }
    return !none;
  }

  bool Start(std::function<void()> ended) override {
    Stop();
    QAudioFormat fmt;
    fmt.setSampleRate(sampleRate_);
    fmt.setChannelCount(channels_);
    fmt.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), fmt);
    buffer_ = std::make_unique<QBuffer>(&pcm_);
    buffer_->open(QIODevice::ReadOnly);
    QAudioSink* sink = sink_.get();
    // Idle means the buffer has run out; a stop counts as the end only with an error set. The sink
    // is also the context object, so the connection goes with it.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, ended = std::move(ended)](QAudio::State s) {
      if (s == QAudio::IdleState || (s == QAudio::StoppedState && sink->error() != QAudio::NoError)) ended();
    });
    sink->start(buffer_.get());
    if (sink->error() != QAudio::NoError && sink->error() != QAudio::UnderrunError) {
      sink_.reset();
      buffer_.reset();
      return false;
    }
    return true;
  }

  void Stop() override {
    if (!sink_) return;
    // Disconnected first, since stop changes the state and could otherwise still run ended.
    sink_->disconnect();
    sink_->stop();
  }

 private:
  QByteArray pcm_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QBuffer> buffer_;
};

}  // namespace

// C linkage keeps the exported name equal to kNewWaveOutputSymbol.
extern "C" __attribute__((visibility("default"))) TWaveOutput* NewWaveOutput() { return new TSinkOutput; }
