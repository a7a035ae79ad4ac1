// Brivel ended by a signal (a logout, a plain kill) quits as its exit command
// does: the list's name is back in "Zarnok.ini" and no temporary folder stays.
// The real program runs in a child process from a program folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "inifile.h"
#include "testutil.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Waits for the child's end; -1 when it did not end in time (it is then killed).
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

class BrivelQuit : public ::testing::TestWithParam<int> {};

TEST_P(BrivelQuit, WritesTheListBackAndRemovesItsTemporaryFolder) {
  const int sig = GetParam();
  testutil::TempDir dir;
  const fs::path program = dir / "program";
  const fs::path tmp = dir / "tmp";
  fs::create_directories(program);
  fs::create_directories(tmp);
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  // A copy, not a link: the program folder is where the executable really lies.
  const fs::path built = fs::path(BRIVEL_EXE).parent_path();
  for (const char* f : {"Brivel", "libKestor.so", "libmessages.so", "libwaveplayer.so"})
    fs::copy_file(built / f, program / f);

  const fs::path list = program / "Verbs.lst";
  testutil::Image img;
  img.i32(1);
  for (const char* field : {"go", "g@U", "go", ""}) img.sstr(field, 255);
  testutil::WriteFile(list, img.bytes());
  IniFile ini(program / "Zarnok.ini");
  ASSERT_TRUE(ini.WriteString("background", "filename", list.string()));

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("TMPDIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      env.push_back(v);
  }
  env.push_back("TMPDIR=" + tmp.string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string exe = (program / "Brivel").string();
  char* argv[] = {exe.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  // Brivel installs its handlers once its window is up.
  ASSERT_TRUE(testutil::WaitUntilCatches(pid, sig, std::chrono::seconds(30)))
      << "Brivel never set up its signal handlers";
  EXPECT_FALSE(fs::is_empty(tmp));  // its private temporary folder

  // Another value in its place: only Brivel's write at exit brings the list back.
  ASSERT_TRUE(ini.WriteString("background", "filename", "changed"));
  ASSERT_EQ(::kill(pid, sig), 0);
  const int status = WaitForExit(pid, std::chrono::seconds(30));
  ASSERT_NE(status, -1) << "Brivel did not end";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_EQ(ini.ReadString("background", "filename", ""), list.string());
  EXPECT_TRUE(fs::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(Signals, BrivelQuit, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
