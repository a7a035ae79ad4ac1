/*
 * Drives the sound manager dialog against a real container and a real folder of loose files,
 * checking what it lists, plays and exports. Qt Test runs init before each test function, so each
 * one starts from the same container entries and loose files and may damage them freely. The bytes
 * stored differ by source, "loose-cat" against "container-cat", so the content that reaches the
 * player or an export folder shows which copy was used. A fake player stands in for audio output,
 * and responders answer message boxes and file prompts, so nothing waits for a user.
 */
#include "soundmanager.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "dfstream.h"
#include "fileprompts.h"
#include "folders.h"
#include "kestor.h"
#include "mediaplayer.h"
#include "messages.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// Remembers what it played: the bytes and the path of each file.
class TFakePlayer : public TMediaPlayer {
 public:
  std::vector<std::string> played;
  std::vector<std::string> paths;
  int closes = 0;
  bool waited = false;
  TMPModes Mode() override { return TMPModes::mpStopped; }
  void Close() override { ++closes; }
  void SetFileName(const std::string& path) override { file_ = path; }
  void SetWait(bool wait) override { wait_ = wait; }
  bool Open() override { return true; }
  bool Play() override {
    // Reads the file during the call, because a temporary copy may already be deleted when the
    // test looks at the results.
    const testutil::Bytes b = testutil::ReadFile(file_);
    played.emplace_back(b.begin(), b.end());
    paths.push_back(file_);
    // Latched here so that the test sees the wait setting in force at playback, not one made
    // later.
    waited = wait_;
    return true;
  }

 private:
  std::string file_;
  bool wait_ = false;
};

std::string SoundDir() { return ProgramFolder() + "SOUND/"; }

// A failed QVERIFY returns only from this helper; the calling init carries on, with the failure
// recorded.
void PutInContainer(const std::string& name, std::string_view bytes) {
  TMemoryStream m(bytes.data(), bytes.size());
  QVERIFY(SaveDFFile(m, name));
}

QStringList Shown(const TSoundManagerDialog& d) {
  QStringList out;
  for (int i = 0; i < d.SoundCheckListBox->count(); ++i) out << d.SoundCheckListBox->item(i)->text();
  return out;
}

// Matches the text exactly, case included, and gives -1 when absent. QListWidget::item(-1) is
// null, so callers that dereference the item must ask for a listed name.
int RowOf(const TSoundManagerDialog& d, const QString& text) {
  for (int i = 0; i < d.SoundCheckListBox->count(); ++i)
    if (d.SoundCheckListBox->item(i)->text() == text) return i;
  return -1;
}

}  // namespace

class SoundManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    DFInitLibrary(TDFInitRec{0, 1});
    // Stays installed for the whole run, so boxes gathers the text of any message shown by any
    // test.
    messages::setResponder([this](const messages::Request& r) {
      boxes << r.text;
      return 1;
    });
  }

  // Container: CAT.WAV, DOG.WAV; loose: cat.wav (lower case), Bird.WAV, and
  // entries the list leaves out.
  void init() {
    boxes.clear();
    // The container is closed before its file is deleted and created anew.
    if (ContainerHandle > 0) CloseDFContainer();
    std::error_code ec;
    fs::remove(ContainerFileName(), ec);
    fs::remove_all(SoundDir(), ec);
    QVERIFY(CreateDFContainer() > 0);
    PutInContainer("SOUND:cat.wav", "container-cat");
    PutInContainer("SOUND:dog.wav", "container-dog");
    // A directory with a matching extension, which the list must skip. Creating it also creates
    // the sound folder, which the file writes below need.
    fs::create_directories(SoundDir() + "folder.wav");
    testutil::WriteFile(SoundDir() + "cat.wav", std::string_view("loose-cat"));
    testutil::WriteFile(SoundDir() + "Bird.WAV", std::string_view("loose-bird"));
    testutil::WriteFile(SoundDir() + ".hidden.wav", std::string_view("hidden"));
    testutil::WriteFile(SoundDir() + "notes.txt", std::string_view("text"));
  }

  // Runs after failed tests too. The prompt responders capture locals of the test by reference and
  // must not outlive it.
  void cleanup() { prompts::setResponder(nullptr); }

  void cleanupTestCase() {
    if (ContainerHandle > 0) CloseDFContainer();
    DFFreeLibrary();
    std::error_code ec;
    fs::remove_all(SoundDir(), ec);
  }

  // Both places merged into one sorted list; the first item selected.
  void listsBothPlacesOnce() {
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Управление звуковыми данными..."));
    QCOMPARE(Shown(dialog), (QStringList{"BIRD.WAV", "CAT.WAV", "DOG.WAV"}));
    QCOMPARE(dialog.SoundCheckListBox->currentRow(), 0);
    QVERIFY(dialog.SoundCheckListBox->isEnabled());
    const std::vector<TSoundItem>& items = dialog.Items();
    QVERIFY(items[0].Loose);
    QVERIFY(items[1].Loose);  // the loose cat wins over the container's
    // The list shows upper case, but the path keeps the spelling on disk, which a case-sensitive
    // file system needs to open the file.
    QCOMPARE(items[1].LoosePath, SoundDir() + "cat.wav");
    QVERIFY(!items[2].Loose);
  }

  // The merged item plays the loose file (found by its real, lower-case name);
  // a container item plays from a temporary copy that is gone afterwards.
  void playsFromTheRightPlace() {
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    dialog.SoundCheckListBox->setCurrentRow(RowOf(dialog, "CAT.WAV"));
    dialog.PlayBitBtn->click();
    dialog.SoundCheckListBox->setCurrentRow(RowOf(dialog, "DOG.WAV"));
    dialog.PlayBitBtn->click();
    QCOMPARE(player.played, (std::vector<std::string>{"loose-cat", "container-dog"}));
    QVERIFY(player.waited);
    QCOMPARE(player.closes, 2);
    QCOMPARE(player.paths[1], TempFolder() + "snd64.wav");
    QVERIFY(!fs::exists(player.paths[1]));
  }

  // With the container closed only the loose files are listed.
  void closedContainerListsLooseFiles() {
    const int32_t saved = ContainerHandle;
    // The handle is swapped only while the dialog is constructed, which is when the list is
    // filled. Restoring it lets the next init close the real container.
    ContainerHandle = -10;
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    ContainerHandle = saved;
    QCOMPARE(Shown(dialog), (QStringList{"BIRD.WAV", "CAT.WAV"}));
  }

  void nothingToListDisablesTheList() {
    const int32_t saved = ContainerHandle;
    ContainerHandle = -10;
    std::error_code ec;
    fs::remove_all(SoundDir(), ec);
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    ContainerHandle = saved;
    QCOMPARE(dialog.SoundCheckListBox->count(), 0);
    QVERIFY(!dialog.SoundCheckListBox->isEnabled());
    dialog.PlayBitBtn->click();
    QVERIFY(player.played.empty());
  }

  // The checked items are copied out under their listed names; a cancelled
  // prompt copies nothing.
  void exportsTheCheckedItems() {
    testutil::TempDir out;
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    dialog.SoundCheckListBox->item(RowOf(dialog, "CAT.WAV"))->setCheckState(Qt::Checked);
    dialog.SoundCheckListBox->item(RowOf(dialog, "DOG.WAV"))->setCheckState(Qt::Checked);
    // An existing target shows both outcomes: the cancelled export leaves "older" in place, the
    // second one replaces it.
    testutil::WriteFile(out / "DOG.WAV", std::string_view("older"));

    prompts::setResponder([](const prompts::Request&) { return QString(); });
    dialog.ExportBitBtn->click();
    QCOMPARE(testutil::ReadFile(out / "DOG.WAV"), testutil::Bytes({'o', 'l', 'd', 'e', 'r'}));

    QString title;
    prompts::setResponder([&](const prompts::Request& r) {
      title = r.title;
      // Only a folder prompt gets the path, so asking for another kind would export nothing here
      // and fail the checks below.
      return r.kind == prompts::Kind::Folder ? QString::fromStdString(out.path().string()) : QString();
    });
    dialog.ExportBitBtn->click();
    QCOMPARE(title, QStringLiteral("Выберите каталог для экспорта звуковых данных..."));
    auto text = [&](const char* name) {
      const testutil::Bytes b = testutil::ReadFile(out / name);
      return std::string(b.begin(), b.end());
    };
    QCOMPARE(text("CAT.WAV"), std::string("loose-cat"));
    QCOMPARE(text("DOG.WAV"), std::string("container-dog"));
    QVERIFY(!fs::exists(out / "BIRD.WAV"));
    QVERIFY(boxes.isEmpty());
  }

  // A target that cannot be written ends the command at that item with a box.
  void unwritableTargetStops() {
    testutil::TempDir out;
    TFakePlayer player;
    TSoundManagerDialog dialog(nullptr, &player);
    for (int i = 0; i < dialog.SoundCheckListBox->count(); ++i)
      dialog.SoundCheckListBox->item(i)->setCheckState(Qt::Checked);
    // The inner folder keeps CAT.WAV non-empty, so a plain remove cannot clear it out of the way
    // either.
    fs::create_directories(out / "CAT.WAV" / "inside");  // a folder where a file should go
    prompts::setResponder([&](const prompts::Request&) { return QString::fromStdString(out.path().string()); });
    dialog.ExportBitBtn->click();
    // Export follows list order: BIRD.WAV is written, CAT.WAV fails with the single box, and
    // DOG.WAV is never reached.
    QVERIFY(fs::exists(out / "BIRD.WAV"));
    QVERIFY(!fs::exists(out / "DOG.WAV"));
    QCOMPARE(boxes.size(), 1);
  }

 private:
  QStringList boxes;
};

QTEST_MAIN(SoundManagerTest)
#include "soundmanager_qtest.moc"
