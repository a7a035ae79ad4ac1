// Helpers for the tests that run a whole program in a child process and end it
// by a signal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testutil {

// Whether the process has a handler installed for `sig` (the SigCgt mask of /proc).
inline bool Catches(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (sig - 1)) & 1;
  }
  return false;
}

// Waits until the process has taken `sig` over (the programs do so once their
// window is up); false when it did not within `limit`.
inline bool WaitUntilCatches(pid_t pid, int sig, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!Catches(pid, sig) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return Catches(pid, sig);
}

}  // namespace testutil
