/*
 * Checks the container editor by pressing its buttons or calling `ImportList`, then reading the
 * stored sounds back out of the container. The tests share one global, `ContainerHandle`: positive
 * while a container is open, negative when it holds an error code. `init` closes and deletes the
 * old container and makes an empty one, so no test sees another's sounds. An import goes from a
 * list file through the source files into "SOUND:" entries, and entries that fail leave lines in
 * the memo.
 */
#include "kestoreditor.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "dfstream.h"
#include "fileprompts.h"
#include "folders.h"
#include "kestor.h"
#include "mediaplayer.h"
#include "messages.h"
#include "sounds.h"
#include "testutil.h"
#include "wavefile.h"

namespace fs = std::filesystem;

namespace {

// Remembers the bytes of each copy it was asked to play.
class TFakePlayer : public TMediaPlayer {
 public:
  // Holds contents and not paths, so the comparison does not depend on the played file still being
  // there afterwards.
  std::vector<testutil::Bytes> played;
  TMPModes Mode() override { return TMPModes::mpStopped; }
  void Close() override {}
  void SetFileName(const std::string& path) override { file_ = path; }
  void SetWait(bool) override {}
  bool Open() override { return true; }
  bool Play() override {
    // The file is read when Play is called, so SetFileName must have been called first.
    played.push_back(testutil::ReadFile(file_));
    return true;
  }

 private:
  std::string file_;
};

testutil::Bytes Tone(int ms) { return testutil::ToneWave(ms); }

// A name that cannot be loaded and an empty entry both give an empty result. The tests store only
// real sounds, so empty means absent to them.
testutil::Bytes ContainerBytes(const std::string& name) {
  TMemoryStream m;
  if (!LoadDFFile(name, m)) return {};
  return m.Bytes();
}

QStringList MemoLines(const TKestorEditor& editor) {
  // Splitting an empty text gives one empty string, which would count as a line, so an empty memo
  // is handled apart.
  const QString text = editor.ErrorsMemo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

class KestorEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The library must be set up before `init` creates the first container, and is released only
    // after the last one is closed.
    DFInitLibrary(TDFInitRec{0, 1});
    messages::setResponder([](const messages::Request&) { return 1; });
    fs::remove_all(ProgramFolder() + "SOUND");
  }

  void init() {
    // An earlier test may have left an error code here, and only a positive handle can be closed.
    if (ContainerHandle > 0) CloseDFContainer();
    std::error_code ec;
    // The overload with an error code does not throw when the file cannot be removed. The check on
    // the next line then decides.
    fs::remove(ContainerFileName(), ec);
    QVERIFY(CreateDFContainer() > 0);
  }

  void cleanup() {
    prompts::setResponder(nullptr);
    CleanupWordSounds();
  }

  void cleanupTestCase() {
    if (ContainerHandle > 0) CloseDFContainer();
    DFFreeLibrary();
  }

  // Re-creating empties the container and stores the new handle.
  void createReplacesTheContainer() {
    TMemoryStream old(Tone(10));
    QVERIFY(SaveDFFile(old, "SOUND:OLD.WAV"));
    TKestorEditor editor(nullptr);
    editor.KestorCreateBitBtn->click();
    QVERIFY(ContainerHandle > 0);
    // The old entry is gone and the handle is positive, so the lookup ran on a working container
    // and found nothing.
    QVERIFY(ContainerBytes("SOUND:OLD.WAV").empty());
    TMemoryStream fresh(Tone(10));
    QVERIFY(SaveDFFile(fresh, "SOUND:NEW.WAV"));
    QVERIFY(SaveDFFile(fresh, "PICTURE:P.BMP"));
    QVERIFY(fs::exists(ContainerFileName()));
  }

  // While another program holds the container, re-creating it fails: the
  // error code stays in ContainerHandle and the held file is untouched.
  void createWhileHeldElsewhere() {
    TMemoryStream old(Tone(10));
    QVERIFY(SaveDFFile(old, "SOUND:OLD.WAV"));
    // Gives up the test's own hold on the file first, so that the lock below can be taken.
    CloseDFContainer();
    const auto before = testutil::ReadFile(ContainerFileName());
    // An flock lock belongs to the open file, not to the process, so this second descriptor blocks
    // the editor just as another program would.
    const int fd = ::open(ContainerFileName().c_str(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    TKestorEditor editor(nullptr);
    editor.KestorCreateBitBtn->click();
    // Copied before any check can return early, so the descriptor is closed in either case.
    const int32_t handle = ContainerHandle;
    ::close(fd);
    QVERIFY(handle < 0);
    QCOMPARE(testutil::ReadFile(ContainerFileName()), before);
    QVERIFY(ContainerBytes("SOUND:OLD.WAV").empty());  // nothing is found through an error code
  }

  // One missing source: one memo line, the rest imported under "SOUND:<WORD>.WAV",
  // found again by the word-sound lookup whatever the case of the list's names.
  void importWithOneMissingSource() {
    testutil::TempDir dir;
    fs::create_directories(dir / "waves" / "Sub");
    const testutil::Bytes apple = Tone(20), dog = Tone(30), bird = Tone(40);
    // On disk the name is in small letters, while the list says WAVES\APPLE.WAV. The import has to
    // turn the backslashes and find the file regardless of case.
    testutil::WriteFile(dir / "waves" / "apple.wav", apple);
    testutil::WriteFile(dir / "waves" / "Sub" / "Dog.wav", dog);
    testutil::WriteFile(dir / "bird.WAV", bird);
    testutil::WriteFile(dir / "list.lst",
                        std::string_view("apple\tWAVES\\APPLE.WAV\r\n"
                                         "dog\twaves\\sub\\dog.wav\r\n"
                                         "bird.wav\tbird.WAV\r\n"
                                         " APPLE \twaves\\apple-again.wav\r\n"
                                         "ghost\twaves\\ghost.wav\r\n"
                                         "no tab line\r\n"));

    TKestorEditor editor(nullptr);
    // A child widget counts as visible only while its window is shown, so the visibility check
    // further down needs this.
    editor.show();
    QString asked;
    prompts::setResponder([&](const prompts::Request& r) {
      asked = r.title + QLatin1Char('|') + r.filter;
      return QString::fromStdString((dir / "list.lst").string());
    });
    editor.UpdateSoundBitBtn->click();
    QCOMPARE(asked, QStringLiteral("Файлы списка данных...|Список импортируемых данных *.lst|*.lst"));

    const QStringList lines = MemoLines(editor);
    // Of six lines three are imported and only "ghost" is reported. " APPLE " repeats the first
    // word once trimmed and case-folded, so its missing file is never complained about, and the
    // line without a tab is passed over silently.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0], QString::fromStdString((dir / "waves" / "ghost.wav").string()) +
                           QStringLiteral(" : Ошибка обработки."));
    QVERIFY(editor.StateGroupBox->isVisible());
    for (QPushButton* b : {editor.KestorCreateBitBtn, editor.UpdateSoundBitBtn, editor.OkBitBtn,
                           editor.CancelBitBtn, editor.HelpBitBtn})
      QVERIFY(b->isEnabled());

    QCOMPARE(ContainerBytes("SOUND:APPLE.WAV"), apple);
    QCOMPARE(ContainerBytes("SOUND:DOG.WAV"), dog);
    QCOMPARE(ContainerBytes("SOUND:BIRD.WAV"), bird);  // already ends in ".wav"
    QVERIFY(ContainerBytes("SOUND:BIRD.WAV.WAV").empty());

    TFakePlayer player;
    QCOMPARE(PlayWordSound(player, "apple", true), kSoundPlaying);
    QCOMPARE(PlayWordSound(player, "dog", true), kSoundPlaying);
    QCOMPARE(PlayWordSound(player, "ghost", true), kSoundMissing);
    // "ghost" reached no player: only the two sounds found are recorded, in the order they were
    // asked for.
    QCOMPARE(player.played, (std::vector<testutil::Bytes>{apple, dog}));
  }

  // An entry whose source cannot be read leaves the word's earlier sound; an
  // empty file part and a folder as source get their lines too.
  void unreadableSourcesKeepWhatWasThere() {
    const testutil::Bytes before = Tone(15);
    TMemoryStream m(before);
    QVERIFY(SaveDFFile(m, "SOUND:CAT.WAV"));
    testutil::TempDir dir;
    fs::create_directories(dir / "folder.wav");
    testutil::WriteFile(dir / "list.lst", std::string_view("cat\tmissing.wav\r\nempty\t\r\nfold\tfolder.wav\r\n"));

    TKestorEditor editor(nullptr);
    // Calls the import directly, without the file prompt.
    editor.ImportList((dir / "list.lst").string());
    const QStringList lines = MemoLines(editor);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QString::fromStdString((dir / "missing.wav").string()) + QStringLiteral(" : Ошибка обработки."));
    // With an empty file part the source path is just the list's own folder, which is what the
    // memo shows.
    QCOMPARE(lines[1], QString::fromStdString(dir.path().string()) + QStringLiteral(" : Ошибка обработки."));
    // The source must be read before the old entry is touched, or this sound would be lost.
    QCOMPARE(ContainerBytes("SOUND:CAT.WAV"), before);
    QVERIFY(ContainerBytes("SOUND:EMPTY.WAV").empty());
  }

  // A list that cannot be read imports nothing and gives the buttons back.
  void missingListImportsNothing() {
    TKestorEditor editor(nullptr);
    editor.ImportList("/no/such/list.lst");
    QCOMPARE(MemoLines(editor).size(), 0);
    QVERIFY(editor.UpdateSoundBitBtn->isEnabled());
    QVERIFY(editor.OkBitBtn->isEnabled());
  }

  // Cancelling the prompt ends the command before anything shows.
  void cancelledPromptDoesNothing() {
    TKestorEditor editor(nullptr);
    // Without this the group box would be invisible anyway and the check below would prove
    // nothing.
    editor.show();
    prompts::setResponder([](const prompts::Request&) { return QString(); });
    editor.UpdateSoundBitBtn->click();
    QVERIFY(!editor.StateGroupBox->isVisible());
  }

  // With the container held elsewhere (here: an error code), every entry fails.
  void closedContainerGivesLines() {
    testutil::TempDir dir;
    testutil::WriteFile(dir / "a.wav", Tone(10));
    testutil::WriteFile(dir / "list.lst", std::string_view("a\ta.wav\r\n"));
    const int32_t saved = ContainerHandle;
    ContainerHandle = -10;
    TKestorEditor editor(nullptr);
    editor.ImportList((dir / "list.lst").string());
    // The real handle goes back before the check, because a failing QCOMPARE returns at once and
    // would leave the container open.
    ContainerHandle = saved;
    QCOMPARE(MemoLines(editor).size(), 1);
  }

  void targetNames() {
    QCOMPARE(SoundTargetName("apple"), std::string("SOUND:APPLE.WAV"));
    // An ending already present is recognised whatever its case and is not added twice.
    QCOMPARE(SoundTargetName("Apple.Wav"), std::string("SOUND:APPLE.WAV"));
    // The names are single-byte cp1251 text, and capitals are needed there as well: each letter's
    // byte drops by 0x20, as from 0xEA to 0xCA.
    QCOMPARE(SoundTargetName("\xEA\xEE\xF2"), std::string("SOUND:\xCA\xCE\xD2.WAV"));
  }
};

QTEST_MAIN(KestorEditorTest)
#include "kestoreditor_qtest.moc"
