/*
 * Finds the wave file of a word and plays it, exports it or tells whether it exists; a loose file
 * in the "SOUND" folder wins over the container. Playback uses a temporary copy, whose path stays
 * in g_tempWave until the next playback or CleanupWordSounds deletes the file. Words without a
 * loose file need ContainerHandle to be open.
 */
#include "sounds.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "cp1251.h"
#include "dfstream.h"
#include "folders.h"

namespace fs = std::filesystem;

namespace {

// The current temporary copy; empty when there is none.
std::string g_tempWave;
// Called with true before a waited playback and with false after it; may be empty.
std::function<void(bool)> g_busyHook;

// A word names a loose file only when it cannot leave the "SOUND" folder.
bool IsPlainName(const std::string& word) {
  // A word such as "a/b" fails here, so LooseSoundFile answers an empty path and the search goes
  // on in the container.
  if (word.empty() || word == "." || word == "..") return false;
  return word.find('/') == std::string::npos && word.find('\\') == std::string::npos &&
         word.find('\0') == std::string::npos;
}

std::string ContainerSoundName(const std::string& word) { return "SOUND:" + word + ".wav"; }

bool ReadLoose(const std::string& path, std::vector<uint8_t>& out) { return ReadWholeFile(path, out); }

// The word's sound, loose file first. Answers false when none is found.
bool ReadSound(const std::string& word, std::vector<uint8_t>& out) {
  std::string loose = LooseSoundFile(word);
  // A loose file that exists but cannot be read gives false; the container is not tried instead.
  if (!loose.empty()) return ReadLoose(loose, out);
  std::string name = ContainerSoundName(word);
  if (name.size() > 255) return false;
  TMemoryStream m;
  if (!LoadDFFile(name, m)) return false;
  out = std::move(m.Bytes());
  return true;
}

void DeleteTempCopy() {
  if (g_tempWave.empty()) return;
  std::error_code ec;
  fs::remove(g_tempWave, ec);
}

bool WriteFileWhole(const std::string& path, const uint8_t* data, size_t n) {
  try {
    TFileStream f(path, TFileStream::fmCreate);
    f.WriteBuffer(data, static_cast<int64_t>(n));
    // A failure on closing counts as a failed write.
    return f.Close();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string LooseSoundFile(const std::string& word) {
  if (!IsPlainName(word)) return {};
  const std::string folder = ProgramFolder() + "SOUND/";
  const std::string wanted = word + ".wav";
  std::error_code ec;
  // The exact name comes first, so for "Cat" the file "Cat.wav" is preferred to "cat.WAV"; the
  // folder is searched only when it is missing.
  if (fs::exists(folder + wanted, ec)) return folder + wanted;
  // Learners' sound files come from a case-blind file system.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (AnsiSameText(name, wanted)) return it->path().string();
  }
  return {};
}

int PlayWordSound(TMediaPlayer& player, const std::string& word, bool wait) {
  // A sound still playing is not interrupted, as its temporary copy is in use.
  if (player.Mode() == TMediaPlayer::TMPModes::mpPlaying) return kSoundBusy;
  if (!g_tempWave.empty()) {
    player.Close();
    DeleteTempCopy();
  }
  const std::string& temp = TempFolder();
  if (temp.empty()) return kSoundFailed;
  // Set before the file is written, so a copy that breaks off halfway is deleted by the next call.
  // The paths that write no file clear it again.
  g_tempWave = temp + "$data.wav";

  std::string loose = LooseSoundFile(word);
  if (!loose.empty()) {
    std::error_code ec;
    fs::copy_file(loose, g_tempWave, fs::copy_options::overwrite_existing, ec);
    if (ec) return kSoundFailed;
  } else {
    std::string name = ContainerSoundName(word);
    if (name.size() > 255) {
      g_tempWave.clear();
      return kSoundMissing;
    }
    TDFFileStream src(ContainerHandle, name, TDFFileStream::fmOpen);
    if (src.Error() != 0) {
      g_tempWave.clear();
      return kSoundMissing;
    }
    try {
      int64_t size = src.GetFileSize();
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      if (size > 0) src.ReadBuffer(bytes.data(), size);
      if (!WriteFileWhole(g_tempWave, bytes.data(), bytes.size())) return kSoundFailed;
    } catch (const std::exception&) {
      return kSoundFailed;
    }
  }

  // The second call below follows even when Open() or Play() answers false, so the busy state ends
  // in that case too.
  if (wait && g_busyHook) g_busyHook(true);
  player.SetFileName(g_tempWave);
  player.SetWait(wait);
  bool ok = player.Open();
  if (ok) {
    player.SetWait(wait);
    ok = player.Play();
  }
  if (wait && g_busyHook) g_busyHook(false);
  return ok ? kSoundPlaying : kSoundFailed;
}

bool ExportWordSound(const std::string& word, const std::string& baseName, const std::string& folder) {
  try {
    std::vector<uint8_t> bytes;
    if (!ReadSound(word, bytes)) return false;
    // An empty sound counts as exported, though no file is written.
    if (bytes.empty()) return true;
    // A word is not a path: separators in the base name become "_".
    std::string base = baseName;
    for (char& c : base)
      if (c == '/' || c == '\\') c = '_';
    if (base == "." || base == "..") base = "_";
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string target = dir + base + ".wav";
    std::error_code ec;
    // Keeps existing files: with "cat.wav" and "_cat.wav" taken, the target becomes "__cat.wav".
    // Links are asked for separately, because exists() answers false for one whose target is gone.
    while (fs::exists(target, ec) || fs::is_symlink(target, ec)) {
      base = "_" + base;
      target = dir + base + ".wav";
    }
    return WriteFileWhole(target, bytes.data(), bytes.size());
  } catch (const std::exception&) {
    return false;
  }
}

bool WordSoundExists(const std::string& word) {
  try {
    std::vector<uint8_t> bytes;
    // Unlike the export, this counts an empty sound as none.
    return ReadSound(word, bytes) && !bytes.empty();
  } catch (const std::exception&) {
    return false;
  }
}

// The player should be closed before this call, as it may still hold the copy. Clearing the path
// leaves the next PlayWordSound nothing to delete.
void CleanupWordSounds() {
  DeleteTempCopy();
  g_tempWave.clear();
}

void SetSoundBusyHook(std::function<void(bool)> hook) { g_busyHook = std::move(hook); }
