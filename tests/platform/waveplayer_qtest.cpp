/*
 * Takes TWavePlayer through open, play, wait and close, checking its mode, its answers and how
 * long a waited play lasts. The framework calls the slots in the order of their declaration, and
 * the order matters: initTestCase writes the 600 ms tone that the playing cases share, and the
 * case after it needs a process without the multimedia library. Times are checked as ranges, since
 * a busy machine may add to them.
 */
#include "waveplayer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtTest>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "testutil.h"
#include "wavefile.h"

namespace {

bool Loaded(const char* library) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
  // load it. The handle counts as one more reference, which dlclose gives back.
  void* h = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (h != nullptr) dlclose(h);
  return h != nullptr;
}

// What the block writes to stderr.
template <class Block>
std::string StderrOf(const std::filesystem::path& file, Block block) {
  std::fflush(stderr);
  // Descriptor 2 itself is redirected, so output is caught whichever library writes it. The copy
  // restores it afterwards. Flushing before each switch keeps buffered text on the side it belongs
  // to.
  const int saved = dup(2);
  std::FILE* f = std::fopen(file.c_str(), "w");
  dup2(fileno(f), 2);
  block();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(f);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

class WavePlayerTest : public QObject {
  Q_OBJECT
 private:
  // Opens the 600 ms tone and plays it waited: the play lasts about its length.
  void WaitedSilentPlayOfTheTone(TWavePlayer& p) {
    // A check that fails in here returns from this helper only; the calling case goes on.
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    QCOMPARE(p.LengthMs(), 600);
    // Set after the open, which would otherwise use the flag up.
    p.SetWait(true);
    QElapsedTimer t;
    t.start();
    QVERIFY(p.Play());
    const qint64 ms = t.elapsed();
    QVERIFY2(ms >= 550 && ms <= 1600, qPrintable(QString::number(ms)));
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpStopped);
  }

  testutil::TempDir dir_;
  std::string tone_;

 private slots:
  void initTestCase() {
    tone_ = (dir_ / "tone.wav").string();
    testutil::WriteFile(tone_, testutil::ToneWave(600));
  }

  // First: no other case may have opened a sound in this process yet.
  void theBackEndLoadsAtTheFirstOpen() {
    QVERIFY(!Loaded("libQt6Multimedia.so.6"));
    TWavePlayer p(nullptr, true);
    p.SetFileName(tone_);
    p.SetWait(true);
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpNotReady);
    // Neither creating the player nor setting its properties may load the library; only the open
    // does.
    QVERIFY(!Loaded("libQt6Multimedia.so.6"));
    QVERIFY(p.Open());
    QVERIFY(Loaded("libQt6Multimedia.so.6"));
    // The wait flag set before the load went with the open.
    QVERIFY(p.Play());
    // Still playing right after the call, so Play did not wait.
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpPlaying);
  }

  // Without its back end the player behaves as with no audio device.
  void withoutTheModuleSoundsPlaySilently_data() {
    QTest::addColumn<QString>("module");
    QTest::newRow("missing file") << QString::fromStdString((dir_ / "libnothing.so").string());
    QTest::newRow("not the module") << QStringLiteral(TEST_BIN_DIR "/libmessages.so");
  }
  void withoutTheModuleSoundsPlaySilently() {
    QFETCH(QString, module);
    // The path is set for the class, not for one player, so it holds for both p and q below.
    TWavePlayer::SetModulePath(module.toStdString());
    const std::string bad = (dir_ / "bad.wav").string();
    testutil::WriteFile(bad, std::string_view("RIFF....WAVEjunk"));
    const std::string said = StderrOf(dir_ / "stderr.txt", [&] {
      TWavePlayer p;
      WaitedSilentPlayOfTheTone(p);
      QVERIFY(p.PlaysSilently());
      // Busy while it plays, not ready once closed.
      QVERIFY(p.Play());
      QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpPlaying);
      // The macro runs the event loop while it polls, so the player can reach its end.
      QTRY_COMPARE_WITH_TIMEOUT(p.Mode(), TMediaPlayer::TMPModes::mpStopped, 3000);
      p.Close();
      QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpNotReady);
      // A second player, and a damaged file.
      TWavePlayer q;
      q.SetFileName(bad);
      QVERIFY(!q.Open());
      QVERIFY(!q.Play());
    });
    TWavePlayer::SetModulePath("");
    // Two players and several commands, yet one line: the notice is not repeated, and the damaged
    // file adds none.
    QCOMPARE(std::count(said.begin(), said.end(), '\n'), 1);
    QVERIFY2(said.find("sounds play silently") != std::string::npos, said.c_str());
  }

  void silentWaitedPlayLastsTheSoundsLength() {
    TWavePlayer p(nullptr, true);
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpNotReady);
    WaitedSilentPlayOfTheTone(p);
  }

  void unwaitedPlayIsBusyUntilTheEnd() {
    TWavePlayer p(nullptr, true);
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    QVERIFY(p.Play());
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpPlaying);
    QTRY_COMPARE_WITH_TIMEOUT(p.Mode(), TMediaPlayer::TMPModes::mpStopped, 3000);
  }

  void theWaitFlagLastsOneCommand() {
    TWavePlayer p(nullptr, true);
    p.SetFileName(tone_);
    p.SetWait(true);
    QVERIFY(p.Open());  // the open takes the flag
    // Had the flag survived the open, this call would return after 600 ms with the mode already
    // stopped.
    QVERIFY(p.Play());
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpPlaying);
    p.Close();
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpNotReady);
  }

  void aDamagedFileDoesNotOpen() {
    const std::string bad = (dir_ / "bad.wav").string();
    testutil::WriteFile(bad, std::string_view("RIFF....WAVEjunk"));
    TWavePlayer p(nullptr, true);
    p.SetFileName(bad);
    QVERIFY(!p.Open());
    // After a failed open there is nothing to play, so Play fails too.
    QVERIFY(!p.Play());
    p.SetFileName((dir_ / "missing.wav").string());
    QVERIFY(!p.Open());
  }

  // Plays through the real output (the test script's PulseAudio null sink).
  void realSinkWaitedPlayLastsAboutTheSoundsLength() {
    // The case needs a running sink, which the environment variable announces; elsewhere it is
    // skipped.
    if (qEnvironmentVariableIsEmpty("ZARNOK_NULL_SINK")) QSKIP("no null sink running");
    TWavePlayer p;
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    p.SetWait(true);
    QElapsedTimer t;
    t.start();
    QVERIFY(p.Play());
    const qint64 ms = t.elapsed();
    // A silent play lasts just as long, so the time alone would not show that the real output was
    // used.
    QVERIFY2(!p.PlaysSilently(), "the null sink was not found");
    QVERIFY2(ms >= 400 && ms <= 1600, qPrintable(QString::number(ms)));
  }
};

QTEST_MAIN(WavePlayerTest)
#include "waveplayer_qtest.moc"
