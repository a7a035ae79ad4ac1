/*
 * Converts the dictionary tree to and from its binary stream and its words to and from
 * separator-based text. Each node list writes a count, then for each node a fixed image followed
 * by that node's own block, recursing until the subgroup level, where the block is a
 * length-prefixed words text. Loading walks the same shape, with the list's level deciding how a
 * child block is read. Exceptions and failed child blocks become false at each level. Files are
 * saved through the atomic save, so a failure anywhere in the tree keeps the old file.
 */
#include "dictfile.h"

#include <climits>
#include <cstring>

#include "atomicsave.h"
#include "stream.h"
#include "stringtable.h"

namespace {

constexpr char kFieldSep = '\t';
constexpr char kRecordSep = '\x01';
constexpr size_t kStatusLength = 30;

// Record trimming: every character of code 32 or below except TAB, so a word
// with an empty first or last field keeps its separators.
bool IsRecordBlank(char c) { return static_cast<uint8_t>(c) <= 32 && c != kFieldSep; }

// The record separator 0x01 is itself a blank here, so leading, trailing and doubled separators
// vanish and produce no empty records. Spaces at the outer ends of a record go too, while those
// beside an inner TAB stay.
std::string_view TrimRecord(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsRecordBlank(s[b])) ++b;
  while (e > b && IsRecordBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

void AppendField(std::string& out, std::string_view field) {
  size_t start = out.size();
  out.append(field);
  // A separator inside a field would shift every later field on loading, so it becomes a space.
  // The swap is one for one and leaves the length unchanged.
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] == kFieldSep || out[i] == kRecordSep) out[i] = ' ';
}

// Five fields joined by four TABs; the parser rejects a record with fewer TABs, so empty fields
// keep theirs.
void AppendRecord(std::string& out, const TLessonData& w) {
  AppendField(out, w.KeyWord);
  out += kFieldSep;
  AppendField(out, w.Translation);
  out += kFieldSep;
  AppendField(out, w.Transcription);
  out += kFieldSep;
  AppendField(out, w.Sample);
  out += kFieldSep;
  AppendField(out, w.Status);
}

// The child list a node of `level` carries, or nullptr.
TDictNodeList* NodeChildList(const TDictNode& node) {
  return dynamic_cast<TDictNodeList*>(node.Children.get());
}

void WriteNodeImage(TStream& s, uint8_t kind, std::string_view name) {
  uint8_t image[kDictNodeImageSize] = {};
  // The length must fit one byte: a 300-byte name is stored as length 255 and its first 255 bytes.
  // The image is zeroed beforehand, so no stack contents reach the file.
  size_t n = name.size() < 255 ? name.size() : 255;
  image[0] = kind;
  image[1] = static_cast<uint8_t>(n);
  std::memcpy(image + 2, name.data(), n);
  s.WriteBuffer(image, sizeof image);
}

}  // namespace

// ---- Records

std::string FormatLessonRecord(const TLessonData& word) {
  std::string out;
  AppendRecord(out, word);
  return out;
}

bool ParseLessonRecord(std::string_view record, TLessonData& word) {
  size_t tabs[4];
  size_t from = 0;
  // Finds the first four TABs only; a further TAB ends up inside the status. For "a", "b", "c",
  // "d", "1" joined by TABs, the positions are 1, 3, 5, 7, and the second field starts at 2 with
  // length 3 - 1 - 1 = 1.
  for (size_t& t : tabs) {
    t = record.find(kFieldSep, from);
    if (t == std::string_view::npos) return false;
    from = t + 1;
  }
  TLessonData w;
  w.KeyWord = record.substr(0, tabs[0]);
  w.Translation = record.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1);
  w.Transcription = record.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
  w.Sample = record.substr(tabs[2] + 1, tabs[3] - tabs[2] - 1);
  std::string_view status = record.substr(tabs[3] + 1);
  if (status.size() >= kStatusLength) {
    w.Status = status.substr(0, kStatusLength);
  } else {
    std::string padded(status);
    // Brings the status to exactly 30 characters: "1" becomes "1" followed by 29 zeros, and a
    // longer one was cut above.
    padded.resize(kStatusLength, '0');
    w.Status = padded;
  }
  w.Kind = dkWord;
  // The caller's word changes only here, so a rejected record leaves it alone. All fields are
  // replaced, which lets the loader reuse one variable after moving from it.
  word = std::move(w);
  return true;
}

// ---- TLessonDataList: words text and words block

std::string TLessonDataList::SaveToText() const {
  size_t estimate = 0;
  // The 5 covers four TABs and one record separator, so the text is built without regrowing.
  for (const TLessonData* w : *this)
    estimate += w->KeyWord.size() + w->Translation.size() + w->Transcription.size() + w->Sample.size() +
                w->Status.size() + 5;
  std::string text;
  text.reserve(estimate);
  for (int32_t i = 0; i < Count(); ++i) {
    if (i > 0) text += kRecordSep;
    AppendRecord(text, *Word(i));
  }
  return text;
}

void TLessonDataList::LoadFromText(std::string_view text) {
  Clear();
  // One pass over the text: each record is a view up to the next 0x01.
  text = TrimRecord(text);
  TLessonData word;
  for (;;) {
    size_t sep = text.find(kRecordSep);
    if (sep == std::string_view::npos) break;
    std::string_view record = TrimRecord(text.substr(0, sep));
    text = TrimRecord(text.substr(sep + 1));
    // A record that does not parse is skipped, and loading goes on with the next.
    if (ParseLessonRecord(record, word)) AddWord(std::move(word));
  }
  // The last record has no separator behind it, so the loop leaves it here.
  if (!text.empty() && ParseLessonRecord(text, word)) AddWord(std::move(word));
}

bool TLessonDataList::SaveToStream(TStream* stream) const {
  if (stream == nullptr) return false;
  try {
    std::string text = SaveToText();
    // The length prefix is a signed 32-bit number, so a longer text cannot be described and is
    // refused before anything is written.
    if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
    WriteInt32(*stream, static_cast<int32_t>(text.size()));
    stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TLessonDataList::LoadFromStream(TStream* stream) {
  if (stream == nullptr) return false;
  try {
    int32_t n = ReadInt32(*stream);
    // The length must be backed by bytes before it sizes the buffer.
    if (n < 0 || n > stream->Remaining()) return false;
    std::string text(static_cast<size_t>(n), '\0');
    stream->ReadBuffer(text.data(), n);
    // The list is cleared only inside this call, after all bytes have arrived; a short read
    // therefore leaves the old words in place. A length of 0 clears the list and succeeds.
    LoadFromText(text);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// ---- Node lists

bool TDictNodeList::SaveToStream(TStream* stream) const {
  if (stream == nullptr) return false;
  try {
    WriteInt32(*stream, Count());
    for (const TDictNode* node : *this) {
      WriteNodeImage(*stream, level_, node->Name);
      bool ok;
      if (level_ == dkSubGroup) {
        TLessonDataList* words = node->Words();
        // A missing word list still needs its zero length; without it the reader would take the
        // next node's image for the length.
        ok = words ? words->SaveToStream(stream) : (WriteInt32(*stream, 0), true);
      } else {
        TDictNodeList* children = NodeChildList(*node);
        // Here the zero is a child count, which the reader takes as an empty list.
        ok = children ? children->SaveToStream(stream) : (WriteInt32(*stream, 0), true);
      }
      // Leaves the loop through the handler below, so a failure deep in the tree passes up as
      // false, level by level.
      if (!ok) throw EStreamError(LoadStr(65311));
    }
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TDictNodeList::LoadFromStream(TStream* stream) {
  if (stream == nullptr) return false;
  try {
    int32_t count = ReadInt32(*stream);
    // Each pass consumes a whole node image or throws, so a huge count ends
    // at the first missing image.
    for (int32_t i = 0; i < count; ++i) {
      uint8_t image[kDictNodeImageSize];
      stream->ReadBuffer(image, sizeof image);
      std::string_view name(reinterpret_cast<const char*>(image + 2), image[1]);
      // The kind comes from the level, so a damaged byte cannot change what
      // the child list is read as.
      auto node = std::make_unique<TDictNode>(level_, name);
      // Stays false when the node has no child list of the expected type, which then counts as a
      // failed load.
      bool ok = false;
      if (level_ == dkSubGroup) {
        if (TLessonDataList* words = node->Words()) ok = words->LoadFromStream(stream);
      } else if (TDictNodeList* children = NodeChildList(*node)) {
        ok = children->LoadFromStream(stream);
      }
      if (!ok) throw EStreamError(LoadStr(65280));
      // A node joins the list only once its whole subtree is read. On failure its unique_ptr frees
      // the half-read node, while earlier siblings stay.
      Append(std::move(node));
    }
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// ---- Files

bool LoadDictionaryFile(const std::filesystem::path& fileName, TDictTopicsList& dict) {
  try {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    // Reads just the dictionary and does not look for the end of the file, so a trailer written
    // behind it does no harm.
    return dict.LoadFromStream(&file);
  } catch (const EStreamError&) {
    return false;
  }
}

bool SaveDictionaryFile(const std::filesystem::path& fileName, const TDictTopicsList& dict,
                        const std::function<bool(TStream&)>& trailer) {
  // The trailer follows the dictionary in the same stream, and an empty function means none. False
  // from either part makes the save drop the temporary file.
  return SaveFileAtomically(fileName, [&](TStream& s) {
    return dict.SaveToStream(&s) && (!trailer || trailer(s));
  });
}
