/*
 * Reads a dictionary from tab-indented text into a tree of topics, groups, subgroups and words,
 * and writes such a tree back as text. On import a buffered reader hands raw lines to ParseLine,
 * which classifies each one; ImportFromReader then hangs the result under the last node of the
 * level above, so the order of the lines alone decides the parentage. On export the tree is walked
 * depth first and goes out topic by topic inside an atomic save.
 */
#include "dicttext.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "atomicsave.h"
#include "cp1251.h"
#include "stream.h"
#include "stringtable.h"

// ---- TDictTextReader

TDictTextReader::~TDictTextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TDictTextReader::Open(const std::filesystem::path& fileName) {
  // Reopening drops the old descriptor and leftover bytes, so one reader can serve several files.
  // A failed open sets ended_ but not failed_: Failed() does not tell of it, only the return value
  // does.
  if (fd_ >= 0) ::close(fd_);
  buf_.clear();
  pos_ = 0;
  failed_ = false;
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  ended_ = fd_ < 0;
  return fd_ >= 0;
}

// Drops the consumed bytes before reading, which shifts the buffer and sets pos_ to 0. Callers
// must therefore keep positions relative to pos_ across a call. A reader made from memory starts
// with ended_ set and never reaches read().
bool TDictTextReader::Fill() {
  if (ended_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      buf_.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n < 0) failed_ = true;
    ended_ = true;
    return false;
  }
}

bool TDictTextReader::Eof() {
  while (pos_ >= buf_.size())
    if (!Fill()) return true;
  return false;
}

bool TDictTextReader::ReadLine(std::string& line) {
  if (Eof()) return false;
  size_t scanned = 0;  // bytes after pos_ known to hold no line end
  size_t end;
  for (;;) {
    end = std::string::npos;
    // Resumes behind the bytes already searched, so a line spanning several chunks is not scanned
    // again from its start. With pos_ 10 and 14 bytes buffered, scanned becomes 4; after Fill the
    // line starts at 0 and the search goes on at 4.
    for (size_t i = pos_ + scanned; i < buf_.size(); ++i) {
      if (buf_[i] == '\n' || buf_[i] == '\r') {
        end = i;
        break;
      }
    }
    if (end != std::string::npos) break;
    scanned = buf_.size() - pos_;
    if (!Fill()) break;  // moves the unread bytes to the front
  }
  // After a read error the piece collected so far is dropped, as it may be half a line.
  if (failed_) return false;
  if (end == std::string::npos) {
    line.assign(buf_, pos_, std::string::npos);
    pos_ = buf_.size();
    return true;
  }
  line.assign(buf_, pos_, end - pos_);
  pos_ = end + 1;
  if (buf_[end] == '\r') {
    // A CR may be the last byte buffered. Without this read its LF would turn up later as an extra
    // empty line. The text was copied into line beforehand because Fill shifts the buffer.
    if (pos_ >= buf_.size()) Fill();
    if (pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
  }
  return true;
}

// ---- Line helpers

void NormalizeSpaces(std::string& line) {
  size_t b = 0, e = line.size();
  while (e > b && line[e - 1] == ' ') --e;
  while (b < e && line[b] == ' ') ++b;
  // Compacts in place; out never overtakes i. TABs are not touched, so the level of a line
  // survives, and blanks before the first TAB vanish: " TAB Fruit" still counts as a group.
  size_t out = 0;
  for (size_t i = b; i < e; ++i) {
    if (line[i] == ' ' && out > 0 && line[out - 1] == ' ') continue;
    line[out++] = line[i];
  }
  line.resize(out);
}

std::string UnquoteTranscription(std::string_view text) {
  std::string s = Trim(text);
  // The ends are stripped before runs are merged, so "a""b" first becomes a""b and then a"b. A
  // lone quote leaves nothing for the second test, hence its own check for empty.
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == '"' && !out.empty() && out.back() == '"')) out += c;
  return out;
}

namespace {

const std::string_view kNativeMarker = "@NATIVLANGUAGE";
const std::string_view kForeignMarker = "@FORIGINLANGUAGE";

bool HoldsText(std::string_view line) {
  // The cast matters where char is signed: cp1251 letters above 127 would otherwise be negative
  // and count as blank.
  for (char c : line)
    if (static_cast<uint8_t>(c) > 32) return true;
  return false;
}

// The next field of a word line: the text before the next TAB, removed with it.
std::string_view TakeField(std::string_view& rest) {
  size_t tab = rest.find('\t');
  std::string_view field = rest.substr(0, tab);
  // Without a TAB the whole rest is the field and the remainder becomes empty, so further calls
  // give empty fields and short word lines need no special case.
  rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
  return field;
}

// A name or field as one line of the export: line breaks and TABs become blanks.
void AppendTextField(std::string& out, std::string_view field) {
  // Only the bytes added by this call are cleaned; the separating TABs and line ends already in
  // out must stay.
  size_t start = out.size();
  out.append(field);
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] == '\r' || out[i] == '\n' || out[i] == '\t') out[i] = ' ';
}

}  // namespace

// ---- TDictTopicsList: import

bool TDictTopicsList::ParseLine(TDictTextReader& reader, std::string& name, int32_t& kind, TLessonData& word) {
  // All outputs are reset first, so nothing of the previous line can leak into this one. A false
  // answer may mean a line that counts for nothing as well as the end or a read error; the caller
  // tells them apart with Eof and Failed.
  name.clear();
  kind = lkTopic;
  word = TLessonData();
  std::string line;
  for (;;) {
    if (!reader.ReadLine(line)) return false;
    NormalizeSpaces(line);
    if (!line.starts_with("\\\\")) break;
  }
  if (!HoldsText(line)) return false;
  if (line.starts_with(kNativeMarker)) {
    name = CutTo(Trim(std::string_view(line).substr(kNativeMarker.size())), 255);
    kind = lkNativeLanguage;
    return true;
  }
  if (line.starts_with(kForeignMarker)) {
    name = CutTo(Trim(std::string_view(line).substr(kForeignMarker.size())), 255);
    kind = lkForeignLanguage;
    return true;
  }
  // The level is the number of leading TABs, with three or more making a word. The bounds check
  // lets lines shorter than three characters through.
  auto tabAt = [&](size_t i) { return line.size() > i && line[i] == '\t'; };
  if (!tabAt(0)) {
    if (tabAt(1)) return false;
    kind = lkTopic;
  } else if (!tabAt(1)) {
    kind = lkGroup;
  } else if (!tabAt(2)) {
    kind = lkSubGroup;
  } else {
    kind = lkWord;
  }
  if (kind != lkWord) {
    name = CutTo(Trim(line), 255);
    return true;
  }
  // Only the three level TABs go: a fourth one is an empty KeyWord.
  std::string_view rest = std::string_view(line).substr(3);
  // The order of these calls is the column order and must match ExportToText. "TAB TAB TAB dog TAB
  // Hund" gives KeyWord dog and Translation Hund, leaves Transcription and Sample empty and takes
  // the default Status.
  word.KeyWord = TakeField(rest);
  word.Translation = TakeField(rest);
  word.Transcription = UnquoteTranscription(TakeField(rest));
  word.Sample = TakeField(rest);
  word.Status = rest.empty() ? std::string_view("100000000000000000000000000000") : rest;
  word.Kind = dkWord;
  return true;
}

int32_t TDictTopicsList::ImportFromText(const std::filesystem::path& fileName) {
  TDictTextReader reader;
  if (!reader.Open(fileName)) return -1;
  return ImportFromReader(reader);
}

int32_t TDictTopicsList::ImportFromReader(TDictTextReader& reader) {
  // Set before reading, so a file without marker lines ends up with these names.
  NativeLanguage = LoadStr(65286);
  ForeignLanguage = LoadStr(65287);
  std::string name;
  int32_t kind = 0;
  TLessonData word;
  for (;;) {
    // A failed read is not the end of the file: stop rather than spin on it.
    if (reader.Failed()) return -1;
    // Eof may itself read and hit an error, so Failed is asked again before the end is reported as
    // success.
    if (reader.Eof()) return reader.Failed() ? -1 : 0;
    if (!ParseLine(reader, name, kind, word)) continue;
    // On an empty list the index is -1; a null answer is carried down the chain and ends as -2
    // below. That code means a line came before any parent of its level; nodes added earlier stay
    // in the list.
    TDictNode* topic = Node(Count() - 1);
    TDictGroupsList* groups = topic ? topic->Groups() : nullptr;
    TDictNode* group = groups ? groups->Node(groups->Count() - 1) : nullptr;
    switch (kind) {
      case lkNativeLanguage: NativeLanguage = name; break;
      case lkForeignLanguage: ForeignLanguage = name; break;
      case lkTopic: AddNode(name); break;
      case lkGroup:
        if (groups == nullptr) return -2;
        groups->AddNode(name);
        break;
      case lkSubGroup:
        if (group == nullptr || group->SubGroups() == nullptr) return -2;
        group->SubGroups()->AddNode(name);
        break;
      case lkWord: {
        TDictSubGroupsList* subgroups = group ? group->SubGroups() : nullptr;
        TDictNode* subgroup = subgroups ? subgroups->Node(subgroups->Count() - 1) : nullptr;
        if (subgroup == nullptr || subgroup->Words() == nullptr) return -2;
        subgroup->Words()->AddWord(word);
        break;
      }
      default: break;
    }
  }
}

// ---- TDictTopicsList: export

bool TDictTopicsList::ExportToText(const std::filesystem::path& fileName) const {
  return SaveFileAtomically(fileName, [this](TStream& s) {
    // One buffer is reused for each topic, which keeps memory to the text of a single topic.
    std::string out;
    auto line = [&](int tabs, std::string_view text) {
      out.append(static_cast<size_t>(tabs), '\t');
      AppendTextField(out, text);
      out += "\r\n";
    };
    for (const TDictNode* topic : *this) {
      out.clear();
      line(0, topic->Name);
      if (const TDictGroupsList* groups = topic->Groups()) {
        for (const TDictNode* group : *groups) {
          line(1, group->Name);
          const TDictSubGroupsList* subgroups = group->SubGroups();
          if (subgroups == nullptr) continue;
          for (const TDictNode* subgroup : *subgroups) {
            line(2, subgroup->Name);
            const TLessonDataList* words = subgroup->Words();
            if (words == nullptr) continue;
            for (const TLessonData* w : *words) {
              out.append(3, '\t');
              AppendTextField(out, w->KeyWord);
              out += '\t';
              AppendTextField(out, w->Translation);
              out += '\t';
              AppendTextField(out, w->Transcription);
              out += '\t';
              AppendTextField(out, w->Sample);
              out += '\t';
              // An empty Status leaves the line ending in a TAB, and ParseLine then puts its
              // default there.
              AppendTextField(out, w->Status);
              out += "\r\n";
            }
          }
        }
      }
      s.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    }
    return true;
  });
}
