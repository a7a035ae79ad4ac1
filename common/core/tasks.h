// Tasks of a dictionary: named selections of subgroups with training settings,
// one of them current, kept in the task file beside the dictionary.
//
// TTaskData image (524 bytes), little-endian:
//   offset size  field
//        0  256  Name          length byte + up to 255 bytes (cp1251), zeros behind
//      256  256  Description   the same
//      512    4  Contents      zeros (the index stream follows the record); ignored on reading
//      516    4  TimeLimit     int32, minutes, 0 = no limit
//      520    1  Flags         training flag bits 1, 2, 4, 8, 16
//      521    1  TrainingTips  hint mode 0, 1 or 2
//      522    1  TrainLevel    0 initial, 1 improving
//      523    1  Spare         carried unchanged
//
// Task list stream (also the whole task file):
//   int32 task count N
//   N times: the 524-byte TTaskData image, then its index stream (see dataindex.h)
//   int32 CurrentTask (-1 = none)
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "basearray.h"
#include "dataindex.h"
#include "stream.h"

constexpr int kTaskDataSize = 524;

// One task. A default-constructed task is "zero-filled": no contents. Contents
// may point at an index the task does not own (a borrowed selection); the task
// frees only an index it was given with SetOwnContents / NewContents.
class TTaskData {
 public:
  TTaskData() = default;
  ~TTaskData() = default;
  TTaskData(const TTaskData&) = delete;
  TTaskData& operator=(const TTaskData&) = delete;

  std::string Name;         // cp1251, at most 255 bytes are written
  std::string Description;  // the same
  TDataIndex* Contents = nullptr;  // the task's subgroups; null = none
  int32_t TimeLimit = 0;    // minutes, 0 = no limit
  uint8_t Flags = 0;
  uint8_t TrainingTips = 0;
  uint8_t TrainLevel = 0;
  uint8_t Spare = 0;

  // Makes `index` the task's own contents (freed with the task), dropping an
  // index it owned before. Answers the new Contents (null when index is null).
  TDataIndex* SetOwnContents(std::unique_ptr<TDataIndex> index);
  // A fresh empty owned index as contents; answers it.
  TDataIndex* NewContents() { return SetOwnContents(std::make_unique<TDataIndex>()); }
  bool OwnsContents() const { return owned_ != nullptr && Contents == owned_.get(); }

 private:
  std::unique_ptr<TDataIndex> owned_;
};

// Owns its TTaskData records (items are TTaskData*, read them with Get).
class TTaskList : public TOwningArray<TTaskData> {
 public:
  TTaskList() = default;
  ~TTaskList() override;

  // Index of the current task, -1 when none. Values out of range mean none.
  int32_t CurrentTask = -1;

  // The current task record, or null when CurrentTask is out of range.
  TTaskData* Current() const { return Get(CurrentTask); }

  // Writes the task list stream. False on any stream failure; a task without
  // contents is written with an empty index.
  bool SaveToStream(TStream& stream) const;
  bool SaveToStream(TStream* stream) const { return stream != nullptr && SaveToStream(*stream); }
  // Appends the tasks of a task list stream (the caller empties the list first).
  // On failure answers false: the tasks read before stay, the one being read is
  // dropped, and CurrentTask keeps its old value.
  bool LoadFromStream(TStream& stream);
  bool LoadFromStream(TStream* stream) { return stream != nullptr && LoadFromStream(*stream); }

  // True when no task is current (CurrentTask out of range); otherwise whether
  // the current task's contents hold the subgroup (a task without contents holds none).
  bool CurrentTaskContains(std::string_view topic, std::string_view group, std::string_view subGroup,
                           int32_t tag) const;
};

// The task file of a dictionary: its path with the extension of the last
// component replaced by ".les" ("dir/base.tdd" -> "dir/base.les").
std::filesystem::path TaskListFile(const std::filesystem::path& dictionary);

// The task file to read for `dictionary`: TaskListFile when it exists, else an
// entry of the same folder whose name matches it case-insensitively ("BASE.LES"
// beside "base.tdd"). Empty when none, or when the only match is the dictionary itself.
std::filesystem::path FindTaskListFile(const std::filesystem::path& dictionary);

// Reads the dictionary's task file into `list` (LoadFromStream; the caller
// empties the list first). False when there is no task file or it is damaged.
bool LoadTaskListFile(const std::filesystem::path& dictionary, TTaskList& list);

enum class TTaskFileSave {
  Saved,
  SameAsDictionary,  // the task file would be the dictionary itself: nothing written
  NotCreated,        // the file could not be created in the folder
  WriteFailed,       // writing or replacing failed; the old file is unchanged
};

// Writes `list` to TaskListFile(dictionary) under exactly that name, atomically.
TTaskFileSave SaveTaskListFile(const std::filesystem::path& dictionary, const TTaskList& list);
