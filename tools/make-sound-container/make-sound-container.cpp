// make-sound-container: records the English side of every word of a
// dictionary with espeak-ng and packs the recordings into a sound container,
// each as "SOUND:" + key + ".wav" with the key the trainer plays.
//   make-sound-container DICT.tdd OUTPUT.dat
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cp1251.h"
#include "dictfile.h"
#include "dictnode.h"
#include "kestor.h"
#include "stream.h"
#include "texthelpers.h"

namespace fs = std::filesystem;

namespace {

// Runs espeak-ng without a shell, so a word can never become part of a command.
bool Speak(const std::string& utf8Text, const std::string& wavPath) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The "--" ends the options, so a word that begins with a dash is still read as text. The
    // closing null is how execvp finds the end of the list.
    const char* args[] = {"espeak-ng", "-v", "en-us", "-s", "150", "-w", wavPath.c_str(), "--", utf8Text.c_str(), nullptr};
    execvp(args[0], const_cast<char* const*>(args));
    // Reached only if espeak-ng could not be started. _exit leaves without flushing the output
    // buffers copied from the parent, and 127 tells the parent of the failure.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  // A child killed by a signal has no exit code and counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Store(int32_t h, const std::string& name, const std::vector<uint8_t>& bytes) {
  int32_t id = DFCreateFile(h, name.c_str());
  if (id < 0) return false;
  int32_t done = 0;
  bool ok = DFWriteFile(h, id, bytes.data(), static_cast<int32_t>(bytes.size()), &done) == 0 &&
            done == static_cast<int32_t>(bytes.size());
  // The close comes first in the expression so that it also runs after a failed or short write;
  // the other order would skip it and leave the entry open.
  return DFCloseFile(h, id) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-sound-container DICT.tdd OUTPUT.dat\n");
    return 2;
  }
  TDictTopicsList dict;
  if (!LoadDictionaryFile(argv[1], dict)) {
    std::fprintf(stderr, "make-sound-container: %s: not a readable dictionary\n", argv[1]);
    return 1;
  }
  // Every distinct key, in the container's own (upper-cased) name order.
  std::set<std::string> keys;
  for (int32_t t = 0; t < dict.Count(); ++t) {
    const TDictNode* topic = dict.Node(t);
    for (int32_t g = 0; g < topic->Groups()->Count(); ++g) {
      const TDictNode* group = topic->Groups()->Node(g);
      for (int32_t s = 0; s < group->SubGroups()->Count(); ++s) {
        const TLessonDataList* words = group->SubGroups()->Node(s)->Words();
        for (int32_t w = 0; w < words->Count(); ++w) {
          std::string key = StripArticle(StripParens(words->Word(w)->Translation.view()));
          // The set keeps one copy of a word that occurs in several subgroups; a translation with
          // nothing left after stripping is passed over.
          if (!key.empty()) keys.insert(key);
        }
      }
    }
  }

  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/make-sound-container-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const fs::path work = tmpl;

  // An output file that does not exist yet is no error here.
  fs::remove(argv[2]);
  TDFInitRec init{};
  DFInitLibrary(init);
  int32_t h = DFCreateDFFile(argv[2]);
  int failures = 0;
  // Evaluation stops at the first failure, so no volume is created on a bad handle.
  if (h <= 0 || DFCreateVolume(h, "SOUND") != 0 || DFCreateVolume(h, "PICTURE") != 0) {
    std::fprintf(stderr, "make-sound-container: cannot create %s (%d)\n", argv[2], h);
    failures = 1;
  } else {
    int n = 0;
    for (const std::string& key : keys) {
      // Files are numbered w0.wav, w1.wav and so on, because a key may hold characters that do not
      // suit a file name.
      const std::string wav = (work / ("w" + std::to_string(n++) + ".wav")).string();
      std::vector<uint8_t> bytes;
      // Speaking, reading and storing run in this order and stop at the first failure. The word is
      // then reported and counted, and the loop goes on with the next one.
      if (!Speak(cp1251::ToUtf8(key), wav) || !ReadWholeFile(wav, bytes) || bytes.empty() ||
          !Store(h, "SOUND:" + key + ".wav", bytes)) {
        std::fprintf(stderr, "make-sound-container: no recording for \"%s\"\n", cp1251::ToUtf8(key).c_str());
        ++failures;
      }
      fs::remove(wav);
    }
    if (DFCloseDFFile(h) != 0) ++failures;
  }
  DFFreeLibrary();
  std::error_code ec;
  // With an error code passed in, a failed cleanup neither throws nor changes the result.
  fs::remove_all(work, ec);
  if (failures == 0) std::printf("%zu sounds packed into %s\n", keys.size(), argv[2]);
  // One lost word is enough for exit code 1, although the other recordings have been stored.
  return failures == 0 ? 0 : 1;
}
