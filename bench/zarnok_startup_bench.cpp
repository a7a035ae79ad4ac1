// Start-up of the trainer as a whole process, against a bare Qt window started
// the same way: from fork to the moment the window is mapped on an X display
// and its event loop answers a ping (so start-up has finished). Then opening
// a 100,000-word dictionary into the real main window's tree and grid.
//
// The process benchmarks use $DISPLAY, or start a private Xvfb when it is not
// set. They run on a copy of the program folder with the aphorisms switched
// off at start, so the window shown is the main window alone.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "dictfile.h"
#include "dictgen.h"
#include "inifile.h"
#include "mainform.h"
#include "messages.h"
#include "testutil.h"

// Last: Xlib's macros (Status, Bool, None) would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// ---- an X display for the child processes

struct TDisplay {
  std::string name;
  pid_t xvfb = -1;
  Display* dpy = nullptr;

  ~TDisplay() {
    if (dpy != nullptr) XCloseDisplay(dpy);
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }
};

TDisplay* SharedDisplay() {
  static std::unique_ptr<TDisplay> display = [] {
    auto d = std::make_unique<TDisplay>();
    const char* env = std::getenv("DISPLAY");
    if (env != nullptr && *env != '\0') {
      d->name = env;
    } else {
      d->name = ":" + std::to_string(70 + getpid() % 20);
      d->xvfb = fork();
      if (d->xvfb == 0) {
        execlp("Xvfb", "Xvfb", d->name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
    }
    for (int i = 0; i < 100 && d->dpy == nullptr; ++i) {
      d->dpy = XOpenDisplay(d->name.c_str());
      if (d->dpy == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return d;
  }();
  return display->dpy != nullptr ? display.get() : nullptr;
}

// ---- the program folder copy

std::string ProgramCopy() {
  static const std::string folder = []() -> std::string {
    const fs::path source = ZARNOK_PROGRAM_DIR;
    if (!fs::exists(source / "Zarnok")) return {};
    const fs::path copy = fs::temp_directory_path() / ("zarnok-startup-bench-" + std::to_string(getpid()));
    fs::remove_all(copy);
    fs::copy(source, copy, fs::copy_options::recursive);
    IniFile ini(copy / "Zarnok.ini");
    ini.WriteString("Dictionary", "Active", (copy / "Data/training.tdd").string());
    ini.WriteBool("StartUp", "DoYouKnowDlg", false);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("zarnok-startup-bench-" + std::to_string(getpid())), ec);
    });
    return copy.string() + "/";
  }();
  return folder;
}

std::string WindowName(Display* dpy, Window w) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(dpy, w, &name) && name != nullptr) result = name;
  if (name != nullptr) XFree(name);
  return result;
}

// Starts `exe` and answers the seconds until its window named `title` is
// mapped and has answered a ping; negative on failure. The process is ended
// with SIGTERM afterwards; `exitStatus` gets its wait status.
double TimeStart(TDisplay& display, const std::string& exe, const std::string& title, int& exitStatus) {
  Display* dpy = display.dpy;
  const Window root = DefaultRootWindow(dpy);
  // Maps arrive as substructure events; Qt answers a ping to the root as a structure event.
  XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
  XSync(dpy, True);
  const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  double seconds = -1;
  Window target = 0;
  const auto deadline = start + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    if (XPending(dpy) == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == MapNotify && target == 0 && WindowName(dpy, e.xmap.window) == title) {
      target = e.xmap.window;
      XEvent msg{};
      msg.xclient.type = ClientMessage;
      msg.xclient.window = target;
      msg.xclient.message_type = protocols;
      msg.xclient.format = 32;
      msg.xclient.data.l[0] = static_cast<long>(ping);
      msg.xclient.data.l[1] = CurrentTime;
      msg.xclient.data.l[2] = static_cast<long>(target);
      XSendEvent(dpy, target, False, NoEventMask, &msg);
      XFlush(dpy);
    } else if (e.type == ClientMessage && target != 0 && static_cast<Atom>(e.xclient.data.l[0]) == ping &&
               static_cast<Window>(e.xclient.data.l[2]) == target) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, &exitStatus, 0);
  return seconds;
}

void RunStart(benchmark::State& state, const std::string& exe, const std::string& title, bool needsCleanExit) {
  TDisplay* display = SharedDisplay();
  if (display == nullptr) return state.SkipWithError("no X display (set DISPLAY or install Xvfb)");
  if (!fs::exists(exe)) return state.SkipWithError(("missing " + exe).c_str());
  for (auto _ : state) {
    int status = 0;
    const double seconds = TimeStart(*display, exe, title, status);
    if (seconds < 0) return state.SkipWithError("the window never answered");
    if (needsCleanExit && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      return state.SkipWithError("SIGTERM did not end the program in order");
    state.SetIterationTime(seconds);
  }
}

void BM_StartBareWindow(benchmark::State& state) {
  RunStart(state, std::string(BENCH_BIN_DIR) + "/bare_window", "Bare window", false);
}
BENCHMARK(BM_StartBareWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartZarnok(benchmark::State& state) {
  const std::string folder = ProgramCopy();
  if (folder.empty()) return state.SkipWithError("no program folder: build the program_folder target");
  RunStart(state, folder + "Zarnok", "Lexorin 2005: Mnemora", true);
}
BENCHMARK(BM_StartZarnok)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- a large dictionary into the real window

QApplication* App() {
  static int argc = 1;
  static char name[] = "zarnok_startup_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

void BM_LoadLargeDictionary(benchmark::State& state) {
  App();
  messages::setResponder([](const messages::Request&) { return 1; });
  testutil::TempDir dir;
  const std::string path = (dir / "large.tdd").string();
  {
    TDictTopicsList d;
    benchdict::Generate(d, true);
    if (!SaveDictionaryFile(path, d)) return state.SkipWithError("cannot write the dictionary");
  }
  TMainFormRunners runners = DefaultMainFormRunners();
  runners.DoYouKnow = nullptr;
  TMainForm form(nullptr, runners);
  QCoreApplication::sendPostedEvents(&form, 0);
  for (auto _ : state) {
    if (!form.LoadDictionary(path)) return state.SkipWithError("cannot open the dictionary");
    benchmark::DoNotOptimize(form.NavigatorTreeView->topLevelItemCount());
  }
  state.counters["topics"] = form.NavigatorTreeView->topLevelItemCount();
  state.counters["grid_rows"] = form.ShownItems.Count();
  messages::setResponder(nullptr);
}
BENCHMARK(BM_LoadLargeDictionary)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
