// Settings files: the read rules, one-key writes that keep everything else,
// two writers over one file, damaged files and failed writes.
#include "inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

using testutil::TempDir;

// The bytes go over unchanged, so comparisons also see line ends, trailing blanks and NULs.
std::string Text(const std::filesystem::path& p) {
  testutil::Bytes b = testutil::ReadFile(p);
  return std::string(b.begin(), b.end());
}

// Records the failed writes IniFile reports.
struct ErrorLog {
  // One entry per reported failure, in order, so a test can check the path as well as the count.
  std::vector<std::filesystem::path> paths;
  ErrorLog() {
    IniFile::SetWriteErrorHandler([this](const std::filesystem::path& p) { paths.push_back(p); });
  }
  // The handler holds a pointer to this object and must go with it, or a later failed write would
  // call into a dead log. There is one handler for the whole program, so two logs must not be
  // alive at once: the end of either would silence the other.
  ~ErrorLog() { IniFile::SetWriteErrorHandler(nullptr); }
};

// Blanks around a value and inside a section header, CRLF ends and mixed case are all here on
// purpose of the tests below. Some compare whole files with this text, so a change here must be
// repeated in their expected texts.
const char kSample[] =
    "; written by setup\r\n"
    "[Dictionary]\r\n"
    "Active = /opt/Зарнок/Data/training.tdd  \r\n"
    "SelectTaskOnStartUp=1\r\n"
    "\r\n"
    "[ StartUp ]\r\n"
    "DoYouKnowDlg=0\r\n"
    "\r\n"
    "[background]\r\n"
    "filename=/opt/Зарнок/Data/Training/Verbs.lst\r\n";

}  // namespace

TEST(IniFile, ReadRules) {
  TempDir dir;
  testutil::WriteFile(dir / "Zarnok.ini", kSample);
  IniFile ini(dir / "Zarnok.ini");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Dictionary", "Active", "/opt/Зарнок/Data/training.tdd"},  // trimmed, raw UTF-8
      {"DICTIONARY", "active", "/opt/Зарнок/Data/training.tdd"},  // names are case-blind
      {"startup", "DOYOUKNOWDLG", "0"},                           // "[ StartUp ]" trimmed
      {"Background", "FileName", "/opt/Зарнок/Data/Training/Verbs.lst"},
      {"Dictionary", "DoYouKnowDlg", "default"},  // the key of another section
      {"Nothing", "Active", "default"},
      {"Dictionary", "Missing", "default"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
  // Each default is the opposite of the stored value, so a reader that merely returned the default
  // would fail.
  EXPECT_TRUE(ini.ReadBool("Dictionary", "SelectTaskOnStartUp", false));
  EXPECT_FALSE(ini.ReadBool("StartUp", "DoYouKnowDlg", true));
  EXPECT_TRUE(ini.ReadBool("StartUp", "Missing", true));

  // A missing file is not an error for reading: the caller's default comes back for every type.
  IniFile none(dir / "absent.ini");
  EXPECT_EQ(none.ReadString("Dictionary", "Active", "x"), "x");
  EXPECT_TRUE(none.ReadBool("StartUp", "DoYouKnowDlg", true));
  EXPECT_EQ(none.ReadInteger("a", "b", 7), 7);
}

TEST(IniFile, IntegersAndBooleans) {
  TempDir dir;
  struct Case {
    const char* value;
    int32_t expected;  // with the default 99
  };
  // Hex digits after $ or 0x may fill all 32 bits, so $FFFFFFFF is -1, while the decimal
  // 2147483648 is one too large and gives the default. The number must take up the whole value:
  // "12abc" and "1 2" are not cut to 12 and 1.
  const Case cases[] = {{"0", 0},        {"1", 1},          {"-15", -15},       {"+7", 7},
                        {"$1F", 31},     {"0x10", 16},      {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
                        {"2147483648", 99}, {"-2147483648", INT32_MIN}, {"abc", 99}, {"12abc", 99},
                        {"", 99},        {"-", 99},         {"$", 99},          {"1 2", 99}};
  std::string text = "[n]\n";
  // Keys are named after the position in the table, so k0, k2 and k10 below depend on its order;
  // new cases belong at the end.
  for (size_t i = 0; i < std::size(cases); ++i) text += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
  testutil::WriteFile(dir / "a.ini", text);
  IniFile ini(dir / "a.ini");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ini.ReadInteger("n", "k" + std::to_string(i), 99), cases[i].expected) << cases[i].value;
  // Booleans: any integer but 0 is true, a non-number the default.
  EXPECT_TRUE(ini.ReadBool("n", "k2", false));   // -15
  EXPECT_FALSE(ini.ReadBool("n", "k0", true));   // 0
  EXPECT_TRUE(ini.ReadBool("n", "k10", true));   // "abc"
  EXPECT_FALSE(ini.ReadBool("n", "k10", false));

  // A boolean is stored as the number 1 or 0, not as a word.
  ASSERT_TRUE(ini.WriteBool("n", "t", true));
  ASSERT_TRUE(ini.WriteBool("n", "f", false));
  ASSERT_TRUE(ini.WriteInteger("n", "i", -42));
  EXPECT_EQ(ini.ReadString("n", "t", ""), "1");
  EXPECT_EQ(ini.ReadString("n", "f", ""), "0");
  EXPECT_EQ(ini.ReadString("n", "i", ""), "-42");
}

TEST(IniFile, WriteChangesOneKeyAndKeepsTheRest) {
  TempDir dir;
  const auto path = dir / "Zarnok.ini";
  testutil::WriteFile(path, kSample);
  IniFile ini(path);
  // An existing key (matched case-blind) is replaced in place.
  ASSERT_TRUE(ini.WriteBool("startup", "doyouknowdlg", true));
  // A new key goes after the section's last line, before the blank line.
  ASSERT_TRUE(ini.WriteString("Dictionary", "Extra", "  raw value; no \"escapes\"  "));
  // A new section goes at the end.
  ASSERT_TRUE(ini.WriteString("New", "Key", "v"));
  // The replaced line takes the caller's spelling of the key, while the section header keeps its
  // own, blanks included. The lines not written to keep even their trailing blanks.
  EXPECT_EQ(Text(path),
            "; written by setup\r\n"
            "[Dictionary]\r\n"
            "Active = /opt/Зарнок/Data/training.tdd  \r\n"
            "SelectTaskOnStartUp=1\r\n"
            "Extra=  raw value; no \"escapes\"  \r\n"
            "\r\n"
            "[ StartUp ]\r\n"
            "doyouknowdlg=1\r\n"
            "\r\n"
            "[background]\r\n"
            "filename=/opt/Зарнок/Data/Training/Verbs.lst\r\n"
            "[New]\r\n"
            "Key=v\r\n");
  // The blanks went into the file as given; it is the read that trims them.
  EXPECT_EQ(ini.ReadString("Dictionary", "Extra", ""), "raw value; no \"escapes\"");
}

TEST(IniFile, NewFileAndBareLineFeeds) {
  TempDir dir;
  IniFile fresh(dir / "new.ini");
  ASSERT_TRUE(fresh.WriteString("background", "filename", "/x/Bk__Data.lst"));
  // With no earlier line end to follow, a new file gets CRLF.
  EXPECT_EQ(Text(dir / "new.ini"), "[background]\r\nfilename=/x/Bk__Data.lst\r\n");

  // A file with bare LF line ends (and no last one) keeps LF.
  testutil::WriteFile(dir / "lf.ini", "[a]\nx=1\n[b]\ny=2");
  IniFile lf(dir / "lf.ini");
  ASSERT_TRUE(lf.WriteString("a", "z", "3"));
  // The last line had no end; it gets the same LF as the others.
  EXPECT_EQ(Text(dir / "lf.ini"), "[a]\nx=1\nz=3\n[b]\ny=2\n");
}

TEST(IniFile, TwoWritersNeverUndoEachOther) {
  TempDir dir;
  const auto path = dir / "Zarnok.ini";
  testutil::WriteFile(path, "[Dictionary]\r\nActive=/d/training.tdd\r\n");
  IniFile trainer(path);
  IniFile background(path);  // created before the trainer's write
  ASSERT_TRUE(trainer.WriteBool("StartUp", "DoYouKnowDlg", false));
  // This object was created when the file had no StartUp section. The write must start from the
  // file as it is now, not from a copy taken at creation, or the trainer's new section would
  // vanish.
  ASSERT_TRUE(background.WriteString("background", "filename", "/d/Verbs.lst"));
  ASSERT_TRUE(trainer.WriteString("Dictionary", "Active", "/d/other.utd"));
  IniFile reader(path);
  EXPECT_EQ(reader.ReadString("Dictionary", "Active", ""), "/d/other.utd");
  EXPECT_FALSE(reader.ReadBool("StartUp", "DoYouKnowDlg", true));
  EXPECT_EQ(reader.ReadString("background", "filename", ""), "/d/Verbs.lst");
  // The reading object sees a write made after its creation.
  ASSERT_TRUE(background.WriteString("background", "filename", "/d/Nouns.lst"));
  EXPECT_EQ(trainer.ReadString("background", "filename", ""), "/d/Nouns.lst");
}

TEST(IniFile, DuplicatesTakeTheFirstAndWriteOnlyIt) {
  TempDir dir;
  const auto path = dir / "d.ini";
  testutil::WriteFile(path, "[s]\nk=first\nk=second\n[S]\nk=third\nj=4\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("s", "k", ""), "first");
  EXPECT_EQ(ini.ReadString("s", "j", "none"), "none");  // only the first section counts
  // The names match without regard to case, so this lands on the first k of the first section and
  // leaves the other two alone.
  ASSERT_TRUE(ini.WriteString("S", "K", "new"));
  EXPECT_EQ(Text(path), "[s]\nK=new\nk=second\n[S]\nk=third\nj=4\n");
}

TEST(IniFile, DamagedFileReadsWhatItCan) {
  TempDir dir;
  const auto path = dir / "bad.ini";
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal; without it the string would end at the first
  // NUL, inside the value of a.
  const std::string bytes =
      "\x01\xff garbage\n[broken\nx=in no section\n=no key\n[ok]\nnoequals\na=1\0b\n"
      "[ok2] trailing text\r\nb= 2 \r\nc=3\0\0\0"s;
  testutil::WriteFile(path, bytes);
  IniFile ini(path);
  // A NUL inside a value is data like any other byte; only those at the ends are trimmed.
  EXPECT_EQ(ini.ReadString("ok", "a", ""), "1\0b"s);
  EXPECT_EQ(ini.ReadString("ok", "noequals", "d"), "d");
  // Text after the closing bracket does not spoil the header.
  EXPECT_EQ(ini.ReadString("ok2", "b", ""), "2");
  EXPECT_EQ(ini.ReadString("ok2", "c", ""), "3");  // the NULs at the end trim away as controls
  // A header without its closing bracket opens no section, so x belongs to none.
  EXPECT_EQ(ini.ReadString("broken", "x", "d"), "d");
  // A write changes its one key and keeps every other line; the mixed line ends
  // become the file's first one (LF) and the last line gets its end.
  ASSERT_TRUE(ini.WriteString("ok", "a", "9"));
  EXPECT_EQ(Text(path),
            "\x01\xff garbage\n[broken\nx=in no section\n=no key\n[ok]\nnoequals\na=9\n"
            "[ok2] trailing text\nb= 2 \nc=3\0\0\0\n"s);
}

TEST(IniFile, LineBreaksCannotAddLines) {
  TempDir dir;
  IniFile ini(dir / "x.ini");
  ASSERT_TRUE(ini.WriteString("s", "k", "one\r\n[Dictionary]\r\nActive=/evil"));
  // The value is cut at its first line break. Written whole, it would have started a Dictionary
  // section with an Active key of its own.
  EXPECT_EQ(Text(dir / "x.ini"), "[s]\r\nk=one\r\n");
  EXPECT_EQ(ini.ReadString("Dictionary", "Active", "none"), "none");
}

TEST(IniFile, FailedWriteReportsThePathAndKeepsTheFile) {
  TempDir dir;
  ErrorLog log;
  // A file in the way of the folder: nothing can be saved there.
  testutil::WriteFile(dir / "file", "x");
  // A path that leads through a regular file fails for root too, so this test needs no change of
  // user.
  IniFile blocked(dir / "file" / "Zarnok.ini");
  EXPECT_FALSE(blocked.WriteBool("StartUp", "DoYouKnowDlg", false));
  ASSERT_EQ(log.paths.size(), 1u);
  EXPECT_EQ(log.paths[0], dir / "file" / "Zarnok.ini");

  // A settings "file" that exists but cannot be read is never replaced.
  std::filesystem::create_directory(dir / "folder.ini");
  // Reading fails here although the path exists. Taking that for an empty file would put a new one
  // in its place, so the write has to give up and report.
  IniFile folder(dir / "folder.ini");
  EXPECT_FALSE(folder.WriteString("s", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
  EXPECT_EQ(log.paths.size(), 2u);
}

TEST(IniFile, AnObjectThatIgnoresErrorsReportsNothing) {
  TempDir dir;
  ErrorLog log;
  testutil::WriteFile(dir / "file", "x");
  IniFile quiet(dir / "file" / "Zarnok.ini");
  // The setting belongs to one object: the write still answers false but is not reported, while
  // the second object on the same path reports as usual.
  quiet.SetReportErrors(false);
  EXPECT_FALSE(quiet.WriteString("background", "filename", "a.lst"));
  EXPECT_TRUE(log.paths.empty());
  IniFile loud(dir / "file" / "Zarnok.ini");
  EXPECT_FALSE(loud.WriteString("background", "filename", "a.lst"));
  EXPECT_EQ(log.paths.size(), 1u);
}

TEST(IniFile, ALinkStaysALinkToTheFileItNames) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  testutil::WriteFile(dir / "real" / "Zarnok.ini", kSample);
  // The target is relative to the folder of the link. The write has to reach the file behind it;
  // renaming a new file over the link would leave a regular file here and the real one unchanged.
  std::filesystem::create_symlink("real/Zarnok.ini", dir / "Zarnok.ini");
  IniFile ini(dir / "Zarnok.ini");
  ASSERT_TRUE(ini.WriteString("background", "filename", "/x/New.lst"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Zarnok.ini"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "Zarnok.ini"), "real/Zarnok.ini");
  const std::string text = Text(dir / "real" / "Zarnok.ini");
  EXPECT_NE(text.find("filename=/x/New.lst\r\n"), std::string::npos);
  EXPECT_NE(text.find("SelectTaskOnStartUp=1"), std::string::npos);
  EXPECT_EQ(ini.ReadString("background", "filename", ""), "/x/New.lst");
}

namespace {

// Runs `body` in a forked child as "nobody" when the tests run as root (root
// writes into any folder), and answers the text the child wrote back.
template <class F>
std::string AsUserWithoutRights(const std::filesystem::path& dir, F body) {
  // Without root rights the body can run right here, with no child process.
  if (::geteuid() != 0) return body();
  // The folder is handed over before the fork, since the child must create files in it once it has
  // given up root.
  if (::chown(dir.c_str(), 65534, 65534) != 0) return "no chown";
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  // The child leaves through _exit, so it never returns into the copy of the test runner it got
  // from the fork.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group goes first: after setuid the process no longer has the right to change it.
    std::string out = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? body() : std::string("no setuid");
    (void)!::write(fds[1], out.data(), out.size());
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has closed its own write end by now. While that stayed open, read would never see
  // the end of the pipe and the loop would hang.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // Waiting comes after reading, since a child with more text than the pipe holds would block
  // until somebody reads it.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace

TEST(IniFile, AReadOnlyFolderStillTakesAWritableFile) {
  TempDir dir;
  // The body answers in words because a failed EXPECT inside the forked child would not count in
  // the parent. Each step adds one word, and the comparison at the end shows which step went
  // wrong.
  const std::string result = AsUserWithoutRights(dir.path(), [&]() -> std::string {
    // Mode 0555 on this folder means no temporary file can be made beside the settings, so a write
    // has to go straight into the existing file.
    const std::filesystem::path ro = dir / "program";
    std::filesystem::create_directory(ro);
    testutil::WriteFile(ro / "Zarnok.ini", kSample);
    testutil::WriteFile(ro / "Locked.ini", kSample);
    ::chmod((ro / "Locked.ini").c_str(), 0444);
    ::chmod(ro.c_str(), 0555);
    std::string r;
    {
      ErrorLog log;
      IniFile ini(ro / "Zarnok.ini");
      r += ini.WriteString("background", "filename", "/x/New.lst") ? "written" : "refused";
      r += ini.ReadString("background", "filename", "") == "/x/New.lst" ? " read-back" : " lost";
      r += Text(ro / "Zarnok.ini").find("SelectTaskOnStartUp=1\r\n") != std::string::npos ? " kept" : " damaged";
      // A shorter text leaves no tail of the longer one behind.
      r += ini.WriteString("background", "filename", "") && Text(ro / "Zarnok.ini").size() < sizeof kSample - 1
               ? " shrunk"
               : " tail";
      // Falling back to the direct write is a success and must not reach the error handler.
      r += log.paths.empty() ? " silent" : " reported";
      // Neither file nor folder writable: refused, reported, byte-identical.
      IniFile locked(ro / "Locked.ini");
      r += locked.WriteBool("StartUp", "DoYouKnowDlg", true) ? "; written" : "; refused";
      r += Text(ro / "Locked.ini") == kSample ? " identical" : " changed";
      // One entry in all: the locked file's, as the writes before it were silent.
      r += log.paths.size() == 1 ? " reported" : " silent";
    }
    size_t entries = 0;
    // No path here is empty, so each entry adds one; the two expected are Zarnok.ini and
    // Locked.ini. The folder then gets its write permission back so that it can be emptied.
    for (const auto& e : std::filesystem::directory_iterator(ro)) entries += !e.path().empty();
    r += entries == 2 ? "; no temporaries" : "; temporaries left";
    ::chmod(ro.c_str(), 0755);
    return r;
  });
  EXPECT_EQ(result, "written read-back kept shrunk silent; refused identical reported; no temporaries");
}
