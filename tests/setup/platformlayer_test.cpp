// The emulated system: registry, folders, drives, family, shortcuts and the
// deletion at the next restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "inifile.h"
#include "registry.h"
#include "shutdownprivilege.h"
#include "sandbox.h"
#include "shelllinks.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

namespace {

// On disk this hive is the folder registry/HKEY_LOCAL_MACHINE under the platform root, so the
// tests can check keys both through the registry calls and as plain files.
const THive HKLM = THive::LocalMachine;

}  // namespace

// Pins the exact bytes on disk: CRLF line ends, UTF-8 text and one [Values] section. The key is
// created first because WriteString does not make missing keys. The leading backslash in the key
// path adds no level of its own.
TEST(Registry, ValuesLiveInOneIniFilePerKeyFolder) {
  TPlatformSandbox box;
  ASSERT_TRUE(registry::CreateKey(HKLM, "\\Software\\Kavrel Software\\Lexorin"));
  ASSERT_TRUE(registry::WriteString(HKLM, "\\Software\\Kavrel Software\\Lexorin", "HomePath", "/opt/Лексорин/"));
  const fs::path file = box.root() / "registry/HKEY_LOCAL_MACHINE/Software/Kavrel Software/Lexorin/.values.ini";
  EXPECT_EQ(ReadText(file), "[Values]\r\nHomePath=/opt/Лексорин/\r\n");

  std::string data;
  // Key and value names compare without regard to case; "\" runs do not matter.
  EXPECT_TRUE(registry::ReadString(HKLM, "software\\\\KAVREL SOFTWARE\\lexorin\\", "homepath", data));
  EXPECT_EQ(data, "/opt/Лексорин/");
}

// Builds the key with plain file calls, so the reader is tested apart from the writer. Bare LF
// line ends must be accepted as well as the CRLF that WriteString produces.
TEST(Registry, ReadsAHandWrittenHive) {
  TPlatformSandbox box;
  const fs::path key = box.root() / "registry/HKEY_LOCAL_MACHINE/System/Nls";
  fs::create_directories(key);
  testutil::WriteFile(key / ".values.ini", "[Values]\nACP=1252\n@=default\n");
  std::string data;
  EXPECT_TRUE(registry::ReadString(HKLM, "System\\Nls", "ACP", data));
  EXPECT_EQ(data, "1252");
  // An empty value name reads the key's default value, which the file stores under "@".
  EXPECT_TRUE(registry::ReadString(HKLM, "System\\Nls", "", data));
  EXPECT_EQ(data, "default");
  // A failed read also clears the output, so "default" from the read before must not linger in
  // data.
  EXPECT_FALSE(registry::ReadString(HKLM, "System\\Nls", "OEMCP", data));
  EXPECT_EQ(data, "");
  // System was only made on the way to Nls and holds no .values.ini; the folder alone makes it a
  // key.
  EXPECT_TRUE(registry::KeyExists(HKLM, "System"));
}

TEST(Registry, MissingKeysAreNeitherReadNorMade) {
  TPlatformSandbox box;
  // Starts non-empty so that the check below proves the failed read cleared it.
  std::string data = "old";
  EXPECT_FALSE(registry::ReadString(HKLM, "Software\\Nothing", "HomePath", data));
  EXPECT_EQ(data, "");
  // Writing must fail rather than create the key; the last check looks at the disk to make sure no
  // folder was left behind.
  EXPECT_FALSE(registry::WriteString(HKLM, "Software\\Nothing", "HomePath", "x"));
  EXPECT_FALSE(registry::KeyExists(HKLM, "Software\\Nothing"));
  EXPECT_FALSE(fs::exists(box.root() / "registry/HKEY_LOCAL_MACHINE/Software/Nothing"));
}

TEST(Registry, RefusesNamesThatLeaveTheHiveOrBreakTheFile) {
  TPlatformSandbox box;
  // Each key would go wrong as a folder path: ".." climbs out of the hive, "/" is a separator on
  // the host, "." names the same folder again, and ".values.ini" would collide with the file that
  // holds the parent's values.
  for (const char* key : {"..\\outside", "Software\\..\\..\\outside", "a/b", "Software\\.", "Software\\.values.ini"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(registry::CreateKey(HKLM, key));
  }
  EXPECT_FALSE(fs::exists(box.root() / "registry/outside"));
  EXPECT_FALSE(fs::exists(box.root() / "outside"));
  ASSERT_TRUE(registry::CreateKey(HKLM, "Software"));
  // A name holding "=" would be split at the wrong place when read back, and one that starts with
  // "[" would look like a section header.
  EXPECT_FALSE(registry::WriteString(HKLM, "Software", "a=b", "x"));
  EXPECT_FALSE(registry::WriteString(HKLM, "Software", "[Values]", "x"));
  // Written as it stands, the line break would end this value and start a second line,
  // HomePath=evil. The read below proves that no such value came into being.
  EXPECT_FALSE(registry::WriteString(HKLM, "Software", "a", "line\nHomePath=evil"));
  std::string data;
  EXPECT_FALSE(registry::ReadString(HKLM, "Software", "HomePath", data));
}

TEST(Registry, DeleteKeyRemovesTheSubTreeOnly) {
  TPlatformSandbox box;
  const char* parent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  // One call makes the whole chain of missing keys, here down to Deeper, so that DeleteKey has a
  // nested tree to remove.
  ASSERT_TRUE(registry::CreateKey(HKLM, std::string(parent) + "\\Lexorin\\Deeper"));
  ASSERT_TRUE(registry::WriteString(HKLM, std::string(parent) + "\\Lexorin", "DisplayName", "x"));
  ASSERT_TRUE(registry::CreateKey(HKLM, std::string(parent) + "\\Other"));
  EXPECT_TRUE(registry::DeleteKey(HKLM, parent, "lexorin"));
  EXPECT_FALSE(registry::KeyExists(HKLM, std::string(parent) + "\\Lexorin"));
  EXPECT_TRUE(registry::KeyExists(HKLM, std::string(parent) + "\\Other"));
  // The key is already gone, and a second delete reports failure. The empty name below must be
  // refused too, since joined to the parent it would name the parent itself and put Other at risk.
  EXPECT_FALSE(registry::DeleteKey(HKLM, parent, "Lexorin"));
  EXPECT_FALSE(registry::DeleteKey(HKLM, parent, ""));
  EXPECT_FALSE(registry::DeleteKey(HKLM, "No\\Such", "Lexorin"));
}

TEST(SystemFolders, LiveUnderThePlatformRoot) {
  TPlatformSandbox box;
  // The root, Windows and system folder paths end in "/", while special folder paths do not. Code
  // that appends a file name has to know which kind it holds.
  EXPECT_EQ(PlatformRoot(), box.str() + "/");
  EXPECT_EQ(WindowsFolderPath(), box.str("windows") + "/");
  EXPECT_EQ(SystemFolderPath(), box.str("windows/system") + "/");
  EXPECT_TRUE(fs::is_directory(box.root() / "windows/system"));
  EXPECT_EQ(ProfileFilePath(), box.str("windows/win.ini"));

  EXPECT_EQ(SpecialFolderPath(sfDesktop), box.str("Desktop"));
  EXPECT_FALSE(fs::exists(box.root() / "Desktop"));  // a desktop is not made
  EXPECT_EQ(SpecialFolderPath(sfPrograms), box.str("Programs"));
  EXPECT_EQ(SpecialFolderPath(sfCommonPrograms), box.str("Common Programs"));
  EXPECT_TRUE(fs::is_directory(box.root() / "Common Programs"));
  // Where there is no folder to name, the answer is an empty string and not the platform root.
  EXPECT_EQ(SpecialFolderPath(sfDrives), "");
  EXPECT_EQ(SpecialFolderPath(5), "");
}

TEST(SystemFolders, WindowsFolderThatCannotBeMadeAnswersEmpty) {
  TPlatformSandbox box;
  // A plain file with the folder's name keeps the directory from being created. The failure
  // carries on to what lies inside it: the system folder path is empty and win.ini cannot be
  // written.
  testutil::WriteFile(box.root() / "windows", "a file in the way");
  EXPECT_EQ(WindowsFolderPath(), "");
  EXPECT_EQ(SystemFolderPath(), "");
  EXPECT_FALSE(WriteProfileString("FontSubstitutes", "a", "b"));
}

TEST(SystemFolders, WinIniTakesTheFontSubstitutes) {
  TPlatformSandbox box;
  EXPECT_TRUE(WriteProfileString("FontSubstitutes", "Times New Roman Cyr,204", "Times New Roman,204"));
  EXPECT_TRUE(WriteProfileString("FontSubstitutes", "Times New Roman Cyr,0", "Times New Roman,204"));
  // The second write joins the existing section after the first line, without a second header. The
  // comma in the names is kept as plain text.
  EXPECT_EQ(ReadText(box.root() / "windows/win.ini"),
            "[FontSubstitutes]\r\nTimes New Roman Cyr,204=Times New Roman,204\r\n"
            "Times New Roman Cyr,0=Times New Roman,204\r\n");
}

TEST(Drives, TheNearestExistingFolderIsAskedAbout) {
  TPlatformSandbox box;
  fs::path asked;
  // The probe stands in for the real disk and records which folder it was given. The sandbox
  // removes it again in its destructor.
  SetDriveProbe([&](const fs::path& folder, TDriveInfo& info) {
    asked = folder;
    info = {dtRemote, 123456};
    return true;
  });
  EXPECT_EQ(DriveType(box.root() / "missing/deeper"), dtRemote);
  // Neither "deeper" nor "missing" exists, so the search climbs two levels and asks about the
  // sandbox root. An install folder can thus be judged before it is made.
  EXPECT_EQ(asked, box.root());
  EXPECT_EQ(DiskFreeBytes(box.root() / "missing"), 123456);
  // The probe would answer for whatever it is given, so these results show that a relative path is
  // refused regardless of the drive.
  EXPECT_EQ(DriveType("relative/path"), dtNoRootDir);
  EXPECT_EQ(DiskFreeBytes("relative"), -1);
}

TEST(Drives, TheRealDiskAnswersAKnownKind) {
  TPlatformSandbox box;
  const int type = DriveType(box.root());
  // The kind depends on where the temporary folder lies, so only the range is checked; this relies
  // on the constants being numbered in order from dtRemovable to dtRamDisk.
  EXPECT_GE(type, dtRemovable);
  EXPECT_LE(type, dtRamDisk);
  EXPECT_GE(DiskFreeBytes(box.root()), 0);
}

TEST(Family, IsNTUnlessATestSaysOtherwise) {
  TPlatformSandbox box;
  EXPECT_EQ(PlatformFamily(), pfNT);
  SetPlatformFamily(pfWindows95);
  EXPECT_EQ(PlatformFamily(), pfWindows95);
  // Zero drops the override and brings back the default, which is also how the sandbox cleans up.
  SetPlatformFamily(0);
  EXPECT_EQ(PlatformFamily(), pfNT);
}

TEST(CodePage, ComesFromTheRegistryWith1251AsDefault) {
  TPlatformSandbox box;
  EXPECT_EQ(SystemAnsiCodePage(), 1251);
  const char* key = "System\\CurrentControlSet\\Control\\Nls\\CodePage";
  ASSERT_TRUE(registry::CreateKey(THive::LocalMachine, key));
  // The text counts only if all of it is a positive number: "12x" is not read as 12, and "-5"
  // falls back to 1251 just as "abc" does.
  for (auto [text, page] : {std::pair{"1252", 1252}, {"866", 866}, {"abc", 1251}, {"12x", 1251}, {"-5", 1251}}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(registry::WriteString(THive::LocalMachine, key, "ACP", text));
    EXPECT_EQ(SystemAnsiCodePage(), page);
  }
}

TEST(ShellLinks, LnkNamesBecomeDesktopEntries) {
  // The extension is matched without regard to case, and names with another extension or none pass
  // through unchanged.
  EXPECT_EQ(ShellLinkFile("/d/Lexorin - Тренинг.lnk"), fs::path("/d/Lexorin - Тренинг.desktop"));
  EXPECT_EQ(ShellLinkFile("/d/a.LNK"), fs::path("/d/a.desktop"));
  EXPECT_EQ(ShellLinkFile("/d/a.desktop"), fs::path("/d/a.desktop"));
  EXPECT_EQ(ShellLinkFile("/d/a"), fs::path("/d/a"));
}

TEST(ShellLinks, ExecWordsAreQuotedAndEscaped) {
  // Two layers of escaping apply. Exec quoting puts a backslash before a quote, dollar, backtick
  // or backslash, then the entry's own string rules double each backslash. So a\b becomes a\\b and
  // finally a\\\\b. A percent sign is doubled because it starts a field code, and a line break
  // becomes a space so that the entry stays on one line.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Lexorin/Zarnok", R"("/opt/Lexorin/Zarnok")"},
      {"a b", R"("a b")"},
      {R"(say "hi")", R"("say \\"hi\\"")"},
      {"$HOME`x`", R"("\\$HOME\\`x\\`")"},
      {"100%", R"("100%%")"},
      {R"(a\b)", R"("a\\\\b")"},
      {"two\nlines", R"("two lines")"},
  };
  for (auto [word, exec] : cases) {
    SCOPED_TRACE(word);
    EXPECT_EQ(DesktopExecWord(word), exec);
  }
}

TEST(ShellLinks, CreateWritesAnExecutableEntryAndDeleteRemovesIt) {
  TPlatformSandbox box;
  const fs::path link = box.root() / "Lexorin - Тренинг лексического запаса.lnk";
  // The argument string is split at runs of spaces, so " -a  b " gives the two words "-a" and "b",
  // each quoted by itself, while the program path keeps its space as one word.
  ASSERT_TRUE(CreateShellLink(link, "/opt/Lex orin/Zarnok", " -a  b "));
  const fs::path file = box.root() / "Lexorin - Тренинг лексического запаса.desktop";
  EXPECT_EQ(ReadText(file),
            "[Desktop Entry]\nType=Application\nName=Lexorin - Тренинг лексического запаса\n"
            "Exec=\"/opt/Lex orin/Zarnok\" \"-a\" \"b\"\n");
  EXPECT_TRUE((fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_FALSE(fs::exists(link));

  EXPECT_TRUE(DeleteShellLink(link));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(DeleteShellLink(link));  // already gone: no error
  // A missing parent folder is not created, and an empty program is refused.
  EXPECT_FALSE(CreateShellLink(box.root() / "no/such/folder/a.lnk", "/x", ""));
  EXPECT_FALSE(CreateShellLink(box.root() / "a.lnk", "", ""));

  // The menu's icon and categories, when given.
  ASSERT_TRUE(CreateShellLink(link, "/opt/Lexorin/Zarnok", "", "/opt/Lex orin/Zarnok.svg", "Education;Languages;"));
  // The second create replaces the entry. Icon takes the path unquoted in spite of its space,
  // because only Exec is split into words; empty arguments add nothing after the program.
  EXPECT_EQ(ReadText(file),
            "[Desktop Entry]\nType=Application\nName=Lexorin - Тренинг лексического запаса\n"
            "Exec=\"/opt/Lexorin/Zarnok\"\nIcon=/opt/Lex orin/Zarnok.svg\nCategories=Education;Languages;\n");
}

TEST(ShutdownPrivilege, NeedsNothingTaken) { EXPECT_TRUE(TakeShutdownPrivilege()); }
