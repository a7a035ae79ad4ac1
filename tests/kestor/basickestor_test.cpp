/*
 * Checks how a container's directory is saved at Close and examined when the container is opened
 * again. The tests build a container in a memory stream, close it, look at the raw image and open
 * that image in a new object. The image has to be copied out after Close, which writes the
 * directory, and before the container is destroyed together with its stream.
 */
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
    // Skips the 16-byte cluster header, the volume count, V's record with its file count, and A's
    // record. The first cluster number then follows 256 bytes of name.
    const size_t bRecord = At(0) + 16 + 4 + 276 + 4 + 269;
    PutInt32LE(img.data() + bRecord + 256, c.bFirst);
    kimage::TFaultyStream* t = nullptr;
    auto again = Over(img, false, t);
    EXPECT_EQ(again->Volumes.FindVolume("V")->Files.FindFile("B")->FirstCluster, -1);
    EXPECT_EQ(again->Volumes.FindVolume("V")->Files.FindFile("A")->FirstCluster, aFirst);
  }
}
