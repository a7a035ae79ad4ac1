// The private fonts of a program's "FONTS/" folder, added for the program's
// run and removed again.
#pragma once

#include <filesystem>
#include <thread>

// Adds every "*.FON" and then every "*.TTF" file of `folder` (names matched
// case-insensitively; hidden files and folders are skipped). Every file is
// tried; answers false when any could not be added. A missing folder, or one
// without font files, answers true. Needs a QGuiApplication.
bool LoadFonts(const std::filesystem::path& folder);
// The same walk, removing what LoadFonts added from each file; answers false
// when a file has nothing of ours to remove or the removal failed.
bool UnloadFonts(const std::filesystem::path& folder);

// Loads fontconfig's configuration and font caches on a helper thread, so the
// first font the windows ask for does not wait for them. Made before the
// application connects to the display, waited for right after: fontconfig is
// then ready as if it had loaded on the GUI thread.
class TFontConfigWarmUp {
 public:
  TFontConfigWarmUp();
  ~TFontConfigWarmUp() { Wait(); }
  TFontConfigWarmUp(const TFontConfigWarmUp&) = delete;
  TFontConfigWarmUp& operator=(const TFontConfigWarmUp&) = delete;
  void Wait();

 private:
  std::thread thread_;
};
