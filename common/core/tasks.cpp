/*
 * Saves and loads task lists as little-endian records and finds the task file belonging to a
 * dictionary path. Each fixed-size task image is followed directly by that task's index, so
 * images, indexes and the closing current-task number must be read in the order they were written.
 * TTaskList does the stream work, while the file functions pick the path and open or replace the
 * file. Failures inside the stream work travel as EStreamError and leave the list methods as
 * false.
 */
#include "tasks.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "atomicsave.h"
#include "cp1251.h"
#include "stringtable.h"

namespace {

constexpr int kNameCapacity = 255;
constexpr int kWriteErrorText = 65311;  // "Ошибка записи данных в поток."

// Two text fields of 1 + 255 bytes, two 4-byte fields and four single bytes make the 524 of
// kTaskDataSize; ReadTaskImage must keep the same order and widths.
void WriteTaskImage(TStream& s, const TTaskData& t) {
  WriteShortString(s, t.Name, kNameCapacity);
  WriteShortString(s, t.Description, kNameCapacity);
  WriteZeros(s, 4);  // the contents pointer's place
  WriteInt32(s, t.TimeLimit);
  WriteUInt8(s, t.Flags);
  WriteUInt8(s, t.TrainingTips);
  WriteUInt8(s, t.TrainLevel);
  WriteUInt8(s, t.Spare);
}

void ReadTaskImage(TStream& s, TTaskData& t) {
  t.Name = ReadShortString(s, kNameCapacity);
  t.Description = ReadShortString(s, kNameCapacity);
  SkipBytes(s, 4);
  t.TimeLimit = ReadInt32(s);
  t.Flags = ReadUInt8(s);
  t.TrainingTips = ReadUInt8(s);
  t.TrainLevel = ReadUInt8(s);
  t.Spare = ReadUInt8(s);
}

// A file name the way a case-blind file system compares it: by the cp1251
// ANSI rules when both names are cp1251 text, otherwise only exactly.
bool SameFileName(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::string ca = cp1251::FromUtf8(a), cb = cp1251::FromUtf8(b);
  // A name that cp1251 cannot hold does not survive the way there and back; without this check two
  // different names could look alike once converted.
  if (cp1251::ToUtf8(ca) != a || cp1251::ToUtf8(cb) != b) return false;
  return AnsiSameText(ca, cb);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == b) return true;
  std::error_code ec;
  // Finds one file behind two spellings or links; an error, such as a missing file, counts as not
  // the same.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

// ---- TTaskData

TDataIndex* TTaskData::SetOwnContents(std::unique_ptr<TDataIndex> index) {
  // The index owned before is freed here, so Contents must be set again right after; a borrowed
  // index is only let go.
  owned_ = std::move(index);
  Contents = owned_.get();
  return Contents;
}

// ---- TTaskList

TTaskList::~TTaskList() { Clear(); }

bool TTaskList::SaveToStream(TStream& stream) const {
  try {
    WriteInt32(stream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
      const TTaskData* task = Get(i);
      WriteTaskImage(stream, *task);
      // A task without contents still writes an empty index, because the reader expects one behind
      // each image.
      bool ok = task->Contents != nullptr ? task->Contents->SaveToStream(stream) : TDataIndex().SaveToStream(stream);
      if (!ok) throw EStreamError(LoadStr(kWriteErrorText));
    }
    WriteInt32(stream, CurrentTask);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TTaskList::LoadFromStream(TStream& stream) {
  try {
    // The count sizes nothing: a task is allocated only after its bytes began to arrive.
    int32_t count = ReadInt32(stream);
    for (int32_t i = 0; i < count; ++i) {
      auto task = std::make_unique<TTaskData>();
      ReadTaskImage(stream, *task);
      if (!task->NewContents()->LoadFromStream(stream)) throw EStreamError("Stream read error");
      if (!TBaseArray::Add(task.get())) return false;
      // Until this release the pointer frees the task on each early exit; afterwards the list owns
      // it.
      task.release();
    }
    // Taken as stored, counted from the first task of the stream, so it fits only a list that was
    // empty before loading.
    CurrentTask = ReadInt32(stream);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool TTaskList::CurrentTaskContains(std::string_view topic, std::string_view group, std::string_view subGroup,
                                    int32_t tag) const {
  const TTaskData* task = Current();
  if (task == nullptr) return true;
  return task->Contents != nullptr && task->Contents->Find(topic, group, subGroup, tag) >= 0;
}

// ---- The task file

std::filesystem::path TaskListFile(const std::filesystem::path& dictionary) {
  std::filesystem::path p = dictionary;
  p.replace_extension(".les");
  return p;
}

std::filesystem::path FindTaskListFile(const std::filesystem::path& dictionary) {
  std::filesystem::path exact = TaskListFile(dictionary);
  std::error_code ec;
  // The exact name wins; if it is the dictionary itself, the answer is empty and other spellings
  // are not tried.
  if (std::filesystem::is_regular_file(exact, ec)) return SameFile(exact, dictionary) ? std::filesystem::path() : exact;

  std::filesystem::path folder = exact.parent_path();
  std::string wanted = exact.filename().string();
  std::vector<std::string> matches;
  // A bare name such as "base.tdd" has no parent path, so the current folder is listed.
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (SameFileName(name, wanted)) matches.push_back(name);
  }
  // The order the folder gives is arbitrary; take the smallest name so the choice is stable.
  std::sort(matches.begin(), matches.end());
  for (const std::string& name : matches) {
    std::filesystem::path candidate = folder / name;
    if (std::filesystem::is_regular_file(candidate, ec) && !SameFile(candidate, dictionary)) return candidate;
  }
  return {};
}

bool LoadTaskListFile(const std::filesystem::path& dictionary, TTaskList& list) {
  std::filesystem::path file = FindTaskListFile(dictionary);
  if (file.empty()) return false;
  try {
    TFileStream stream(file, TFileStream::fmOpenRead);
    return list.LoadFromStream(stream);
  } catch (const EStreamError&) {
    return false;
  }
}

TTaskFileSave SaveTaskListFile(const std::filesystem::path& dictionary, const TTaskList& list) {
  std::filesystem::path file = TaskListFile(dictionary);
  // A dictionary that itself ends in ".les" maps to its own path, and saving would replace it with
  // the task list.
  if (SameFile(file, dictionary)) return TTaskFileSave::SameAsDictionary;
  bool created = false;
  bool ok = SaveFileAtomically(file, [&](TStream& s) {
    // The flag shows that a stream was there to write to, which tells a failed write from a file
    // that could not be created.
    created = true;
    return list.SaveToStream(s);
  });
  if (ok) return TTaskFileSave::Saved;
  return created ? TTaskFileSave::WriteFailed : TTaskFileSave::NotCreated;
}
