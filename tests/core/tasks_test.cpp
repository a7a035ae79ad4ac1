/*
 * Tests task lists and the .les file that keeps them beside a dictionary, from who owns a task's
 * index up to finding, loading and saving the file. Most cases build a list with NewTask, turn it
 * into bytes with Saved and load those bytes, whole or cut short, into another list. The sizes
 * used here follow the stream layout: a 4-byte task count, then for each task a record, a 4-byte
 * entry count and the index entries, and at the end the 4-byte current task.
 */
#include "tasks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cp1251.h"
#include "fullstream.h"
#include "testutil.h"

namespace {

using testutil::Bytes;
using testutil::Image;

const std::filesystem::path kFixture = std::filesystem::path(TEST_DATA_DIR) / "tasks" / "lesson.les";

std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// An entry with the default tag -1 is also found by a lookup with another tag: CurrentTaskContains
// below finds "a" with tag 3.
TDataIndexEntry E(std::string t, std::string g, std::string s, int32_t tag = -1) {
  return TDataIndexEntry{std::move(t), std::move(g), std::move(s), tag};
}

// A task with an owned index of `subgroups` under topic "T", group "G".
TTaskData* NewTask(const std::string& name, std::initializer_list<const char*> subgroups) {
  auto* t = new TTaskData;
  t->Name = name;
  TDataIndex* idx = t->NewContents();
  for (const char* s : subgroups) idx->Add(E("T", "G", s));
  return t;
}

Bytes Saved(const TTaskList& list) {
  TMemoryStream m;
  EXPECT_TRUE(list.SaveToStream(m));
  return m.Bytes();
}

TEST(TaskList, ReadsTheHandWrittenFixture) {
  Bytes file = testutil::ReadFile(kFixture);
  ASSERT_EQ(file.size(), 4u + kTaskDataSize + 4 + 2 * kDataIndexEntrySize + 4);
  // The record's layout as the file holds it (record offsets + 4 for the count).
  const uint8_t* rec = file.data() + 4;
  EXPECT_EQ(GetInt32LE(rec + 512), 0);   // contents place
  EXPECT_EQ(GetInt32LE(rec + 516), 15);  // time limit
  // Skips the task count, the task record and the entry count, then goes 768 bytes into the first
  // entry, where its tag stands. Four 0xFF bytes are -1 as an int32.
  const uint8_t* tag = file.data() + 4 + kTaskDataSize + 4 + 768;
  EXPECT_EQ(Bytes(tag, tag + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

  TMemoryStream m(file);
  TTaskList list;
  ASSERT_TRUE(list.LoadFromStream(m));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CurrentTask, 0);
  const TTaskData* t = list.Get(0);
  EXPECT_EQ(t->Name, U("Урок 1"));
  EXPECT_EQ(t->Description, U("Глаголы движения"));
  EXPECT_EQ(t->TimeLimit, 15);
  EXPECT_EQ(t->Flags, 0x05);
  EXPECT_EQ(t->TrainingTips, 2);
  EXPECT_EQ(t->TrainLevel, 1);
  // Spare has to be kept as read, or the byte comparison at the end of this test would fail.
  EXPECT_EQ(t->Spare, 0x7E);
  ASSERT_TRUE(t->OwnsContents());
  ASSERT_EQ(t->Contents->Count(), 2);
  EXPECT_EQ(t->Contents->Get(0)->Topic, U("Глаголы*скрытое"));
  EXPECT_EQ(t->Contents->Get(1)->SubGroup, "By air");

  // Written back, byte for byte.
  EXPECT_EQ(Saved(list), file);
}

TEST(TaskList, EmptyListImage) {
  TTaskList list;
  EXPECT_EQ(list.CurrentTask, -1);
  // A zero task count, then current task -1.
  EXPECT_EQ(Saved(list), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(list.SaveToStream(static_cast<TStream*>(nullptr)));
  EXPECT_FALSE(list.LoadFromStream(static_cast<TStream*>(nullptr)));
}

TEST(TaskList, RoundTripCutsNamesAndKeepsOrder) {
  TTaskList list;
  // The 300-character name comes back with 255, the limit of a one-byte length. The second task
  // has an empty index, which must come back as an empty index and not as a null pointer.
  ASSERT_TRUE(list.Add(NewTask(std::string(300, 'n'), {"a", "b"})));
  ASSERT_TRUE(list.Add(NewTask("second", {})));
  // The time limit is a signed number and is not forced into a range: -3 comes back as -3.
  list.Get(1)->TimeLimit = -3;
  list.CurrentTask = 1;
  Bytes b = Saved(list);
  TMemoryStream m(b);
  TTaskList back;
  ASSERT_TRUE(back.LoadFromStream(m));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Get(0)->Name, std::string(255, 'n'));
  EXPECT_EQ(back.Get(0)->Contents->Count(), 2);
  EXPECT_EQ(back.Get(1)->Contents->Count(), 0);
  EXPECT_EQ(back.Get(1)->TimeLimit, -3);
  EXPECT_EQ(back.CurrentTask, 1);
}

// Cut points in a two-task stream (current task 1) and what stays after each.
TEST(TaskList, TruncationKeepsTasksReadAndTheOldCurrentTask) {
  TTaskList source;
  ASSERT_TRUE(source.Add(NewTask("one", {"a"})));
  ASSERT_TRUE(source.Add(NewTask("two", {"b", "c"})));
  source.CurrentTask = 1;
  Bytes full = Saved(source);
  // Offset where the second task's record begins: the task count, the first record, its entry
  // count and its single entry.
  const size_t task1End = 4 + kTaskDataSize + 4 + kDataIndexEntrySize;
  struct Case {
    size_t length;
    int32_t tasksKept;
  } cases[] = {
      {full.size() - 4, 2},               // before the current task
      {full.size() - 1, 2},
      {task1End + kTaskDataSize + 4 + 100, 1},  // inside the second task's index
      {task1End + 10, 1},                 // inside the second task's record
      {task1End, 1},
      {20, 0},
      {2, 0},
      {0, 0},
  };
  for (const auto& c : cases) {
    TMemoryStream m(Bytes(full.begin(), full.begin() + static_cast<long>(c.length)));
    TTaskList list;
    // A value that the stream does not contain, so a failed load that touched the current task
    // would show. It may be assigned only after all four of its bytes were read.
    list.CurrentTask = 7;
    EXPECT_FALSE(list.LoadFromStream(m)) << c.length;
    // A task counts only when its record and its whole index were read. A cut 100 bytes into the
    // second index therefore leaves one task, while a cut in the final four bytes leaves both.
    EXPECT_EQ(list.Count(), c.tasksKept) << c.length;
    EXPECT_EQ(list.CurrentTask, 7) << c.length;
  }

  // A huge task count with nothing behind it fails without a huge allocation.
  TMemoryStream huge(Image().i32(0x7FFFFFFF).bytes());
  TTaskList list;
  EXPECT_FALSE(list.LoadFromStream(huge));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TaskList, CurrentTaskContains) {
  TTaskList list;
  ASSERT_TRUE(list.Add(NewTask("one", {"a"})));
  TTaskData* bare = new TTaskData;  // zero-filled: no contents
  ASSERT_TRUE(list.Add(bare));
  // With two tasks, 2 is already out of range and acts like -1: everything is contained. Names are
  // compared without regard to letter case or outer spaces, so " A " finds "a" and "t", "g" find
  // "T", "G".
  struct Case {
    int32_t current;
    const char* sub;
    int32_t tag;
    bool expected;
  } cases[] = {
      {-1, "zzz", 0, true}, {2, "zzz", 0, true}, {-5, "zzz", 0, true},  // no task filters nothing
      {0, "a", 3, true},  {0, " A ", -1, true}, {0, "b", -1, false},
      {1, "a", -1, false},  // a task without contents holds nothing
  };
  for (const auto& c : cases) {
    list.CurrentTask = c.current;
    EXPECT_EQ(list.CurrentTaskContains("t", "g", c.sub, c.tag), c.expected) << c.current << " " << c.sub;
  }
}

TEST(TaskData, BorrowedContentsAreNotFreed) {
  TDataIndex selection;
  ASSERT_TRUE(selection.Add(E("T", "G", "S")));
  {
    // The inner scope destroys the list while selection is still alive, so that a wrongly freed
    // index is noticed afterwards.
    TTaskList list;
    auto* borrowed = new TTaskData;
    // Plain assignment only borrows the index; NewContents and SetOwnContents are the ways to give
    // the task one of its own.
    borrowed->Contents = &selection;
    ASSERT_TRUE(list.Add(borrowed));
    list.CurrentTask = 0;
    EXPECT_TRUE(list.CurrentTaskContains("t", "g", "s", 0));
    EXPECT_FALSE(borrowed->OwnsContents());
    // A task without contents is written with an empty index.
    auto* none = new TTaskData;
    ASSERT_TRUE(list.Add(none));
    TMemoryStream m;
    ASSERT_TRUE(list.SaveToStream(m));
    // The task count, two records, an index with one entry, an index with none (its count alone)
    // and the current task.
    EXPECT_EQ(m.Size(), 4 + 2 * kTaskDataSize + 4 + kDataIndexEntrySize + 4 + 4);
  }
  // The list is gone; the borrowed index is intact (the sanitizer would object otherwise).
  EXPECT_EQ(selection.Count(), 1);

  TTaskData task;
  task.NewContents()->Add(E("a", "b", "c"));
  task.SetOwnContents(std::make_unique<TDataIndex>());  // the old owned index is freed
  EXPECT_EQ(task.Contents->Count(), 0);
  EXPECT_TRUE(task.OwnsContents());
  // Pointing Contents elsewhere makes OwnsContents false at once, although the task was given its
  // own index just before.
  task.Contents = &selection;
  EXPECT_FALSE(task.OwnsContents());
}

using testutil::TFullStream;

TEST(TaskList, WriteFailureAtAnyDepthAnswersFalse) {
  TTaskList list;
  ASSERT_TRUE(list.Add(NewTask("one", {"a", "b"})));
  const int64_t total = static_cast<int64_t>(Saved(list).size());
  // The limits stop the write at different depths: at once, inside the first record, inside the
  // entry count, and one byte before the end. The casts give all values one type, which the braced
  // list needs in a range-for.
  for (int64_t limit : {int64_t(0), int64_t(100), int64_t(4 + kTaskDataSize + 2), int64_t(1000), total - 1}) {
    TFullStream s(limit);
    EXPECT_FALSE(list.SaveToStream(s)) << limit;
  }
  TFullStream enough(total);
  EXPECT_TRUE(list.SaveToStream(enough));
}

TEST(TaskFile, PathHasTheLesExtension) {
  // Only the last extension of the file name is replaced: "a.b.utd" gives "a.b.les", and the dot
  // in folder "dir.x" is left alone. "x.les" maps to itself, the clash tested further down.
  const std::pair<const char*, const char*> cases[] = {
      {"dir/base.tdd", "dir/base.les"}, {"base", "base.les"},       {"dir.x/base", "dir.x/base.les"},
      {"a.b.utd", "a.b.les"},           {"x.les", "x.les"},         {"/p/Словарь.tdd", "/p/Словарь.les"},
  };
  for (const auto& [dict, task] : cases) EXPECT_EQ(TaskListFile(dict).string(), task) << dict;
}

TEST(TaskFile, ReadFallsBackToAnyLetterCaseWriteUsesTheExactName) {
  testutil::TempDir dir;
  const auto dict = dir / "base.tdd";
  testutil::WriteFile(dict, "dictionary");
  Bytes fixture = testutil::ReadFile(kFixture);
  // Only the upper-case name exists at first. The test needs a file system that tells letter case
  // apart, since BASE.LES and base.les are later two files with different content.
  testutil::WriteFile(dir / "BASE.LES", fixture);

  EXPECT_EQ(FindTaskListFile(dict), dir / "BASE.LES");
  TTaskList list;
  ASSERT_TRUE(LoadTaskListFile(dict, list));
  EXPECT_EQ(list.Count(), 1);

  // The fixture has current task 0, so this makes the saved bytes differ from it and the next two
  // checks can tell the new file from the old one.
  list.CurrentTask = -1;
  ASSERT_EQ(SaveTaskListFile(dict, list), TTaskFileSave::Saved);
  EXPECT_EQ(testutil::ReadFile(dir / "base.les"), Saved(list));
  EXPECT_EQ(testutil::ReadFile(dir / "BASE.LES"), fixture);
  // Now the exact name exists and wins.
  EXPECT_EQ(FindTaskListFile(dict), dir / "base.les");

  // Cyrillic names fold by the code page's rules.
  const auto cyr = dir / "Словарь.tdd";
  testutil::WriteFile(cyr, "d");
  testutil::WriteFile(dir / "СЛОВАРЬ.les", fixture);
  EXPECT_EQ(FindTaskListFile(cyr), dir / "СЛОВАРЬ.les");

  // No match gives an empty path, and loading then answers false.
  EXPECT_TRUE(FindTaskListFile(dir / "missing.tdd").empty());
  TTaskList none;
  EXPECT_FALSE(LoadTaskListFile(dir / "missing.tdd", none));
}

TEST(TaskFile, DictionaryNamedLesIsNeverItsOwnTaskFile) {
  testutil::TempDir dir;
  const auto dict = dir / "x.les";
  testutil::WriteFile(dict, "the dictionary itself");
  TTaskList list;
  ASSERT_TRUE(list.Add(NewTask("one", {"a"})));
  // The save is refused before anything is written, so the dictionary's text stays as it was.
  EXPECT_EQ(SaveTaskListFile(dict, list), TTaskFileSave::SameAsDictionary);
  EXPECT_EQ(testutil::ReadFile(dict), Bytes(std::string_view("the dictionary itself").begin(),
                                            std::string_view("the dictionary itself").end()));
  TTaskList read;
  EXPECT_FALSE(LoadTaskListFile(dict, read));

  // "X.LES": its task file "X.les" is missing, and the only case match is the dictionary.
  const auto upper = dir / "Y.LES";
  testutil::WriteFile(upper, "another dictionary");
  EXPECT_TRUE(FindTaskListFile(upper).empty());
  // Its own task file is a different name and may be written.
  EXPECT_EQ(SaveTaskListFile(upper, list), TTaskFileSave::Saved);
  EXPECT_TRUE(std::filesystem::exists(dir / "Y.les"));
}

TEST(TaskFile, DamagedFileKeepsTasksAndFailedSaveKeepsOldFile) {
  testutil::TempDir dir;
  Bytes fixture = testutil::ReadFile(kFixture);
  // Drops just the current task at the end: the load answers false, yet the complete task stays in
  // the list and CurrentTask keeps its -1.
  testutil::WriteFile(dir / "d.les", Bytes(fixture.begin(), fixture.end() - 4));
  TTaskList list;
  EXPECT_FALSE(LoadTaskListFile(dir / "d.tdd", list));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CurrentTask, -1);

  EXPECT_EQ(SaveTaskListFile(dir / "nofolder" / "d.tdd", list), TTaskFileSave::NotCreated);

  if (::geteuid() != 0) {  // root writes into read-only folders
    testutil::WriteFile(dir / "d.les", fixture);
    // Takes away the right to create files in the folder while d.les itself stays writable.
    // NotCreated therefore shows that a save needs a new file beside the old one and does not
    // write over it directly.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(SaveTaskListFile(dir / "d.tdd", list), TTaskFileSave::NotCreated);
    // Given back before the test ends, because files in a folder without write permission cannot
    // be removed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(testutil::ReadFile(dir / "d.les"), fixture);
  }
}

}  // namespace
