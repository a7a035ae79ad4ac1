// The Zarnok executable as a whole process: a logout's SIGHUP, a kill's SIGTERM
// and Ctrl+C's SIGINT end it the way its "Закрыть" does, with exit code 0.
// It runs from a copy of its program folder in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "childprocess.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

class ZarnokProcess : public ::testing::TestWithParam<int> {};

TEST_P(ZarnokProcess, EndsInOrderOnTheSignal) {
  const fs::path bin = TEST_BIN_DIR;
  ASSERT_TRUE(fs::exists(bin / "Zarnok"));
  testutil::TempDir dir;
  for (const char* file : {"Zarnok", "libKestor.so", "libmessages.so", "libwaveplayer.so"})
    fs::copy_file(bin / file, dir / file);
  // No aphorisms at start: the window alone is what runs.
  testutil::WriteFile(dir / "Zarnok.ini", std::string_view("[StartUp]\r\nDoYouKnowDlg=0\r\n"));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string exe = (dir / "Zarnok").string();
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the program has taken the signal over (it does so once its window exists).
  ASSERT_TRUE(testutil::WaitUntilCatches(child, GetParam(), std::chrono::seconds(40)));
  ASSERT_EQ(kill(child, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, ZarnokProcess, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
