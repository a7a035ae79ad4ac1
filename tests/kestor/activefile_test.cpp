/*
 * Tests a single open file of a container and the list that shares open files between callers. A
 * TActiveFile starts from a TFileRecord, takes reads and writes at a current position, and on
 * Flush stores its data as a chain of clusters and updates Rec, which is needed to open the data
 * again. TActiveFilesList gives out identifiers, counts repeated opens and writes a changed file
 * back at its last close. Memory streams stand in for the disk, so tests can look at the stored
 * bytes or make writing fail.
 */
#include "activefile.h"

#include <gtest/gtest.h>

#include <climits>

#include "kestorimage.h"
#include "testutil.h"

namespace {

using testutil::Bytes;

struct Fixture {
  TKestorAccessor acc{std::make_unique<TMemoryStream>(), true};
  const Bytes& Image() { return static_cast<TMemoryStream&>(*acc.Stream).Bytes(); }
};

// After the name come first cluster, compression flag, size and stored size; -1 as first cluster
// means that no chain exists yet.
TFileRecord NewRecord(const char* name = "V:F") { return TFileRecord{name, -1, 1, -1, -1}; }

// Writes `data` as a new file, flushes it and answers its record.
TFileRecord Stored(TKestorAccessor& acc, const Bytes& data, uint8_t compressed = 1) {
  TFileRecord rec = NewRecord();
  rec.Compressed = compressed;
  TActiveFile f(rec, &acc);
  int32_t done = 0;
  EXPECT_EQ(f.WriteData(data.data(), static_cast<int32_t>(data.size()), done), 0);
  EXPECT_EQ(f.Flush(), 0);
  // The flush puts the first cluster and the sizes into f.Rec, so that is the record a later open
  // needs.
  return f.Rec;
}

Bytes ReadAll(TActiveFile& f) {
  Bytes b(static_cast<size_t>(f.GetSize()));
  int32_t done = 0;
  // Reading starts at the current position, which may be anywhere after earlier calls.
  f.SetPosition(0);
  EXPECT_EQ(f.ReadData(b.data(), static_cast<int32_t>(b.size()), done), 0);
  return b;
}

}  // namespace

// Packing needs both the flag and a size below 32000. A raw file is marked by a stored size of -1.
TEST(ActiveFile, CompressedUpTo31999BytesRawFrom32000) {
  struct Case {
    size_t size;
    uint8_t flag;
    bool packed;
  } cases[] = {{1, 1, true}, {31999, 1, true}, {32000, 1, false}, {31999, 0, false}, {70000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Fixture fx;
    // Random bytes hardly shrink, so the packed cases show that size and flag decide, not the
    // space gained. The size is also the seed, which keeps each case repeatable.
    const Bytes data = testutil::RandomBytes(c.size, static_cast<uint32_t>(c.size));
    const TFileRecord rec = Stored(fx.acc, data, c.flag);
    EXPECT_EQ(rec.Size, static_cast<int32_t>(c.size));
    EXPECT_GE(rec.FirstCluster, 0);
    if (c.packed) {
      EXPECT_GT(rec.StoredSize, 7);
      // In a packed chain the unpacked length comes first, as a 32-bit little-endian number.
      EXPECT_EQ(GetInt32LE(fx.Image().data() + kimage::At(rec.FirstCluster) + 16), static_cast<int32_t>(c.size));
    } else {
      EXPECT_EQ(rec.StoredSize, -1);
    }
    TActiveFile back(rec, &fx.acc);
    EXPECT_EQ(ReadAll(back), data);
  }
}

TEST(ActiveFile, EmptyFileKeepsNoChain) {
  Fixture fx;
  TFileRecord rec = Stored(fx.acc, testutil::RandomBytes(100, 1));
  const int32_t old = rec.FirstCluster;
  TActiveFile f(rec, &fx.acc);
  ASSERT_EQ(f.SetSize(0), 0);
  ASSERT_EQ(f.Flush(), 0);
  EXPECT_EQ(f.Rec.FirstCluster, -1);
  EXPECT_EQ(f.Rec.Size, 0);
  EXPECT_EQ(f.Rec.StoredSize, -1);
  EXPECT_EQ(fx.acc.Manager.Count(), 1);
  // The flush gave up the old chain, and its cluster is now listed in the manager.
  EXPECT_EQ(fx.acc.Manager.At(0), old);
  TActiveFile back(f.Rec, &fx.acc);
  EXPECT_EQ(back.GetSize(), 0);
  // A new empty file needs no chain either.
  TActiveFile fresh(NewRecord(), &fx.acc);
  // Set by hand, so that Flush meets a changed file although nothing was written to it.
  fresh.Modified = true;
  EXPECT_EQ(fresh.Flush(), 0);
  EXPECT_EQ(fresh.Rec.FirstCluster, -1);
}

// A record that does not fit its chain opens as an empty file instead of failing, and can still be
// written.
TEST(ActiveFile, DamagedChainOpensEmptyAndWritesANewChain) {
  Fixture fx;
  const TFileRecord good = Stored(fx.acc, testutil::RandomBytes(100, 2));
  struct Case {
    const char* name;
    TFileRecord rec;
  } cases[] = {
      {"size too big", {"V:F", good.FirstCluster, 1, 100, good.StoredSize + 1}},
      {"size below zero", {"V:F", good.FirstCluster, 1, -7, -1}},
      {"huge size", {"V:F", good.FirstCluster, 1, INT32_MAX, -1}},
      {"past the end", {"V:F", 500, 1, 100, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TActiveFile f(c.rec, &fx.acc);
    EXPECT_EQ(f.GetSize(), 0);
    int32_t done = 0;
    ASSERT_EQ(f.WriteData("new", 3, done), 0);
    ASSERT_EQ(f.Flush(), 0);
    // The cluster named in a damaged record may belong to another file, as it does here with the
    // good one, so the new data must go elsewhere.
    EXPECT_NE(f.Rec.FirstCluster, c.rec.FirstCluster);
    TActiveFile back(f.Rec, &fx.acc);
    EXPECT_EQ(ReadAll(back), (Bytes{'n', 'e', 'w'}));
  }
  // The good chain was never touched.
  TActiveFile again(good, &fx.acc);
  EXPECT_EQ(ReadAll(again), testutil::RandomBytes(100, 2));
}

TEST(ActiveFile, ReadsWritesAndPositions) {
  Fixture fx;
  TActiveFile f(NewRecord(), &fx.acc);
  int32_t done = -1;
  Bytes data(100);
  for (int i = 0; i < 100; ++i) data[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(f.WriteData(data.data(), 100, done), 0);
  EXPECT_EQ(done, 100);
  uint8_t buf[10];
  ASSERT_EQ(f.SetPosition(95), 0);
  // Bytes 95 to 104 are asked for and only 100 exist, so nothing is counted as read, yet the
  // position moves to the end.
  EXPECT_EQ(f.ReadData(buf, 10, done), -5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.GetPosition(), 100);
  EXPECT_EQ(f.ReadData(nullptr, 1, done), -4);
  EXPECT_EQ(f.ReadData(buf, -1, done), -4);
  EXPECT_EQ(f.SetPosition(-1), -5);
  EXPECT_EQ(f.GetPosition(), 100);
  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(f.SetPosition(110), 0);
  ASSERT_EQ(f.WriteData("x", 1, done), 0);
  // The position was 110, so the gap covers bytes 100 to 109 and the "x" at 110 makes the size
  // 111.
  EXPECT_EQ(f.GetSize(), 111);
  ASSERT_EQ(f.SetPosition(100), 0);
  ASSERT_EQ(f.ReadData(buf, 10, done), 0);
  EXPECT_EQ(Bytes(buf, buf + 10), Bytes(10, 0));
  // A file may not pass 2^31 - 1 bytes.
  ASSERT_EQ(f.SetPosition(INT32_MAX), 0);
  EXPECT_EQ(f.WriteData("x", 1, done), -5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.GetSize(), 111);
  // Cutting moves a position past the new end to the end.
  ASSERT_EQ(f.SetSize(50), 0);
  EXPECT_EQ(f.GetPosition(), 50);
  EXPECT_EQ(f.SetSize(-1), -5);
}

TEST(ActiveFile, WriteWithoutBufferStillCountsAsChange) {
  Fixture fx;
  TActiveFile f(NewRecord(), &fx.acc);
  int32_t done = 5;
  EXPECT_EQ(f.WriteData(nullptr, 4, done), -4);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(f.Modified);
}

TEST(ActiveFilesList, IdentifiersAndCountedOpens) {
  Fixture fx;
  TVolumeRecord vol;
  vol.Name = "Sound";
  const TFileRecord a{"HELLO.WAV"}, b{"B.WAV"};
  TActiveFilesList list;
  EXPECT_EQ(list.OpenFile(vol, a, &fx.acc), 32000);
  EXPECT_EQ(list.OpenFile(vol, b, &fx.acc), 32001);
  EXPECT_EQ(list.OpenFile(vol, a, &fx.acc), 32000);
  ASSERT_NE(list.FindByName("SOUND:hello.wav"), nullptr);
  EXPECT_EQ(list.FindByName("sound:hello.wav")->FileObj->Rec.Name, "Sound:HELLO.WAV");
  TFileRecord rec;
  // The file was opened twice, so the first close only lowers the count and the second one removes
  // it.
  EXPECT_EQ(list.CloseFile(32000, rec), 0);
  EXPECT_NE(list.FindById(32000), nullptr);
  EXPECT_EQ(list.CloseFile(32000, rec), 0);
  EXPECT_EQ(list.FindById(32000), nullptr);
  EXPECT_EQ(list.CloseFile(32000, rec), -6);
  // Identifiers are not reused while the container stays open.
  EXPECT_EQ(list.OpenFile(vol, a, &fx.acc), 32002);
}

TEST(ActiveFilesList, FailedWriteBackKeepsTheFileOpen) {
  auto stream = std::make_unique<kimage::TFaultyStream>();
  auto* s = stream.get();
  TKestorAccessor acc(std::move(stream), true);
  TVolumeRecord vol;
  vol.Name = "V";
  TActiveFilesList list;
  const int32_t id = list.OpenFile(vol, TFileRecord{"F"}, &acc);
  int32_t done = 0;
  ASSERT_EQ(list.FindById(id)->FileObj->WriteData("data", 4, done), 0);
  // With no room to grow, the write-back during close fails, while the earlier WriteData went
  // through.
  s->capacity = s->Size();  // the disk is full
  TFileRecord rec;
  EXPECT_EQ(list.CloseFile(id, rec), -5);
  ASSERT_NE(list.FindById(id), nullptr);
  // The entry and its Modified mark must survive the failed close, or the data would be lost and
  // the second close would have nothing to write.
  EXPECT_TRUE(list.FindById(id)->FileObj->Modified);
  s->capacity = INT64_MAX;
  EXPECT_EQ(list.CloseFile(id, rec), 0);
  EXPECT_GE(rec.FirstCluster, 0);
  EXPECT_EQ(rec.Size, 4);
}
