/*
 * Plays a generated 600 ms tone through TWavePlayer and checks the timing, the mode after each
 * step and the refusal of bad files. The tests that pass true to the constructor play silently,
 * while the last one uses the real output and is skipped unless its environment variable is set.
 * SetWait() must directly precede the command it is meant for, since the next command uses it up,
 * even Open().
 */
#include "waveplayer.h"

#include <QElapsedTimer>
#include <QtTest>

#include "testutil.h"
#include "wavefile.h"

class WavePlayerTest : public QObject {
  Q_OBJECT
 private:
  testutil::TempDir dir_;
  std::string tone_;

 private slots:
  void initTestCase() {
    tone_ = (dir_ / "tone.wav").string();
    testutil::WriteFile(tone_, testutil::ToneWave(600));
  }

  void silentWaitedPlayLastsTheSoundsLength() {
    TWavePlayer p(nullptr, true);
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpNotReady);
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    QCOMPARE(p.LengthMs(), 600);
    p.SetWait(true);
    QElapsedTimer t;
    t.start();
    QVERIFY(p.Play());
    const qint64 ms = t.elapsed();
    // The lower limit allows for timer inaccuracy; the upper one leaves a slow machine a full
    // second.
    QVERIFY2(ms >= 550 && ms <= 1600, qPrintable(QString::number(ms)));
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpStopped);
  }

  void unwaitedPlayIsBusyUntilTheEnd() {
    TWavePlayer p(nullptr, true);
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    QVERIFY(p.Play());
    QCOMPARE(p.Mode(), TMediaPlayer::TMPModes::mpPlaying);
    // Runs the event loop while it polls, for up to three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(p.Mode(), TMediaPlayer::TMPModes::mpStopped, 3000);
  }

  void theWaitFlagLastsOneCommand() {
    TWavePlayer p(nullptr, true);
    p.SetFileName(tone_);
    p.SetWait(true);
    QVERIFY(p.Open());  // the open takes the flag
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
    // Play() after a failed Open() has to fail too.
    QVERIFY(!p.Play());
    p.SetFileName((dir_ / "missing.wav").string());
    QVERIFY(!p.Open());
  }

  // Plays through the real output (the test script's PulseAudio null sink).
  void realSinkWaitedPlayLastsAboutTheSoundsLength() {
    if (qEnvironmentVariableIsEmpty("ZARNOK_NULL_SINK")) QSKIP("no null sink running");
    TWavePlayer p;
    p.SetFileName(tone_);
    QVERIFY(p.Open());
    p.SetWait(true);
    QElapsedTimer t;
    t.start();
    QVERIFY(p.Play());
    const qint64 ms = t.elapsed();
    // Silent play would also meet the time limits below, so this rules it out first.
    QVERIFY2(!p.PlaysSilently(), "the null sink was not found");
    QVERIFY2(ms >= 400 && ms <= 1600, qPrintable(QString::number(ms)));
  }
};

QTEST_MAIN(WavePlayerTest)
#include "waveplayer_qtest.moc"
