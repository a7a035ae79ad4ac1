/*
 * Turns a signal into a byte in a pipe that a socket notifier drains, so the stored action runs
 * from the event loop, where ordinary code is allowed.
 */
#include "quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler only writes a byte, the notifier reads it.
int pipeFds[2] = {-1, -1};
std::function<void()>* quitAction = nullptr;

void OnSignal(int) {
  // write may change errno under the interrupted code.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool QuitOnSignals(std::function<void()> quit) {
  if (quitAction == nullptr) {
    // Both ends are non-blocking: the drain loop ends on the empty pipe, and the handler cannot
    // hang on a full one.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    quitAction = new std::function<void()>();
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
      char buffer[64];
      while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
      }
      if (quitAction != nullptr && *quitAction) (*quitAction)();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
  }
  *quitAction = std::move(quit);
  return true;
}
