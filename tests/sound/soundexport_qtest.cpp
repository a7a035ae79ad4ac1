/*
 * Checks the export of word sounds from the container into folders on disk, and the dialog that
 * sets its options. The sounds are stored once in `initTestCase`, each with contents that tell
 * which word it belongs to. A test builds a small dictionary, fills a tree widget from it,
 * exports, and compares the resulting files with what is expected. `ExportSubgroupSounds` gets its
 * options as an argument, while the menu command and the dialog use the global
 * `SoundExportOptions`, which `init` resets before each test.
 */
#include "soundexport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <map>

#include "dfstream.h"
#include "dictnode.h"
#include "dicttestutil.h"
#include "fileprompts.h"
#include "folders.h"
#include "kestor.h"
#include "messages.h"
#include "sounds.h"
#include "testutil.h"
#include "treefill.h"

namespace fs = std::filesystem;

namespace {

// Describes one subgroup. The translation is also the word its sound is stored under in the
// container, so it decides whether there is anything to export.
struct Sub {
  std::string name;
  std::vector<std::pair<std::string, std::string>> words;  // key word, translation (cp1251)
};

// One topic and group holding the subgroups in order.
std::unique_ptr<TDictTopicsList> MakeDict(const std::vector<Sub>& subs) {
  auto dict = std::make_unique<TDictTopicsList>();
  TDictNode* group = dict->AddNode("Topic")->Groups()->AddNode("Group");
  for (const Sub& s : subs) {
    TDictNode* sub = group->SubGroups()->AddNode(s.name);
    for (const auto& [key, tr] : s.words) sub->Words()->AddWord(testutil::MakeWord(key, tr, "", "", "0"));
  }
  return dict;
}

// A failed QVERIFY in here returns only from this helper. The test is marked as failed, but the
// caller goes on.
void PutSound(const std::string& word, std::string_view bytes) {
  TMemoryStream m(bytes.data(), bytes.size());
  QVERIFY(SaveDFFile(m, "SOUND:" + word + ".wav"));
}

// Every file below `root`: relative path -> content.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      // Folders get a closing slash in their key, so they count in the size of the map and cannot
      // be confused with files.
      out[rel + "/"] = "";
    } else {
      const testutil::Bytes b = testutil::ReadFile(e.path());
      out[rel] = std::string(b.begin(), b.end());
    }
  }
  return out;
}

TSoundExportOptions Options(const fs::path& target, bool separate, bool numbers, bool native) {
  TSoundExportOptions o;
  // The options hold the target with its closing slash, as the dialog stores it too.
  o.TargetFolder = target.string() + "/";
  o.SaveToSeparateFolder = separate;
  o.EnumeratesFolders = numbers;
  o.NativeLangAsFileName = native;
  o.ReportEnabled = true;
  return o;
}

}  // namespace

class SoundExportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    DFInitLibrary(TDFInitRec{0, 1});
    // Message boxes are answered at once and kept as "caption|text", so a test can compare them
    // and none waits for a user.
    messages::setResponder([this](const messages::Request& r) {
      boxes << r.caption + QLatin1Char('|') + r.text;
      return 1;
    });
    std::error_code ec;
    fs::remove_all(ProgramFolder() + "SOUND", ec);
    fs::remove(ContainerFileName(), ec);
    QVERIFY(CreateDFContainer() > 0);
    // Eleven sounds, w0 to w10, so that the numbering test gets past one digit.
    for (int i = 0; i <= 10; ++i) PutSound("w" + std::to_string(i), "sound-" + std::to_string(i));
    PutSound("cat", "sound-cat");
  }

  void init() {
    boxes.clear();
    SoundExportOptions = TSoundExportOptions();
  }

  void cleanup() { prompts::setResponder(nullptr); }

  void cleanupTestCase() {
    if (ContainerHandle > 0) CloseDFContainer();
    DFFreeLibrary();
  }

  // Eleven subgroups numbered 00_ to 10_, files named after the key words;
  // the target is made when missing; a second run gives the same tree.
  void numberedFoldersAndRepeat() {
    std::vector<Sub> subs;
    // The names have blanks around them which must not reach the disk: "  S0 " becomes the folder
    // "00_S0".
    for (int i = 0; i <= 10; ++i) subs.push_back({"  S" + std::to_string(i) + " ", {{"k" + std::to_string(i), "w" + std::to_string(i)}}});
    subs[0].words.push_back({"\xEA\xEE\xF2", "cat"});
    // No sound is stored for this translation, so the word is counted as not exported and leaves
    // no file.
    subs[0].words.push_back({"none", "no sound"});
    auto dict = MakeDict(subs);
    QTreeWidget tree;
    FillTree(*dict, &tree);

    testutil::TempDir dir;
    // Neither level exists yet, so the export has to create both.
    const fs::path target = dir / "a" / "b";
    const TSoundExportResult r = ExportSubgroupSounds(&tree, Options(target, true, true, true));
    // One word in each of the eleven subgroups, plus "cat" in the first.
    QCOMPARE(r.Exported, 12);
    QCOMPARE(r.NotExported, 1);
    QVERIFY(!r.Stopped);
    const auto first = Tree(target);
    // Eleven folders and twelve files.
    QCOMPARE(first.size(), size_t{11 + 12});
    QCOMPARE(first.at("00_S0/k0.wav"), std::string("sound-0"));
    // The key word is in cp1251 in the dictionary, while the file name on disk has to be UTF-8.
    QCOMPARE(first.at("00_S0/кот.wav"), std::string("sound-cat"));
    QCOMPARE(first.at("09_S9/k9.wav"), std::string("sound-9"));
    QCOMPARE(first.at("10_S10/k10.wav"), std::string("sound-10"));

    // The subgroup's own folder is emptied before it is written again, so this file must be gone
    // and no "_" copies may appear.
    testutil::WriteFile(target / "05_S5" / "stale.wav", std::string_view("old"));
    ExportSubgroupSounds(&tree, Options(target, true, true, true));
    QCOMPARE(Tree(target), first);
  }

  // Without numbering the folder is the name; the translation names the file;
  // one folder for all adds "_" names on the second run.
  void otherNamings() {
    auto dict = MakeDict({{"Verbs", {{"k1", "w1"}}}, {"Nouns", {{"k2", "w2"}}}});
    QTreeWidget tree;
    FillTree(*dict, &tree);
    testutil::TempDir dir;
    // With the last option off the translation names the file, hence w1.wav and not k1.wav.
    ExportSubgroupSounds(&tree, Options(dir / "sep", true, false, false));
    QCOMPARE(Tree(dir / "sep"), (std::map<std::string, std::string>{
                                    {"Nouns/", ""}, {"Nouns/w2.wav", "sound-2"}, {"Verbs/", ""}, {"Verbs/w1.wav", "sound-1"}}));
    ExportSubgroupSounds(&tree, Options(dir / "one", false, true, true));
    // The shared folder is not emptied and nothing in it is overwritten. k1.wav is taken, so the
    // second copy becomes _k1.wav. Numbering is switched on but has no effect without separate
    // folders.
    ExportSubgroupSounds(&tree, Options(dir / "one", false, true, true));
    QCOMPARE(Tree(dir / "one"), (std::map<std::string, std::string>{
                                    {"k1.wav", "sound-1"}, {"k2.wav", "sound-2"}, {"_k1.wav", "sound-1"}, {"_k2.wav", "sound-2"}}));
  }

  // A subgroup name that is no single safe folder name stops the export
  // there, and nothing outside its own folder is touched.
  void hostileNamesStopTheExport_data() {
    QTest::addColumn<QString>("name");
    // Covers blank names, the dot names, both kinds of slash, wildcards, a colon and a control
    // character.
    for (const char* n : {"", "   ", ".", "..", "a/../..", "x/y", "..\\..", "a*b", "what?", "c:d", "tab\tin"})
      QTest::newRow(n[0] ? n : "(empty)") << QString::fromUtf8(n);
  }
  void hostileNamesStopTheExport() {
    QFETCH(QString, name);
    // The bad name stands between two good ones, which shows that the work before it stays and the
    // work after it is never begun.
    auto dict = MakeDict({{"Good", {{"k1", "w1"}}}, {name.toStdString(), {{"k2", "w2"}}}, {"After", {{"k3", "w3"}}}});
    QTreeWidget tree;
    FillTree(*dict, &tree);
    testutil::TempDir dir;
    fs::create_directories(dir / "target");
    // Since a subgroup's folder is emptied first, ".." would wipe out this file and an empty name
    // or "." the one inside the target.
    testutil::WriteFile(dir / "sentinel.txt", std::string_view("beside"));
    testutil::WriteFile(dir / "target" / "sentinel.txt", std::string_view("inside"));
    const TSoundExportResult r = ExportSubgroupSounds(&tree, Options(dir / "target", true, false, true));
    QVERIFY(r.Stopped);
    QCOMPARE(r.Exported, 1);
    QVERIFY(fs::exists(dir / "sentinel.txt"));
    QVERIFY(fs::exists(dir / "target" / "sentinel.txt"));
    QVERIFY(fs::exists(dir / "target" / "Good" / "k1.wav"));
    QVERIFY(!fs::exists(dir / "target" / "After"));
  }

  // A subgroup folder that is a link out of the target is not followed.
  void linkOutOfTheTargetStops() {
    auto dict = MakeDict({{"Evil", {{"k1", "w1"}}}});
    QTreeWidget tree;
    FillTree(*dict, &tree);
    testutil::TempDir dir;
    fs::create_directories(dir / "outside");
    fs::create_directories(dir / "target");
    testutil::WriteFile(dir / "outside" / "keep.txt", std::string_view("keep"));
    // Following this link would empty the outside folder and then write k1.wav into it. The two
    // checks at the end look for one effect each.
    fs::create_directory_symlink(dir / "outside", dir / "target" / "Evil");
    const TSoundExportResult r = ExportSubgroupSounds(&tree, Options(dir / "target", true, false, true));
    QVERIFY(r.Stopped);
    QVERIFY(fs::exists(dir / "outside" / "keep.txt"));
    QVERIFY(!fs::exists(dir / "outside" / "k1.wav"));
  }

  // Only subgroup nodes count, in the tree's order.
  void onlyTheShownSubgroups() {
    auto dict = MakeDict({{"A", {{"k1", "w1"}}}, {"B", {{"k2", "w2"}}}});
    QTreeWidget tree;
    FillTree(*dict, &tree);
    // Goes from topic to group to first subgroup. Deleting a tree item also takes it out of its
    // parent, while the dictionary still holds "A".
    delete tree.topLevelItem(0)->child(0)->child(0);  // "A" is not shown
    testutil::TempDir dir;
    const TSoundExportResult r = ExportSubgroupSounds(&tree, Options(dir.path(), true, true, true));
    QCOMPARE(r.Exported, 1);
    // Numbers are given to the subgroups shown, so "B" gets 00 although it is second in the
    // dictionary.
    QVERIFY(fs::exists(dir / "00_B" / "k2.wav"));
  }

  // The command's report box, and none when the options say so.
  void reportBox() {
    auto dict = MakeDict({{"A", {{"k1", "w1"}, {"k2", "nothing"}}}});
    QTreeWidget tree;
    FillTree(*dict, &tree);
    testutil::TempDir dir;
    // The command takes no options of its own, so they are set through the global.
    SoundExportOptions = Options(dir.path(), true, true, true);
    ExportPhoneticData(nullptr, &tree);
    QCOMPARE(boxes, QStringList{QStringLiteral(
                        "Информация|Экспортировано 1 файлов. 1 записей не содержат фонетическую информацию.")});
    boxes.clear();
    SoundExportOptions.ReportEnabled = false;
    ExportPhoneticData(nullptr, &tree);
    QVERIFY(boxes.isEmpty());
  }

  // The settings dialog: shows the options, refuses a blank target and stays
  // open, stores the rest with a trailing "/".
  void settingsDialog() {
    SoundExportOptions.TargetFolder = "/old/";
    SoundExportOptions.EnumeratesFolders = false;
    TSoundExportSetup dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры экспорта фонетических данных"));
    QCOMPARE(dialog.TargetFolderEdit->text(), QStringLiteral("/old/"));
    QVERIFY(!dialog.EnumeratesFoldersCheckBox->isChecked());
    // Not set above, so this is the default: separate folders are on.
    QVERIFY(dialog.SaveToSeparateFolderCheckBox->isChecked());
    // Unlike `exec`, `open` returns at once, so the test can work the dialog while it is showing.
    dialog.open();

    dialog.TargetFolderEdit->setText(QStringLiteral("  \t "));
    dialog.OkBitBtn->click();
    QCOMPARE(boxes, QStringList{QStringLiteral("Ошибка|Целевой каталог для экспорта данных не может быть пустым.")});
    QVERIFY(dialog.isVisible());
    // Still zero, as the refused OK did not finish the dialog.
    QCOMPARE(dialog.result(), 0);

    QString initial;
    prompts::setResponder([&](const prompts::Request& r) {
      // The prompt must start from what is typed in the field, not from the stored option.
      initial = r.initial;
      return QString();
    });
    dialog.TargetFolderEdit->setText(QStringLiteral("/kept"));
    dialog.TargetFolderBrowseBitBtn->click();
    QCOMPARE(initial, QStringLiteral("/kept"));
    // The empty reply cancels the choice, but the typed text still gets its closing slash.
    QCOMPARE(dialog.TargetFolderEdit->text(), QStringLiteral("/kept/"));
    prompts::setResponder([](const prompts::Request&) { return QStringLiteral("/chosen/dir"); });
    dialog.TargetFolderBrowseBitBtn->click();
    QCOMPARE(dialog.TargetFolderEdit->text(), QStringLiteral("/chosen/dir/"));

    dialog.TargetFolderEdit->setText(QStringLiteral("  /typed/dir  "));
    dialog.ReportEnabledCheckBox->setChecked(false);
    dialog.OkBitBtn->click();
    QCOMPARE(dialog.result(), 1);
    // The blanks around the typed path are cut off and the slash is added.
    QCOMPARE(SoundExportOptions.TargetFolder, std::string("/typed/dir/"));
    QVERIFY(!SoundExportOptions.ReportEnabled);
    // Was false before the dialog opened and was not touched, so saving must not turn it back to
    // its default.
    QVERIFY(!SoundExportOptions.EnumeratesFolders);
    QVERIFY(SoundExportOptions.NativeLangAsFileName);
  }

  void cancelKeepsTheOptions() {
    SoundExportOptions.TargetFolder = "/old/";
    TSoundExportSetup dialog(nullptr);
    dialog.open();
    dialog.TargetFolderEdit->setText(QStringLiteral("/new"));
    dialog.CancelBitBtn->click();
    // Cancel ends with 2, which differs from the 0 of a dialog that is still open or was rejected
    // in the standard way.
    QCOMPARE(dialog.result(), 2);
    QCOMPARE(SoundExportOptions.TargetFolder, std::string("/old/"));
  }

 private:
  QStringList boxes;
};

QTEST_MAIN(SoundExportTest)
#include "soundexport_qtest.moc"
