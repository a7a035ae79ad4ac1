#include "basickestor.h"

#include <gtest/gtest.h>

#include "kestorimage.h"
#include "testutil.h"

namespace {

using kimage::At;
using kimage::Bytes;
using kimage::Int;

// A container in memory; `stream` stays valid while the container lives.
std::unique_ptr<TBasicKestor> Over(Bytes image, bool fresh, kimage::TFaultyStream*& stream) {
  auto s = std::make_unique<kimage::TFaultyStream>(std::move(image));
  // The raw pointer is taken before the move below, which leaves s empty.
  stream = s.get();
  return std::make_unique<TBasicKestor>(std::make_unique<TKestorAccessor>(std::move(s), fresh), fresh);
}

Bytes WithOneFile() {
  kimage::TFaultyStream* s = nullptr;
  auto k = Over({}, true, s);
  EXPECT_EQ(k->CreateVolume("V"), 0);
  const int32_t id = k->CreateFile("V:F");
  int32_t done = 0;
  EXPECT_EQ(k->WriteFile(id, "data", 4, done), 0);
  EXPECT_EQ(k->CloseFile(id), 0);
  EXPECT_EQ(k->Close(), 0);
  return s->Bytes();
}

}  // namespace

TEST(BasicKestor, FailedRewriteOfTheDirectoryGoesToANewChain) {
  kimage::TFaultyStream* s = nullptr;
  auto k = Over(WithOneFile(), false, s);
  ASSERT_EQ(k->CreateVolume("W"), 0);
  s->failAt.insert(static_cast<int64_t>(At(0)));  // the old directory cluster
  EXPECT_EQ(k->Close(), 0);
  const Bytes img = s->Bytes();
  EXPECT_EQ(Int(img, 16), 2);
  // Adds up to 833: a 4-byte volume count, two volume records of 276 bytes, each followed by a
  // 4-byte file count, and one 269-byte file record.
  EXPECT_EQ(Int(img, 20), 4 + 2 * (276 + 4) + 269);
  k.reset();
  auto again = Over(img, false, s);
  EXPECT_NE(again->Volumes.FindVolume("W"), nullptr);
  EXPECT_NE(again->Volumes.FindVolume("V"), nullptr);
}

TEST(BasicKestor, DirectoryThatCannotBeWrittenLeavesTheHeaderAlone) {
  kimage::TFaultyStream* s = nullptr;
  const Bytes before = WithOneFile();
  auto k = Over(before, false, s);
  ASSERT_EQ(k->CreateVolume("W"), 0);
  s->failAt.insert(static_cast<int64_t>(At(0)));
  s->capacity = s->Size();  // and no room to grow
  // The old cluster refuses the write and the file cannot grow, so neither a rewrite nor a new
  // chain is possible.
  EXPECT_EQ(k->Close(), -5);
  const Bytes after = s->Bytes();
  // Bytes 16 to 23 hold the directory's first cluster and its length, so the old directory stays
  // the current one.
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 24), Bytes(before.begin(), before.begin() + 24));
  k.reset();
  auto again = Over(after, false, s);
  EXPECT_EQ(again->Volumes.FindVolume("W"), nullptr);
}

TEST(BasicKestor, GrowingDirectoryTakesMoreClusters) {
  kimage::TFaultyStream* s = nullptr;
  auto k = Over({}, true, s);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(k->CreateVolume("VOLUME" + std::to_string(i)), 0);
  ASSERT_EQ(k->Close(), 0);
  const Bytes img = s->Bytes();
  EXPECT_EQ(Int(img, 16), 0);
  // 11204 bytes, which need three clusters of 4096.
  EXPECT_EQ(Int(img, 20), 4 + 40 * 280);
  k.reset();
  auto again = Over(img, false, s);
  EXPECT_EQ(again->Volumes.Count(), 40);
}

TEST(BasicKestor, TrailingBytesAfterTheDirectoryRefuseTheOpen) {
  Bytes img = WithOneFile();
  // Same directory, four more bytes claimed and present in the chain.
  const int32_t len = Int(img, 20);
  PutInt32LE(img.data() + 20, len + 4);
  // The cluster's Used field is raised along with the header's length, from 553 to 557, so the two
  // agree and the refusal has to come from the bytes left over after parsing.
  PutInt32LE(img.data() + At(0) + 4, len + 4);
  kimage::TFaultyStream* s = nullptr;
  EXPECT_THROW(Over(img, false, s), EStreamError);
}

TEST(BasicKestor, RecordsNamingForeignClustersKeepNoChain) {
  kimage::TFaultyStream* s = nullptr;
  auto k = Over({}, true, s);
  ASSERT_EQ(k->CreateVolume("V"), 0);
  const Bytes big = testutil::RandomBytes(40000, 1);
  for (const char* name : {"V:A", "V:B"}) {
    const int32_t id = k->CreateFile(name);
    int32_t done = 0;
    ASSERT_EQ(k->WriteFile(id, big.data(), 40000, done), 0);
    ASSERT_EQ(k->CloseFile(id), 0);
  }
  const int32_t aFirst = k->Volumes.FindVolume("V")->Files.FindFile("A")->FirstCluster;
  ASSERT_EQ(k->Close(), 0);
  const Bytes image = s->Bytes();
  k.reset();

  struct Case {
    const char* name;
    int32_t bFirst;  // what B's record is made to name
  } cases[] = {{"the directory's cluster", 0}, {"A's first cluster", aFirst},
               {"the middle of A", aFirst + 1}, {"past the end", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // B's record sits after A's in the one volume.
    Bytes img = image;
    const size_t bRecord = At(0) + 16 + 4 + 276 + 4 + 269;
    PutInt32LE(img.data() + bRecord + 256, c.bFirst);
    kimage::TFaultyStream* t = nullptr;
    auto again = Over(img, false, t);
    // B is opened while the session only reads; writing it runs the sweep,
    // which takes the chain from B's record and from the open B, so the close
    // writes B to a chain of its own and not over A.
    const int32_t b = again->OpenFile("V:B");
    ASSERT_GE(b, DF_FIRST_FILE_ID);
    int32_t done = 0;
    ASSERT_EQ(again->WriteFile(b, "new", 3, done), 0);
    EXPECT_EQ(again->Volumes.FindVolume("V")->Files.FindFile("B")->FirstCluster, -1);
    EXPECT_EQ(again->Volumes.FindVolume("V")->Files.FindFile("A")->FirstCluster, aFirst);
    ASSERT_EQ(again->CloseFile(b), 0);
    const int32_t bFirst = again->Volumes.FindVolume("V")->Files.FindFile("B")->FirstCluster;
    EXPECT_GE(bFirst, 0);
    EXPECT_NE(bFirst, aFirst);
    ASSERT_EQ(again->Close(), 0);
    auto last = Over(t->Bytes(), false, t);
    const int32_t a = last->OpenFile("V:A");
    Bytes got(40000);
    ASSERT_EQ(last->ReadFile(a, got.data(), 40000, done), 0);
    EXPECT_EQ(got, big);
    const int32_t b2 = last->OpenFile("V:B");
    ASSERT_GE(last->GetFileSize(b2), 3);
    ASSERT_EQ(last->ReadFile(b2, got.data(), 3, done), 0);
    EXPECT_EQ(std::string(got.begin(), got.begin() + 3), "new");
  }
}

TEST(BasicKestor, SessionThatOnlyReadsWritesNothing) {
  // An unreached cluster (2) and a table listing a cluster in use (1): the
  // sweep would change the table, but only a session that writes runs it.
  testutil::Image dir;
  dir.i32(1).sstr("V", 255).zeros(20).i32(1).sstr("F", 255).i32(1).u8(0).i32(3).i32(-1);
  const Bytes img = kimage::Concat({kimage::Header(0, static_cast<int32_t>(dir.size()), {1}),
                                    kimage::Cluster(0, static_cast<int32_t>(dir.size()), -1, -1, dir.bytes()),
                                    kimage::Cluster(1, 3, -1, -1, {'a', 'b', 'c'}),
                                    kimage::Cluster(2, 3, -1, -1, {'x', 'y', 'z'})});
  // Counts the writes past the container's end, destructors included.
  struct TWatched : TMemoryStream {
    TWatched(std::vector<uint8_t> b, int& n) : TMemoryStream(std::move(b)), writes(n) {}
    int64_t Write(const void* buffer, int64_t count) override {
      ++writes;
      return TMemoryStream::Write(buffer, count);
    }
    int& writes;
  };
  int writes = 0;
  {
    TBasicKestor k(std::make_unique<TKestorAccessor>(std::make_unique<TWatched>(img, writes), false), false);
    for (int round = 0; round < 2; ++round) {
      const int32_t id = k.OpenFile("V:F");
      char buf[3] = {};
      int32_t done = 0;
      ASSERT_EQ(k.ReadFile(id, buf, 3, done), 0);
      EXPECT_EQ(std::string(buf, 3), "abc");
      ASSERT_EQ(k.CloseFile(id), 0);
    }
    EXPECT_EQ(k.Close(), 0);
  }
  EXPECT_EQ(writes, 0);
}
