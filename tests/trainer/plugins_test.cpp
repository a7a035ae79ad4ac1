/*
 * Runs the plug-in dispatcher and the plug-in list on hand-made records whose entries are
 * functions of this test. Each entry logs its arguments in calls and returns its own number, 11,
 * 22 or 33, so a test can tell which one a tag reached. The fixture clears that shared log before
 * each test and points sent at its parameter block, which Command needs for its comparison. The
 * other tests cover the order by name, the refusal of equal names and the finaliser run when a
 * record is freed.
 */
#include "plugins.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "cp1251.h"

namespace {

// What the entries of the test records were called with.
struct TCall {
  std::string entry;
  int32_t command = 0;
  uint32_t handle = 0;
  const TPlugInParams* params = nullptr;
  bool paramsEqual = false;
};
std::vector<TCall> calls;
const TPlugInParams* sent = nullptr;  // the block handed to the dispatcher
int finalized = 0;

int32_t Minus1(uint32_t handle) {
  calls.push_back({"-1", 0, handle, nullptr, false});
  return 11;
}
int32_t Minus2(uint32_t handle) {
  calls.push_back({"-2", 0, handle, nullptr, false});
  return 22;
}
int32_t Command(int32_t command, TPlugInParams* params) {
  // The bytes are compared during the call, because the copy may be gone once the dispatcher
  // returns. The stored pointer is used afterwards only for its address.
  calls.push_back({"cmd", command, 0, params, std::equal(params->Bytes, params->Bytes + TPlugInParams::kSize,
                                                         sent->Bytes)});
  params->Bytes[100] = 0xEE;  // a plug-in writing into its block must not reach the caller
  return 33;
}
void Finalize() { ++finalized; }

int32_t Tag(int32_t index, int32_t command) {
  // Command in the high 16 bits, index in the low 16. Tag(0, -2) is 0xFFFE0000 and Tag(1, 32767)
  // is 0x7FFF0001. The work is done unsigned so that a negative command can be shifted and a
  // negative index can't spill into the command.
  return static_cast<int32_t>((static_cast<uint32_t>(command) << 16) | (static_cast<uint32_t>(index) & 0xFFFF));
}

// The record is on the heap because a list that accepts it becomes its owner and frees it.
TPlugInRecord* Record(const std::string& name) {
  auto* r = new TPlugInRecord;
  r->Name = name;
  r->EntryMinus1 = Minus1;
  r->EntryMinus2 = Minus2;
  r->EntryCommand = Command;
  return r;
}

class PlugIns : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    finalized = 0;
    params.SetWindowHandle(0x12345678);
    // The last byte of the 2056, so a copy that stops short fails the comparison in Command.
    params.Bytes[2055] = 7;
    sent = &params;
  }
  TPlugInParams params;
};

TEST_F(PlugIns, ParameterBlockHoldsTheWindowHandleFirst) {
  EXPECT_EQ(sizeof(TPlugInParams), 2056u);
  TPlugInParams p;
  for (uint8_t b : p.Bytes) ASSERT_EQ(b, 0);
  p.SetWindowHandle(0xA1B2C3D4);
  // The handle is stored low byte first: 0xA1B2C3D4 begins with 0xD4 and ends with 0xA1 at offset
  // 3.
  EXPECT_EQ(p.Bytes[0], 0xD4);
  EXPECT_EQ(p.Bytes[3], 0xA1);
  EXPECT_EQ(p.Bytes[4], 0);
  EXPECT_EQ(p.WindowHandle(), 0xA1B2C3D4u);
}

TEST_F(PlugIns, EmptyListIgnoresEveryTag) {
  EXPECT_EQ(PlugInsList.Count(), 0);
  for (int32_t tag : {0, Tag(0, -1), Tag(0, -2), Tag(0, 5), Tag(0, -100), Tag(3, 0), -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ExecutePlugInCommand(tag, params), 0) << tag;
  }
  TPlugInsList empty;
  EXPECT_EQ(ExecutePlugInCommand(empty, Tag(0, 0), params), 0);
}

TEST_F(PlugIns, TagPicksRecordAndEntry) {
  TPlugInsList list;
  ASSERT_TRUE(list.Add(Record("alpha")));
  ASSERT_TRUE(list.Add(Record("beta")));

  struct Case {
    int32_t index, command, answer;
    const char* entry;  // nullptr: nothing called
  } cases[] = {
      {0, -1, 11, "-1"},       {1, -2, 22, "-2"},     {0, 0, 33, "cmd"},
      {1, 32767, 33, "cmd"},   {0, -100, 0, nullptr}, {0, -3, 0, nullptr},
      {0, -32768, 0, nullptr}, {2, 0, 0, nullptr},    {-1, 0, 0, nullptr},
      {0x8000, 0, 0, nullptr},  // the index is signed: 0x8000 is -32768
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(ExecutePlugInCommand(list, Tag(c.index, c.command), params), c.answer) << c.index << "/" << c.command;
    if (c.entry == nullptr) {
      EXPECT_TRUE(calls.empty()) << c.index << "/" << c.command;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.index << "/" << c.command;
    EXPECT_EQ(calls[0].entry, c.entry);
    if (calls[0].entry == "cmd") {
      EXPECT_EQ(calls[0].command, c.command);
      EXPECT_NE(calls[0].params, &params) << "gets a copy";
      EXPECT_TRUE(calls[0].paramsEqual);
    } else {
      EXPECT_EQ(calls[0].handle, 0x12345678u);
    }
  }
  EXPECT_EQ(params.Bytes[100], 0) << "the caller's block is untouched";
}

TEST_F(PlugIns, RecordWithoutEntriesDoesNothing) {
  TPlugInsList list;
  ASSERT_TRUE(list.Add(new TPlugInRecord));
  for (int32_t command : {-1, -2, 0, 9}) EXPECT_EQ(ExecutePlugInCommand(list, Tag(0, command), params), 0);
}

TEST_F(PlugIns, OrderedByNameAsBytes) {
  TPlugInsList list;
  const std::string ya = cp1251::FromUtf8("Я");
  // Plain byte order puts "B" (0x42) before "a" (0x61). The Cyrillic letter is 0xDF in code page
  // 1251 and must come last, which holds only if bytes are compared as unsigned.
  for (const std::string& name : {std::string("b"), ya, std::string("a"), std::string("B"), std::string(""),
                                  std::string("ab")})
    ASSERT_TRUE(list.Add(Record(name)));
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.Get(i)->Name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"", "B", "a", "ab", "b", ya}));

  // Held by a unique_ptr because the refused record stays with the caller and would otherwise
  // leak.
  std::unique_ptr<TPlugInRecord> twin(Record("ab"));
  EXPECT_FALSE(list.Add(twin.get())) << "an equal name is not taken; the caller keeps the record";
  EXPECT_EQ(list.Count(), 6);
}

TEST_F(PlugIns, FreeingFinalizesOnlyLoadedModules) {
  {
    TPlugInsList list;
    TPlugInRecord* loaded = Record("loaded");
    loaded->Module = dlopen(nullptr, RTLD_NOW);  // a real handle for dlclose to release
    ASSERT_NE(loaded->Module, nullptr);
    loaded->Finalize = Finalize;
    TPlugInRecord* notLoaded = Record("not loaded");
    notLoaded->Finalize = Finalize;
    TPlugInRecord* noFinalizer = Record("no finalizer");
    noFinalizer->Module = dlopen(nullptr, RTLD_NOW);
    ASSERT_TRUE(list.Add(loaded));
    ASSERT_TRUE(list.Add(notLoaded));
    ASSERT_TRUE(list.Add(noFinalizer));
    // The list sorts by name, so the position of the record has to be looked up before it can be
    // deleted.
    int32_t index = -1;
    ASSERT_TRUE(list.Find(loaded, index));
    list.DeleteAt(index);
    EXPECT_EQ(finalized, 1);
  }
  EXPECT_EQ(finalized, 1) << "neither the unloaded record nor the one without finaliser calls it";
}

}  // namespace
