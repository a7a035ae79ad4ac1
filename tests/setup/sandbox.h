// A scratch machine for the setup tests: a temporary folder that is the
// platform root (so no test touches the real home or menu folders), with the
// drive probe and the platform family restored afterwards; and a reader of
// what the setup wrote there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "systemfolders.h"
#include "testutil.h"

class TPlatformSandbox {
 public:
  TPlatformSandbox() {
    const char* old = std::getenv("ZARNOK_PLATFORM_ROOT");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("ZARNOK_PLATFORM_ROOT", dir_.path().c_str(), 1);
  }
  ~TPlatformSandbox() {
    SetDriveProbe({});
    SetPlatformFamily(0);
    if (hadOld_) ::setenv("ZARNOK_PLATFORM_ROOT", old_.c_str(), 1);
    else ::unsetenv("ZARNOK_PLATFORM_ROOT");
  }
  TPlatformSandbox(const TPlatformSandbox&) = delete;
  TPlatformSandbox& operator=(const TPlatformSandbox&) = delete;

  const std::filesystem::path& root() const { return dir_.path(); }
  std::string str(const std::string& rel = {}) const { return rel.empty() ? dir_.path().string() : (dir_.path() / rel).string(); }

 private:
  testutil::TempDir dir_;
  bool hadOld_ = false;
  std::string old_;
};

// A file's bytes as a string.
inline std::string ReadText(const std::filesystem::path& p) {
  const testutil::Bytes b = testutil::ReadFile(p);
  return std::string(b.begin(), b.end());
}
