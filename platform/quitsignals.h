// An orderly quit on SIGTERM, SIGHUP and SIGINT: a logout or a plain `kill`
// ends a program the way its own exit command does, inside the event loop.
#pragma once

#include <functional>

// Installs the handlers once per process; `quit` runs on the main thread from
// the event loop (never inside the signal handler). A later call replaces
// `quit`. Answers false when the self-pipe could not be made.
bool QuitOnSignals(std::function<void()> quit);
