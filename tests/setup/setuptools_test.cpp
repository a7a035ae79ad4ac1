// The installer's routines: folders, checks, copying, group and shortcuts,
// registry and settings entries, and the uninstaller's system steps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "dostrelsteps.h"
#include "fileprompts.h"
#include "inifile.h"
#include "registry.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupchecks.h"
#include "setupcopy.h"
#include "setupentries.h"
#include "setupfolders.h"
#include "setuplinks.h"
#include "setupstate.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

namespace {

// Stores the reports in the order they arrive, so a test can compare sequence as well as content.
// Progress and names go to separate lists, so the order between the two kinds is not kept.
struct TRecorder : TCopyReceiver {
  std::vector<std::tuple<int, int64_t, int64_t>> progress;
  std::vector<std::pair<int, std::string>> names;
  void CopyProgress(int message, int64_t copied, int64_t total) override { progress.emplace_back(message, copied, total); }
  void CopyName(int part, const std::string& text) override { names.emplace_back(part, text); }
};

// Every question is answered `answer` and remembered.
struct TQuestions {
  // The handler holds `this`, so the object must stay where it was built for as long as the
  // handler is installed.
  explicit TQuestions(int answer) {
    setupboxes::setResponder([this, answer](const setupboxes::Request& r) {
      asked.push_back(r);
      return answer;
    });
  }
  // Removes the handler that points at this object before the object is gone. It does not put back
  // an earlier handler, so two of these must not overlap.
  ~TQuestions() { setupboxes::setResponder({}); }
  std::vector<setupboxes::Request> asked;
};

// Gives each test its own sandbox and a known state of the installer's globals. `box` exists
// before SetUp runs and outlives TearDown, so the install path can be built from it.
class Setup : public ::testing::Test {
 protected:
  // These globals outlive a single test, so they are set again before each one. InstallFolder is
  // only a path here: a test that writes into it has to make the folder first.
  void SetUp() override {
    RequiredBytes = 0;
    ProgramsFolderId = sfCommonPrograms;
    InstallFolder = box.str("Install") + "/";
  }
  // Only InstallFolder is put back here. The other two globals keep what the test left in them
  // until the next SetUp overwrites them.
  void TearDown() override { InstallFolder = DefaultInstallFolder(); }
  // Every folder answers `type` with `freeBytes` free.
  void Disk(int type, int64_t freeBytes) {
    // Captures by value because the probe is called long after Disk has returned. The path is
    // ignored, so a missing folder gets the same answer as an existing one.
    SetDriveProbe([=](const fs::path&, TDriveInfo& info) {
      info = {type, freeBytes};
      return true;
    });
  }
  TPlatformSandbox box;
};

}  // namespace

TEST_F(Setup, FoldersOfTheSystemEndInASlash) {
  std::string path;
  GetWindowsFolder(path);
  EXPECT_EQ(path, box.str("windows/"));
  GetSystemFolder(path);
  EXPECT_EQ(path, box.str("windows/system/"));
  GetProgramFolder(path);
  // `parent_path` drops the separator, so the expected text has to add it again.
  EXPECT_EQ(path, fs::path(RunningProgramPath()).parent_path().string() + "/");
  GetSpecialFolder(nullptr, sfPrograms, path);
  // GetSpecialFolder is the exception in this test: its result carries no closing slash.
  EXPECT_EQ(path, box.str("Programs"));

  // The getter fails while the folder is missing and does not create it, so the same call succeeds
  // only after the next line.
  EXPECT_FALSE(GetDesktopFolder(path));  // no desktop folder yet
  fs::create_directory(box.root() / "Desktop");
  ASSERT_TRUE(GetDesktopFolder(path));
  EXPECT_EQ(path, box.str("Desktop/"));
}

TEST_F(Setup, BrowseForFolderKeepsThePathOnCancel) {
  std::string answer;
  // `answer` is captured by reference, so assigning to it later changes the next reply. It starts
  // out empty, which is how the prompt reports a cancel.
  prompts::setResponder([&](const prompts::Request& r) {
    EXPECT_EQ(r.kind, prompts::Kind::Folder);
    EXPECT_EQ(r.title, QStringLiteral("Папка"));
    return QString::fromStdString(answer);
  });
  std::string path = "/old";
  BrowseForFolder(nullptr, "Папка", path);
  EXPECT_EQ(path, "/old");
  answer = "/chosen/folder/";
  BrowseForFolder(nullptr, "Папка", path);
  // The slash at the end of the chosen path is dropped, unlike the results of GetDesktopFolder and
  // the other folder getters.
  EXPECT_EQ(path, "/chosen/folder");
  // The responder refers to a local variable, so it has to go before the test returns.
  prompts::setResponder({});
}

TEST_F(Setup, ForceFoldersMakesEveryLevel) {
  // Empty and relative paths are refused, so nothing is ever created below the current directory.
  EXPECT_FALSE(ForceFolders(""));
  EXPECT_FALSE(ForceFolders("relative/folder"));
  EXPECT_TRUE(ForceFolders(box.str("a/b/c/")));
  EXPECT_TRUE(fs::is_directory(box.root() / "a/b/c"));
  EXPECT_TRUE(ForceFolders(box.str("a/b")));  // all there already
  // A plain file in the middle of the path cannot become a folder, so the call must report failure
  // instead of claiming the levels exist.
  testutil::WriteFile(box.root() / "file", "x");
  EXPECT_FALSE(ForceFolders(box.str("file/sub")));
  EXPECT_FALSE(fs::exists(box.root() / "file/sub"));
}

TEST_F(Setup, ValidateRefusesPathsWithoutARoot) {
  Disk(dtFixed, 1 << 30);
  // The bare root "/" is refused along with the relative names: it is absolute, but names no
  // folder of its own. "D:" counts as rootless too.
  for (const char* typed : {"", "Program Files", "D:", "relative/dir/", "/"}) {
    SCOPED_TRACE(typed);
    std::string path = typed, error;
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(error, "Неверное имя папки для файлов системы.");
    // `path` is changed even when it is refused: "" comes back as "/". Without that, `back()` on
    // the empty case would be undefined.
    EXPECT_EQ(path.back(), '/');  // the caller's path gets its slash
  }
}

TEST_F(Setup, ValidateAcceptsOnlyFixedAndNetworkDisks) {
  // The folder must exist, or an accepted disk would lead on to the question about creating it,
  // and no answer is set up here.
  fs::create_directory(box.root() / "Install");
  for (int type : {dtUnknown, dtNoRootDir, dtRemovable, dtFixed, dtRemote, dtCDRom, dtRamDisk}) {
    SCOPED_TRACE(type);
    Disk(type, 1 << 30);
    // Starts with old text to show that a successful check clears the error and does not merely
    // leave it alone.
    std::string path = box.str("Install"), error = "stale";
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(path, box.str("Install/"));
    if (type == dtFixed || type == dtRemote) EXPECT_EQ(error, "");
    else EXPECT_EQ(error, "Невозможно осуществить установку на съемный или защищенный от записи диск.");
  }
}

TEST_F(Setup, ValidateComparesWholeKilobytesOfSpace) {
  fs::create_directory(box.root() / "Install");
  // 11263 bytes divided by 1024 gives 10, and the 1023 bytes left over are not counted as needed
  // space.
  RequiredBytes = 10 * 1024 + 1023;  // 10 KB once divided
  // The free space is cut down the same way: 10245 bytes give 10 KB and pass, while 10239 give 9
  // KB and fail against the 10 required.
  const std::pair<int64_t, bool> cases[] = {{10 * 1024, true}, {10 * 1024 + 5, true}, {10 * 1024 - 1, false}, {0, false}};
  for (auto [freeBytes, accepted] : cases) {
    SCOPED_TRACE(freeBytes);
    Disk(dtFixed, freeBytes);
    std::string path = box.str("Install/"), error;
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(error, accepted ? "" : "Недостаточно пространства на выбранном диске для установки комплекса.");
  }
  // More than 2 GB of media is not wrapped into a negative need.
  RequiredBytes = int64_t(5) << 30;
  // The need is 5242880 KB against 1048576 KB free, so the folder must be refused. The 64-bit
  // casts matter, as 5 shifted by 30 does not fit a 32-bit int.
  Disk(dtFixed, int64_t(1) << 30);
  std::string path = box.str("Install/"), error;
  ValidateInstallFolder(nullptr, path, error);
  EXPECT_EQ(error, "Недостаточно пространства на выбранном диске для установки комплекса.");
  // 2^30 bytes divided by 2^10 is 2^20 KB.
  EXPECT_EQ(GetDiskFreeKB(box.str()), 1 << 20);
  // A negative byte count is reported as no space at all, so callers never see a negative number
  // of KB.
  Disk(dtFixed, -1);
  EXPECT_EQ(GetDiskFreeKB(box.str()), 0);
}

TEST_F(Setup, ValidateAsksBeforeMakingAMissingFolder) {
  Disk(dtFixed, 1 << 30);
  {
    // Lives only in this block, so its handler is gone before the next block installs one with a
    // different answer.
    TQuestions q(setupboxes::kCancel);
    std::string path = box.str("New/Deeper"), error;
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(error, "Измените имя папки, куда будет установлена система.");
    // Must be an ASSERT: with no question recorded, the `asked[0]` lines below would read past the
    // end.
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0].caption, "Внимание");
    EXPECT_EQ(q.asked[0].text, "Требуемая папка не существует. Создать папку?");
    EXPECT_TRUE(q.asked[0].withCancel);
    // Checks the upper level, since a cancel must not leave even the first part of "New/Deeper"
    // behind.
    EXPECT_FALSE(fs::exists(box.root() / "New"));
  }
  {
    TQuestions q(setupboxes::kOk);
    std::string path = box.str("New/Deeper"), error;
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fs::is_directory(box.root() / "New/Deeper"));
  }
  {
    TQuestions q(setupboxes::kOk);
    // The answer is OK this time, but the parent is a plain file. Creation fails after the
    // consent, and that has its own message, different from the one for a cancel.
    testutil::WriteFile(box.root() / "plain", "x");
    std::string path = box.str("plain/sub"), error;
    ValidateInstallFolder(nullptr, path, error);
    EXPECT_EQ(error, "Неверное имя папки.");
  }
}

TEST_F(Setup, RussianCodePageFromTheSystemOrItsFile) {
  EXPECT_TRUE(CheckRussianCodePage());  // 1251 unless the registry says otherwise
  // From here on the registry names 1252 as the active page, so the remaining cases depend on the
  // "1251" value and the file it names.
  ASSERT_TRUE(registry::CreateKey(THive::LocalMachine, "System\\CurrentControlSet\\Control\\Nls\\CodePage"));
  ASSERT_TRUE(registry::WriteString(THive::LocalMachine, "System\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP",
                                    "1252"));
  EXPECT_FALSE(CheckRussianCodePage());  // no "1251" value
  // Registry key names ignore case on Windows, so this spelling means the same key as the one
  // created above.
  const char* key = "System\\CurrentControlSet\\Control\\Nls\\Codepage";
  ASSERT_TRUE(registry::WriteString(THive::LocalMachine, key, "1251", "c_1251.nls"));
  EXPECT_FALSE(CheckRussianCodePage());  // the file is missing
  // ACP still says 1252. The listed file being present in the system folder is enough for the
  // check to pass.
  testutil::WriteFile(SystemFolderPath() + "c_1251.nls", "table");
  EXPECT_TRUE(CheckRussianCodePage());
  // A value that points out of the system folder is not followed.
  testutil::WriteFile(box.root() / "outside.nls", "table");
  // Two levels up from windows/system/ is the sandbox root, where the file does exist. The check
  // can therefore fail only because the name leaves the system folder.
  ASSERT_TRUE(registry::WriteString(THive::LocalMachine, key, "1251", "../../outside.nls"));
  EXPECT_FALSE(CheckRussianCodePage());
  // An empty name added to the system folder gives the folder itself, which exists, so it must not
  // be taken for a code page file.
  ASSERT_TRUE(registry::WriteString(THive::LocalMachine, key, "1251", ""));
  EXPECT_FALSE(CheckRussianCodePage());
}

TEST_F(Setup, CopyFileSendsTheRunningTotalPerChunk) {
  const std::string src = box.str("src.bin"), dst = box.str("dst.bin");
  // 131172 bytes: two full chunks of 65536 and a last one of 100.
  const int64_t size = 2 * 65536 + 100;
  testutil::WriteFile(src, testutil::Bytes(size, 0x5A));
  ::chmod(src.c_str(), 0750);
  TRecorder r;
  ASSERT_EQ(CopyFileWithProgress(&r, 77, src, dst), 0);
  EXPECT_EQ(testutil::ReadFile(dst), testutil::ReadFile(src));
  // The second field is the running total, not the chunk size, and the last report equals the full
  // size. The message number given to the call comes back as the first field.
  const std::vector<std::tuple<int, int64_t, int64_t>> want = {{77, 65536, size}, {77, 131072, size}, {77, size, size}};
  EXPECT_EQ(r.progress, want);
  // The mode of the source is carried over. 0750 is not what a newly created file normally gets,
  // so a match cannot come from the defaults.
  EXPECT_EQ(fs::status(dst).permissions() & fs::perms::all, fs::perms(0750));

  TRecorder silent;
  // The target exists by now, so this call and the one with a null receiver also show that an
  // existing file is overwritten.
  EXPECT_EQ(CopyFileWithProgress(&silent, 0, src, dst), 0);  // message 0: no reports
  EXPECT_TRUE(silent.progress.empty());
  EXPECT_EQ(CopyFileWithProgress(nullptr, 77, src, dst), 0);
}

TEST_F(Setup, CopyFileEdgeCases) {
  const std::string empty = box.str("empty"), dst = box.str("out");
  testutil::WriteFile(empty, "");
  // The target starts with contents, so copying an empty source has to cut it to zero bytes and
  // not just skip the work.
  testutil::WriteFile(dst, "old contents");
  TRecorder r;
  EXPECT_EQ(CopyFileWithProgress(&r, 77, empty, dst), 0);
  EXPECT_TRUE(fs::exists(dst));
  EXPECT_EQ(fs::file_size(dst), 0u);
  // Reports are tied to chunks read. An empty file has none, so not even a closing 0 of 0 is sent.
  EXPECT_TRUE(r.progress.empty());

  // Two kinds of failure are told apart: -2 for an empty file name, -1 when the names are given
  // but the copy cannot be done.
  EXPECT_EQ(CopyFileWithProgress(&r, 77, "", dst), -2);
  EXPECT_EQ(CopyFileWithProgress(&r, 77, empty, ""), -2);
  EXPECT_EQ(CopyFileWithProgress(&r, 77, box.str("missing"), dst), -1);
  fs::create_directory(box.root() / "dir");
  EXPECT_EQ(CopyFileWithProgress(&r, 77, empty, box.str("dir")), -1);      // target in the way
  EXPECT_EQ(CopyFileWithProgress(&r, 77, box.str("dir"), box.str("x")), -1);  // source not a file
}

namespace {

// media/a.txt (3), media/BIN/b.bin (5), media/BIN/Data/c.dat (7)
void MakeMedia(const fs::path& media) {
  // Makes both levels at once, because the files below need their folders in place.
  fs::create_directories(media / "BIN/Data");
  testutil::WriteFile(media / "a.txt", "aaa");
  testutil::WriteFile(media / "BIN/b.bin", "bbbbb");
  testutil::WriteFile(media / "BIN/Data/c.dat", "ccccccc");
}

}  // namespace

TEST_F(Setup, TreeSizeSumsEveryFileAndNamesEveryEntry) {
  const std::string media = box.str("media") + "/";
  MakeMedia(media);
  // The link points back to the top folder, so following it would walk the same tree again and
  // again. It is still named once, but adds nothing to the size.
  fs::create_directory_symlink(media, box.root() / "media/BIN/loop");  // not followed
  TRecorder r;
  // 3 + 5 + 7 bytes.
  EXPECT_EQ(GetFolderTreeSize(&r, media), 15);
  // Entries come sorted by byte value, so capitals precede small letters: "BIN" before "a.txt" and
  // "Data" before "b.bin". A folder is named just before its contents.
  const std::vector<std::pair<int, std::string>> want = {
      {0, media + "BIN"}, {0, media + "BIN/Data"}, {0, media + "BIN/Data/c.dat"},
      {0, media + "BIN/b.bin"}, {0, media + "BIN/loop"}, {0, media + "a.txt"}};
  EXPECT_EQ(r.names, want);
  // A missing folder counts as zero bytes and is not reported as an error.
  EXPECT_EQ(GetFolderTreeSize(nullptr, box.str("missing/")), 0);
}

TEST_F(Setup, CopyTreeCopiesEverythingAndNamesEachFile) {
  const std::string media = box.str("media") + "/", target = box.str("target") + "/";
  MakeMedia(media);
  fs::create_directory(target);
  TRecorder r;
  std::string error = "stale";
  CopyFolderTree(media, target, &r, error, 42);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadText(target + "a.txt"), "aaa");
  EXPECT_EQ(ReadText(target + "BIN/b.bin"), "bbbbb");
  EXPECT_EQ(ReadText(target + "BIN/Data/c.dat"), "ccccccc");
  // Each file yields three names: part 0 is the source folder, 1 the target folder, 2 the bare
  // file name. "c.dat" is first because "BIN" and then "Data" lead their sorted listings.
  const std::vector<std::pair<int, std::string>> firstFile = {
      {0, media + "BIN/Data/"}, {1, target + "BIN/Data/"}, {2, "c.dat"}};
  // Three files with three names each. Must be an ASSERT, as the next line takes the first three
  // elements.
  ASSERT_EQ(r.names.size(), 9u);
  EXPECT_EQ(std::vector(r.names.begin(), r.names.begin() + 3), firstFile);
  // The files are far smaller than one chunk, so each sends exactly one progress report.
  EXPECT_EQ(r.progress.size(), 3u);
}

TEST_F(Setup, CopyTreeStopsAtTheFirstFailure) {
  const std::string media = box.str("media") + "/", target = box.str("target") + "/";
  MakeMedia(media);
  // The copy order is BIN/Data/c.dat, BIN/b.bin, a.txt, so blocking the middle one separates what
  // was done before the failure from what must not follow.
  fs::create_directories(target + "BIN/b.bin");  // a folder where a file must go
  std::string error;
  CopyFolderTree(media, target, nullptr, error, 42);
  EXPECT_EQ(error, "Ошибка при копировании файла: " + target + "BIN/b.bin");
  EXPECT_EQ(ReadText(target + "BIN/Data/c.dat"), "ccccccc");  // copied before it, stays
  EXPECT_FALSE(fs::exists(target + "a.txt"));

  const std::string other = box.str("other") + "/";
  fs::create_directory(other);
  // The opposite clash: a file holds the name needed for a folder. The message then names the
  // folder, with its slash, and not a file.
  testutil::WriteFile(other + "BIN", "a file where a folder must go");
  CopyFolderTree(media, other, nullptr, error, 42);
  EXPECT_EQ(error, "Невозможно создать целевую папку: " + other + "BIN/");
}

TEST_F(Setup, ProgramGroupIsMadeAndRemoved) {
  std::string group;
  ASSERT_TRUE(CreateProgramGroup(group));
  // SetUp chose the common programs folder, so the group is created there. The result ends in a
  // slash, which lets link names be appended directly.
  EXPECT_EQ(group, box.str("Common Programs/Kavrel Software/Lexorin/"));
  EXPECT_TRUE(fs::is_directory(group));
  EXPECT_TRUE(CreateProgramGroup(group));  // already there

  // Puts a link into the group, so the removal below has to cope with a folder that is not empty.
  ASSERT_TRUE(CreateShortcut(group + kTrainerLinkName, InstallFolder + kTrainerExe, ""));
  EXPECT_TRUE(fs::exists(group + "Lexorin - Тренинг лексического запаса.desktop"));

  EXPECT_TRUE(RemoveProgramGroup());
  EXPECT_FALSE(fs::exists(box.root() / "Common Programs/Kavrel Software/Lexorin"));
  // Removal stops below the shared programs folder, which holds the groups of other software too.
  EXPECT_TRUE(fs::is_directory(box.root() / "Common Programs"));
  EXPECT_TRUE(RemoveProgramGroup());  // no group: nothing to do

  ProgramsFolderId = sfPrograms;
  // A plain file now stands where the programs folder belongs. That is a failure even for removal,
  // unlike the missing group above, which counts as success.
  testutil::WriteFile(box.root() / "Programs", "no programs folder can be made");
  EXPECT_FALSE(RemoveProgramGroup());
  EXPECT_FALSE(CreateProgramGroup(group));
  EXPECT_TRUE(EnableShutdownPrivilege());
}

TEST_F(Setup, ProgramsFolderFollowsTheFamily) {
  SetPlatformFamily(pfWindows95);
  InitProgramsFolderId();
  EXPECT_EQ(ProgramsFolderId, sfPrograms);
  SetPlatformFamily(pfNT);
  // The id is worked out when this is called, so a change of family takes effect only after
  // another call.
  InitProgramsFolderId();
  EXPECT_EQ(ProgramsFolderId, sfCommonPrograms);
}

TEST_F(Setup, EntriesTheInstalledProgramsRead) {
  WriteHomePath(InstallFolder);
  std::string home;
  ReadHomePath(home);
  // The path must survive the registry unchanged, its closing slash included, since file names are
  // appended to it directly.
  EXPECT_EQ(home, InstallFolder);
  EXPECT_TRUE(registry::KeyExists(THive::LocalMachine, "Software\\Kavrel Software\\Lexorin"));

  ASSERT_TRUE(RegisterUninstaller(WindowsFolderPath() + kUninstallerExe));
  const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexorin";
  std::string data;
  ASSERT_TRUE(registry::ReadString(THive::LocalMachine, key, "DisplayName", data));
  EXPECT_EQ(data, "Lexorin 2005: Тренинг лексического запаса");
  ASSERT_TRUE(registry::ReadString(THive::LocalMachine, key, "UninstallString", data));
  EXPECT_EQ(data, box.str("windows/Dostrel"));

  // WriteConfigFile does not create the install folder, so the installer has to do that first.
  EXPECT_FALSE(WriteConfigFile());  // the install folder is not there yet
  fs::create_directory(InstallFolder);
  ASSERT_TRUE(WriteConfigFile());
  IniFile ini(InstallFolder + "Zarnok.ini");
  // The stored paths are absolute and start with InstallFolder.
  EXPECT_EQ(ini.ReadString("Dictionary", "Active", ""), InstallFolder + "Data/training.tdd");
  EXPECT_EQ(ini.ReadString("background", "filename", ""), InstallFolder + "Data/Training/Verbs.lst");
}

TEST_F(Setup, ReadHomePathNeverMakesTheKey) {
  // The old text must be replaced by an empty string, so a caller cannot mistake a leftover for an
  // installed path.
  std::string home = "stale";
  ReadHomePath(home);
  EXPECT_EQ(home, "");
  // Checks the parent key as well, because creating the full key would have left that level
  // behind.
  EXPECT_FALSE(registry::KeyExists(THive::LocalMachine, "Software\\Kavrel Software"));
}

TEST_F(Setup, UnregisterDropsTheKeyAndItsOwnFile) {
  // The uninstaller's own file here is a stand-in, not this test program.
  const fs::path self = box.root() / "windows/Dostrel";
  testutil::WriteFile(self, "uninstaller");
  // Has to come before UnregisterUninstaller, which deletes the file at this path.
  SetOwnFilePath(self.string());
  ASSERT_TRUE(RegisterUninstaller("x"));
  const fs::path entry = box.root() / "Common Programs/Kavrel Software/Lexorin/Lexorin - Удаление системы.desktop";
  // RegisterUninstaller adds a menu entry besides the registry key, so unregistering has both to
  // remove.
  ASSERT_TRUE(fs::exists(entry));
  // A neighbour under the same parent key, to show that the removal takes only its own subkey.
  ASSERT_TRUE(registry::CreateKey(THive::LocalMachine, std::string(kUninstallParentKey) + "\\Other"));
  EXPECT_TRUE(UnregisterUninstaller());
  EXPECT_FALSE(registry::KeyExists(THive::LocalMachine, std::string(kUninstallParentKey) + "\\Lexorin"));
  EXPECT_TRUE(registry::KeyExists(THive::LocalMachine, std::string(kUninstallParentKey) + "\\Other"));
  EXPECT_FALSE(fs::exists(self));
  EXPECT_FALSE(fs::exists(entry));
  // Nothing is left for a restart that never carries it out.
  EXPECT_FALSE(fs::exists(box.root() / "windows/wininit.ini"));
  EXPECT_FALSE(UnregisterUninstaller());  // nothing left to delete
  SetPlatformFamily(pfWindows95);
  // The file is written again because the first run deleted it. The key is gone by now, so this
  // second round checks only the files and ignores the return value.
  testutil::WriteFile(self, "uninstaller");
  UnregisterUninstaller();
  EXPECT_FALSE(fs::exists(self));
  EXPECT_FALSE(fs::exists(box.root() / "windows/wininit.ini"));
  SetOwnFilePath("");
}

TEST_F(Setup, CopyFileRefusesToCopyAFileOntoItself) {
  const std::string src = box.str("src.bin");
  // 70000 bytes is more than one chunk of 65536, so a copy that went ahead would need a second
  // read after it had already written.
  const testutil::Bytes bytes = testutil::RandomBytes(70000, 7);
  testutil::WriteFile(src, bytes);
  fs::create_directory(box.root() / "sub");
  // A hard link has a different path but is the same file, so comparing names, even resolved ones,
  // would not notice it.
  fs::create_hard_link(src, box.root() / "hard.bin");
  fs::create_symlink(src, box.root() / "soft.bin");
  for (const std::string& target : {src, box.str("sub/../src.bin"), box.str("hard.bin"), box.str("soft.bin")}) {
    SCOPED_TRACE(target);
    TRecorder r;
    EXPECT_EQ(CopyFileWithProgress(&r, 77, src, target), -1);
    // Opening the target for writing would empty the source before it was read, so the check has
    // to come before the target is opened.
    EXPECT_EQ(testutil::ReadFile(src), bytes);
    EXPECT_TRUE(r.progress.empty());
  }
}

TEST_F(Setup, CopyTreeRefusesATargetInsideItsSource) {
  const std::string media = box.str("media") + "/";
  MakeMedia(media);
  fs::create_directories(media + "BIN/inner");
  // A second way into the source tree. The path does not start with the source's text, so links
  // must be resolved before the two are compared.
  fs::create_directory_symlink(media, box.root() / "alias");
  for (const std::string& target : {media, media + "BIN/", media + "BIN/inner/", box.str("alias/BIN/")}) {
    SCOPED_TRACE(target);
    std::string error;
    CopyFolderTree(media, target, nullptr, error, 42);
    EXPECT_EQ(error, "Невозможно создать целевую папку: " + target);
    // This file would appear if the copy into BIN/ had begun before the refusal. The next line
    // does the same for the inner folder.
    EXPECT_FALSE(fs::exists(media + "BIN/a.txt"));
    EXPECT_FALSE(fs::exists(media + "BIN/inner/BIN"));
  }
  // A sibling whose name merely starts like the source is not inside it.
  const std::string sibling = box.str("media2") + "/";
  fs::create_directory(sibling);
  std::string error;
  CopyFolderTree(media, sibling, nullptr, error, 42);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadText(sibling + "BIN/b.bin"), "bbbbb");
}

TEST_F(Setup, CopyTreeFailsWhenAListingBreaksOff) {
  const std::string media = box.str("media") + "/", target = box.str("target") + "/";
  MakeMedia(media);
  // The target is ready, so the listing is the only thing that can fail here.
  fs::create_directory(target);
  // The "BIN/Data" listing breaks off before its first entry.
  SetListingFault([&](const std::string& folder, size_t) { return folder != media + "BIN/Data/"; });
  std::string error;
  CopyFolderTree(media, target, nullptr, error, 42);
  // The hook refers to a local string and is global, so it is cleared right after the call.
  SetListingFault({});
  EXPECT_EQ(error, "Ошибка при копировании файла: " + media + "BIN/Data/");
  // a.txt comes after BIN in the order, so its absence shows that the broken listing ended the
  // whole copy and was not taken for an empty folder.
  EXPECT_FALSE(fs::exists(target + "a.txt"));
  // Broken off after the first entry of the top folder.
  SetListingFault([&](const std::string& folder, size_t index) { return folder != media || index < 1; });
  // Index 0 is let through and index 1 is not: BIN is processed, then the top listing breaks off.
  // The error names the top source folder, even though files were copied.
  CopyFolderTree(media, box.str("other") + "/", nullptr, error, 42);
  SetListingFault({});
  EXPECT_EQ(error, "Ошибка при копировании файла: " + media);
}
