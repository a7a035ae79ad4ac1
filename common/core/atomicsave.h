// The one way every user file is saved: into a temporary file in the same
// folder, flushed, then renamed over the target. A failed save leaves the old
// file byte-identical and no temporary file behind.
#pragma once

#include <filesystem>
#include <functional>

#include "stream.h"

// Calls `writer` on a fresh stream; answers true only when the writer answered
// true, every write succeeded, the data reached the disk and the rename went through.
// An exception thrown by the writer counts as a failure and does not escape.
bool SaveFileAtomically(const std::filesystem::path& target, const std::function<bool(TStream&)>& writer);
