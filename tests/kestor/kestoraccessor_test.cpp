/*
 * Drives the cluster store through its accessor and then checks the raw bytes it leaves, so that
 * the stored layout is tested as well as the answers. The header takes 6236 bytes and ends with
 * the table of free clusters; behind it each cluster takes 4112 bytes: its number, the bytes used,
 * the links back and on, and 4096 bytes of data. Chains are written, rewritten, read and deleted,
 * and the free list in memory is compared with the table in the header after those steps. Damaged
 * images, failing streams and a file size limit show what a failed operation may leave behind.
 * Streams in memory serve where bytes are enough, real files where descriptors, exclusive opens or
 * the system's limits matter.
 */
#include "kestoraccessor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kestorimage.h"
#include "testutil.h"

namespace {

using kimage::At;
using kimage::Bytes;
using kimage::Int;

// The flag `true` has the accessor lay down a new header on the empty stream; OverImage passes
// `false`, so the bytes given are taken as an existing container.
std::unique_ptr<TKestorAccessor> Fresh() {
  return std::make_unique<TKestorAccessor>(std::make_unique<TMemoryStream>(), true);
}

std::unique_ptr<TKestorAccessor> OverImage(Bytes b) {
  return std::make_unique<TKestorAccessor>(std::make_unique<TMemoryStream>(std::move(b)), false);
}

// The cast holds only for accessors built on a TMemoryStream, as Fresh and OverImage do.
const Bytes& Image(TKestorAccessor& a) { return static_cast<TMemoryStream&>(*a.Stream).Bytes(); }

// The list in memory, in the order in which its clusters are taken again; HeaderTable gives the
// stored counterpart.
std::vector<int32_t> FreeList(const TClasterManager& m) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < m.Count(); ++i) v.push_back(m.At(i));
  return v;
}

std::vector<int32_t> HeaderTable(const Bytes& img) {
  std::vector<int32_t> v;
  // 1001 entries of 4 bytes from offset 2232 end at 6236, where cluster 0 begins. The bound is
  // tested before the read, so a full table without a negative entry does not run on into that
  // cluster.
  for (int i = 0; i < 1001 && Int(img, 2232 + 4 * i) >= 0; ++i) v.push_back(Int(img, 2232 + 4 * i));
  return v;
}

// The clusters of a chain, following Next in the image.
std::vector<int32_t> ChainOf(const Bytes& img, int32_t first) {
  std::vector<int32_t> v;
  // Next lies 12 bytes into a cluster. The cap of 100 ends the walk when links form a loop.
  for (int32_t n = first; n >= 0 && v.size() < 100; n = Int(img, At(n) + 12)) v.push_back(n);
  return v;
}

}  // namespace

TEST(KestorAccessor, FreshContainerIsTheHandWrittenImage) {
  testutil::TempDir dir;
  const auto path = dir / "Zarnok.dat";
  {
    auto a = TKestorAccessor::Create(path);
    EXPECT_GT(a->Handle(), 2);
    // Read while the accessor is still open: creating the container has already written the whole
    // header.
    EXPECT_EQ(testutil::ReadFile(path), kimage::Header(0, 0));
    // A value no write would give, so that the 0 below must have come from the call.
    int32_t first = -7;
    ASSERT_TRUE(a->WriteNewChain(first, "x", 1));
    EXPECT_EQ(first, 0);
  }
  // The header is still the empty one: writing a chain does not enter it as the directory.
  const Bytes want = kimage::Concat({kimage::Header(0, 0), kimage::Cluster(0, 1, -1, -1, {'x'})});
  EXPECT_EQ(testutil::ReadFile(path).size(), 10348u);
  EXPECT_EQ(testutil::ReadFile(path), want);
}

// The record is the front part of the header. Writing it must not reach the table at 2232, or a
// change of directory would lose the free clusters.
TEST(KestorAccessor, HeaderRecordWriteKeepsTheFreeTable) {
  auto a = OverImage(kimage::Concat({kimage::Header(0, 0, {0}), kimage::Cluster(-1, 0, -1, -1)}));
  uint8_t rec[kHeaderRecordSize];
  ASSERT_TRUE(a->ReadHeaderRecord(rec));
  PutInt32LE(rec + kHeaderDirFirst, 7);
  PutInt32LE(rec + kHeaderDirLength, 1234);
  ASSERT_TRUE(a->WriteHeaderRecord(rec));
  Bytes img = Image(*a);
  EXPECT_EQ(Int(img, 16), 7);
  EXPECT_EQ(Int(img, 20), 1234);
  EXPECT_EQ(HeaderTable(img), std::vector<int32_t>{0});
  // With the two changed fields set back, the whole header must equal the first one, which shows
  // that no other byte of it moved.
  PutInt32LE(img.data() + 16, 0);
  PutInt32LE(img.data() + 20, 0);
  EXPECT_EQ(Bytes(img.begin(), img.begin() + 6236), kimage::Header(0, 0, {0}));
}

TEST(KestorAccessor, ChainLengthsRoundTripWithOnlyTheLastClusterPartial) {
  for (int32_t len : {1, 4095, 4096, 4097, 8193}) {
    SCOPED_TRACE(len);
    auto a = Fresh();
    const Bytes data = testutil::RandomBytes(static_cast<size_t>(len), static_cast<uint32_t>(len));
    int32_t first = -1;
    ASSERT_TRUE(a->WriteNewChain(first, data.data(), len));
    const Bytes& img = Image(*a);
    const auto chain = ChainOf(img, first);
    // Rounds up: 4096 gives 8191 / 4096 = 1 cluster, 4097 gives 8192 / 4096 = 2.
    const size_t clusters = (static_cast<size_t>(len) + 4095) / 4096;
    ASSERT_EQ(chain.size(), clusters);
    EXPECT_EQ(img.size(), 6236 + clusters * 4112);
    for (size_t i = 0; i < chain.size(); ++i) {
      const size_t off = At(chain[i]);
      EXPECT_EQ(Int(img, off), chain[i]);
      // For 8193 bytes the three clusters hold 4096, 4096 and 8193 - 8192 = 1.
      EXPECT_EQ(Int(img, off + 4), i + 1 < clusters ? 4096 : len - 4096 * static_cast<int32_t>(i));
      EXPECT_EQ(Int(img, off + 8), i == 0 ? -1 : chain[i - 1]);
    }
    // One byte longer than the data, so that the request for len + 1 below has room whatever the
    // reader copies before it fails.
    Bytes back(static_cast<size_t>(len) + 1);
    EXPECT_TRUE(a->ReadChain(first, back.data(), len));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    // The length asked for must be exactly what the chain holds: longer fails, and so does
    // shorter.
    EXPECT_FALSE(a->ReadChain(first, back.data(), len + 1));
    if (len > 1) {
      EXPECT_FALSE(a->ReadChain(first, back.data(), len - 1));
    }
    Bytes out;
    EXPECT_TRUE(a->ReadChain(first, len, out));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(a->ReadChain(first, len + 1, out));
    EXPECT_TRUE(out.empty());
  }
}

TEST(KestorAccessor, RewriteWithOneByteFreesTheSurplusInChainOrder) {
  auto a = Fresh();
  int32_t x = -1, y = -1, z = -1, c = -1;
  ASSERT_TRUE(a->WriteNewChain(x, "x", 1));
  ASSERT_TRUE(a->WriteNewChain(y, "y", 1));
  ASSERT_TRUE(a->WriteNewChain(z, "z", 1));
  // Freed out of order on purpose: the list becomes 2, 0, which tells order of release from order
  // of number.
  ASSERT_TRUE(a->DeleteChain(z));
  ASSERT_TRUE(a->DeleteChain(x));
  EXPECT_EQ(FreeList(a->Manager), (std::vector<int32_t>{2, 0}));
  const Bytes big = testutil::RandomBytes(9000, 3);
  // 9000 bytes need three clusters: 2 and 0 come from the front of the list, and 3 is appended
  // once it is empty.
  ASSERT_TRUE(a->WriteNewChain(c, big.data(), 9000));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(ChainOf(Image(*a), c), (std::vector<int32_t>{2, 0, 3}));
  EXPECT_TRUE(a->Manager.Count() == 0);

  // The chain keeps its first cluster, so whoever recorded 2 can still find it; 0 and 3 are given
  // back in the order the chain had them.
  ASSERT_TRUE(a->RewriteChain(c, "1", 1));
  const Bytes& img = Image(*a);
  EXPECT_EQ(ChainOf(img, c), std::vector<int32_t>{2});
  EXPECT_EQ(Int(img, At(2) + 4), 1);
  for (int32_t n : {0, 3}) {
    EXPECT_EQ(Int(img, At(n)), -1);
    EXPECT_EQ(Int(img, At(n) + 4), 0);
    EXPECT_EQ(Int(img, At(n) + 8), -1);
    EXPECT_EQ(Int(img, At(n) + 12), -1);
  }
  EXPECT_EQ(FreeList(a->Manager), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(HeaderTable(img), (std::vector<int32_t>{0, 3}));
  // Not dirty means the list was saved within the rewrite itself, without a separate SaveFreeList.
  EXPECT_FALSE(a->Manager.Dirty);
  int32_t d = -1;
  ASSERT_TRUE(a->WriteNewChain(d, big.data(), 5000));
  EXPECT_EQ(ChainOf(Image(*a), d), (std::vector<int32_t>{0, 3}));
  EXPECT_TRUE(HeaderTable(Image(*a)).empty());
}

TEST(KestorAccessor, RewriteGrowsBehindTheSameFirstCluster) {
  auto a = Fresh();
  int32_t first = -1;
  ASSERT_TRUE(a->WriteNewChain(first, "ab", 2));
  const Bytes data = testutil::RandomBytes(10000, 5);
  ASSERT_TRUE(a->RewriteChain(first, data.data(), 10000));
  EXPECT_EQ(ChainOf(Image(*a), first), (std::vector<int32_t>{0, 1, 2}));
  Bytes out;
  EXPECT_TRUE(a->ReadChain(first, 10000, out));
  EXPECT_EQ(out, data);
  // The data behind Used is zero in the last cluster.
  const Bytes& img = Image(*a);
  // The third cluster uses 10000 - 8192 = 1808 bytes; the 16 steps over its header.
  EXPECT_TRUE(std::all_of(img.begin() + At(2) + 16 + (10000 - 8192), img.end(), [](uint8_t v) { return v == 0; }));
}

TEST(KestorAccessor, DeleteFreesEveryClusterAndKeepsItsData) {
  auto a = Fresh();
  int32_t first = -1;
  const Bytes data = testutil::RandomBytes(8193, 9);
  ASSERT_TRUE(a->WriteNewChain(first, data.data(), 8193));
  ASSERT_TRUE(a->DeleteChain(first));
  const Bytes& img = Image(*a);
  for (int32_t n : {0, 1, 2}) {
    EXPECT_EQ(Int(img, At(n)), -1);
    EXPECT_EQ(Int(img, At(n) + 4), 0);
  }
  // Deleting changes the cluster headers and leaves the data where it was.
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 4096, img.begin() + At(0) + 16));
  EXPECT_EQ(HeaderTable(img), (std::vector<int32_t>{0, 1, 2}));
  // A second delete must be refused, otherwise 0, 1 and 2 would be listed twice.
  EXPECT_FALSE(a->DeleteChain(first));
  EXPECT_EQ(a->Manager.Count(), 3);
}

TEST(KestorAccessor, FreeTableEndsAtItsFirstNegativeEntry) {
  // The 9 behind the -1 is not taken. This image has no clusters at all, so 5, 6 and 7 also show
  // that loading does not check entries against the file's size; that is left until a cluster is
  // taken.
  Bytes img = kimage::Header(-1, 0, {5, 6, 7, -1, 9});
  auto a = OverImage(img);
  EXPECT_EQ(FreeList(a->Manager), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_FALSE(a->Manager.Dirty);
}

TEST(KestorAccessor, MoreThan1001FreeClustersKeepTheFirst1001) {
  TClasterManager m;
  for (int32_t i = 0; i < 1005; ++i) m.Release(i);
  // The 8 spare bytes catch an overrun: entry 1000 is the last and sits at offset 4000, so byte
  // 4004 must keep its 0xAB.
  Bytes table(kFreeTableBytes + 8, 0xAB);
  m.FillTable(table.data());
  EXPECT_EQ(Int(table, 0), 0);
  EXPECT_EQ(Int(table, 4000), 1000);
  EXPECT_EQ(table[4004], 0xAB);
  EXPECT_FALSE(m.Release(-1));
  // The four clusters that found no room in the table are still listed in memory, and the refused
  // -1 added nothing.
  EXPECT_EQ(m.Count(), 1005);
}

// The chain reader takes runs of clusters that follow one another in one
// transfer and guesses how many from the bytes still missing: chains of every
// shape must read as a walk one cluster at a time reads them.
TEST(KestorAccessor, ChainsOfEveryShapeReadWhole) {
  struct TLink {
    int32_t used, next;
  };
  // Cluster i of the image holds `used` bytes of its own pattern and links on.
  auto build = [](const std::vector<TLink>& links) {
    Bytes img = kimage::Header(-1, 0);
    for (size_t i = 0; i < links.size(); ++i) {
      Bytes data(static_cast<size_t>(std::max(links[i].used, 0)));
      // The factor 31 tells clusters apart, and j / 251 shifts the pattern, which would otherwise
      // repeat after 256 bytes. `expected` uses the same formula, so the two must change together.
      for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(i * 31 + j * 7 + j / 251);
      // The link back is -1 in each cluster here, so these chains also show that reading does not
      // depend on it.
      const Bytes c = kimage::Cluster(static_cast<int32_t>(i), links[i].used, -1, links[i].next, data);
      img.insert(img.end(), c.begin(), c.end());
    }
    return img;
  };
  // The plain walk to compare with, one cluster at a time. It has no guard against loops, so it
  // may only be given chains that end.
  auto expected = [](const std::vector<TLink>& links, int32_t first, std::vector<int32_t>& order) {
    Bytes want;
    order.clear();
    for (int32_t n = first; n >= 0; n = links[static_cast<size_t>(n)].next) {
      order.push_back(n);
      for (int32_t j = 0; j < links[static_cast<size_t>(n)].used; ++j)
        want.push_back(static_cast<uint8_t>(n * 31 + j * 7 + j / 251));
    }
    return want;
  };
  // Clusters 0 to 39 in a row, all full but the last: 39 * 4096 + 7 bytes.
  std::vector<TLink> longRun(40, TLink{4096, 0});
  for (int32_t i = 0; i < 40; ++i) longRun[static_cast<size_t>(i)].next = i + 1 < 40 ? i + 1 : -1;
  longRun[39].used = 7;
  struct Case {
    const char* name;
    std::vector<TLink> links;
    int32_t first;
  } cases[] = {
      {"one partial cluster", {{3, -1}}, 0},
      {"a run of four", {{4096, 1}, {4096, 2}, {4096, 3}, {1000, -1}}, 0},
      {"a short cluster before a full one", {{100, 1}, {4096, 2}, {4096, -1}}, 0},
      {"backwards", {{10, -1}, {4096, 0}, {4096, 1}, {4096, 2}}, 3},
      {"two runs", {{4096, 1}, {4096, 4}, {5, -1}, {5, -1}, {4096, 5}, {20, -1}}, 0},
      {"forward by two", {{4096, 2}, {1, -1}, {4096, 4}, {1, -1}, {9, -1}}, 0},
      {"long run", longRun, 0},
      {"starting inside a long run", longRun, 30},
  };
  // In "two runs" a wrong guess would show: 3 * 4096 + 20 bytes suggest four clusters in a row
  // from 0, but the chain is 0, 1, 4, 5, and taking 2 and 3 would give foreign bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = OverImage(build(c.links));
    std::vector<int32_t> order, got;
    const Bytes want = expected(c.links, c.first, order);
    const int32_t len = static_cast<int32_t>(want.size());
    Bytes out;
    ASSERT_TRUE(a->ReadChain(c.first, len, out, &got));
    EXPECT_TRUE(out == want);
    EXPECT_EQ(got, order);
    const uint8_t* stored = a->ReadStored(c.first, len);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), stored));
    Bytes back(want.size());
    EXPECT_TRUE(a->ReadChain(c.first, back.data(), len));
    EXPECT_TRUE(back == want);
    EXPECT_FALSE(a->ReadChain(c.first, len + 1, out));
    EXPECT_FALSE(a->ReadStored(c.first, len - 1));
    EXPECT_FALSE(a->ReadStored(c.first, len + 1));
  }
  // A long chain that comes back to one of its clusters, and a run whose
  // third cluster is not what its link says.
  std::vector<TLink> loop = longRun;
  // The last cluster is now full and leads back to 35. The length asks for 41 clusters where there
  // are 40, so the reader has to step onto 35 a second time before it has enough.
  loop[39] = {4096, 35};
  auto a = OverImage(build(loop));
  EXPECT_FALSE(a->ReadStored(0, 41 * 4096));
  Bytes broken = build({{4096, 1}, {4096, 2}, {4096, -1}});
  // Cluster 2 now carries the number 7. It lies inside a run read in one transfer, so its header
  // must still be checked there.
  PutInt32LE(broken.data() + At(2), 7);
  a = OverImage(broken);
  EXPECT_FALSE(a->ReadStored(0, 3 * 4096));
  Bytes out;
  EXPECT_FALSE(a->ReadChain(0, 3 * 4096, out));
  EXPECT_TRUE(out.empty());
}

TEST(KestorAccessor, DamagedChainsFailToLoad) {
  const Bytes h = kimage::Header(-1, 0);
  const Bytes full(4096, 'f');
  // In the loop cases `length` equals the sum of Used, such as 4096 + 10 = 4106, so the bad link
  // is what must make the read fail and not a wrong length.
  struct Case {
    const char* name;
    Bytes image;
    int32_t length;
  } cases[] = {
      {"Next points back at the first",
       kimage::Concat({h, kimage::Cluster(0, 4096, -1, 1, full), kimage::Cluster(1, 10, 0, 0)}), 4106},
      {"Next points at itself", kimage::Concat({h, kimage::Cluster(0, 4096, -1, 0, full)}), 4096},
      {"Next past the end", kimage::Concat({h, kimage::Cluster(0, 4096, -1, 2, full), kimage::Cluster(-1, 0, -1, -1)}),
       8192},
      {"Number mismatch", kimage::Concat({h, kimage::Cluster(3, 5, -1, -1, {1, 2, 3, 4, 5})}), 5},
      {"Used 4097", kimage::Concat({h, kimage::Cluster(0, 4097, -1, -1, full)}), 4097},
      {"header only", h, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = OverImage(c.image);
    Bytes out;
    EXPECT_FALSE(a->ReadChain(0, c.length, out));
    // Deleting and rewriting must find the damage before they change anything: no cluster may
    // reach the free list, and the image must stay the same to the byte.
    EXPECT_FALSE(a->DeleteChain(0));
    EXPECT_FALSE(a->RewriteChain(0, "a", 1));
    EXPECT_EQ(a->Manager.Count(), 0);
    EXPECT_EQ(Image(*a), c.image);
  }
  // A cluster without data loads, but no string can be read from it.
  auto a = OverImage(kimage::Concat({h, kimage::Cluster(0, 0, -1, -1)}));
  uint8_t b[1];
  EXPECT_FALSE(a->ReadChain(0, b, 1));
}

TEST(KestorAccessor, PartialClusterAtTheEndIsWrittenOver) {
  // A cluster cut short while being appended: 100 bytes of a header claiming it.
  Bytes img = kimage::Concat({kimage::Header(-1, 0), kimage::Cluster(0, 3, -1, -1, {'a', 'b', 'c'})});
  const Bytes partial = kimage::Cluster(1, 5, -1, -1, {'h', 'a', 'l', 'f', '!'});
  // The 100 bytes hold the 16 of the header and all 5 of the data, so the cluster looks complete;
  // that the file ends inside it is the one sign that it was cut.
  img.insert(img.end(), partial.begin(), partial.begin() + 100);
  auto a = OverImage(img);
  Bytes out;
  EXPECT_FALSE(a->ReadChain(1, 5, out));  // no chain holds a cut cluster
  int32_t first = 55;
  ASSERT_TRUE(a->WriteNewChain(first, "new", 3));
  // The new cluster gets number 1, counted from the whole clusters in the file, and so lands on
  // the cut one instead of behind it.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(Image(*a).size(), kimage::At(2));
  ASSERT_TRUE(a->WriteNewChain(first, "more", 4));
  EXPECT_EQ(first, 2);
  EXPECT_TRUE(a->ReadChain(0, 3, out));
  EXPECT_EQ(out, (Bytes{'a', 'b', 'c'}));
  EXPECT_TRUE(a->ReadChain(1, 3, out));
  EXPECT_EQ(out, (Bytes{'n', 'e', 'w'}));
}

TEST(KestorAccessor, FreeEntriesThatAreTakenOrRepeatedAreDropped) {
  // Cluster 0 holds a chain but is listed free; cluster 1 is free and listed twice.
  const Bytes img = kimage::Concat({kimage::Header(-1, 0, {0, 1, 1}),
                                    kimage::Cluster(0, 3, -1, -1, {'o', 'l', 'd'}), kimage::Cluster(-1, 0, -1, -1)});
  auto a = OverImage(img);
  const Bytes data = testutil::RandomBytes(8193, 1);
  int32_t first = -1;
  // Taking 0 from the list would overwrite "old", so it is dropped because the cluster is in use.
  // Then 1 is taken, its second entry is dropped, and 2 and 3 are appended.
  ASSERT_TRUE(a->WriteNewChain(first, data.data(), 8193));
  EXPECT_EQ(ChainOf(Image(*a), first), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(HeaderTable(Image(*a)).empty());
  Bytes out;
  EXPECT_TRUE(a->ReadChain(0, 3, out));
  EXPECT_EQ(out, (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(a->ReadChain(first, 8193, out));
  EXPECT_EQ(out, data);
}

TEST(KestorAccessor, FailedFreeListSaveFailsTheOperation) {
  auto stream = std::make_unique<kimage::TFaultyStream>(
      kimage::Concat({kimage::Header(-1, 0, {0}), kimage::Cluster(-1, 0, -1, -1)}));
  auto* s = stream.get();
  TKestorAccessor a(std::move(stream), false);
  // Offset 0 is where the header is written, so the cluster itself goes down and saving the
  // shortened free list fails.
  s->failAt.insert(0);
  int32_t first = -9;
  EXPECT_FALSE(a.WriteNewChain(first, "abc", 3));
  // On failure the caller's variable keeps its value, so no chain is recorded that the call did
  // not vouch for.
  EXPECT_EQ(first, -9);
  // The list stays marked as changed, so a later save can still write it. Cluster 0 is off the
  // list by then, which leaves the table empty.
  EXPECT_TRUE(a.Manager.Dirty);
  s->failAt.clear();
  EXPECT_TRUE(a.SaveFreeList());
  EXPECT_TRUE(HeaderTable(s->Bytes()).empty());
}

TEST(KestorAccessor, ChangedFreeListIsSavedAfterAFailure) {
  auto stream = std::make_unique<kimage::TFaultyStream>();
  auto* s = stream.get();
  TKestorAccessor a(std::move(stream), true);
  int32_t first = -1;
  const Bytes data = testutil::RandomBytes(9000, 4);
  ASSERT_TRUE(a.WriteNewChain(first, data.data(), 9000));
  // Freeing clusters 1 and 2 works, writing cluster 0 again does not.
  s->failAt.insert(static_cast<int64_t>(At(0)));
  EXPECT_FALSE(a.RewriteChain(first, "1", 1));
  // The list is saved even though the rewrite failed; otherwise 1 and 2 would be freed clusters
  // that the stored table does not name.
  EXPECT_FALSE(a.Manager.Dirty);
  EXPECT_EQ(HeaderTable(s->Bytes()), (std::vector<int32_t>{1, 2}));
}

TEST(KestorAccessor, ExtensionFailingPartWayIsCutBack) {
  auto stream = std::make_unique<kimage::TFaultyStream>();
  auto* s = stream.get();
  TKestorAccessor a(std::move(stream), true);
  // Room for cluster 0 and the first 100 bytes of cluster 1, while 5000 bytes need both.
  s->capacity = static_cast<int64_t>(At(1)) + 100;
  const Bytes data = testutil::RandomBytes(5000, 8);
  int32_t first = -1;
  EXPECT_FALSE(a.WriteNewChain(first, data.data(), 5000));
  EXPECT_EQ(s->Size(), static_cast<int64_t>(At(1)));
  s->capacity = INT64_MAX;
  ASSERT_TRUE(a.WriteNewChain(first, data.data(), 5000));
  // Cluster 0 stayed in the file and is not handed out again here, so the retry gets 1 and 2.
  EXPECT_EQ(ChainOf(s->Bytes(), first), (std::vector<int32_t>{1, 2}));
}

TEST(KestorAccessor, FullDiskCutsTheFileBackToWholeClusters) {
  testutil::TempDir dir;
  const auto path = dir / "c.dat";
  // The accessor returned is destroyed at the end of this statement, which releases the file for
  // the child to open.
  TKestorAccessor::Create(path);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The limit is set in a child because it holds for the whole process and the hard limit could
  // not simply be raised again. Exit codes: 0 the write was refused, 1 it went through, 2
  // something was thrown.
  if (pid == 0) {
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{static_cast<rlim_t>(At(1) + 1000), static_cast<rlim_t>(At(1) + 1000)};
    setrlimit(RLIMIT_FSIZE, &lim);
    int code = 0;
    try {
      auto a = TKestorAccessor::Open(path);
      std::vector<uint8_t> data(5000, 'q');
      int32_t first = -1;
      if (a->WriteNewChain(first, data.data(), 5000)) code = 1;
    } catch (...) {
      code = 2;
    }
    // Leaves without running the exit handlers and static destructors copied from the test
    // process. The accessor has already been closed at the end of the try block.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::filesystem::file_size(path), At(1));
  auto a = TKestorAccessor::Open(path);
  int32_t first = -1;
  ASSERT_TRUE(a->WriteNewChain(first, "ok", 2));
  EXPECT_EQ(first, 1);
}

TEST(KestorAccessor, TheFileIsHeldAgainstEveryOtherOpen) {
  testutil::TempDir dir;
  const auto path = dir / "Zarnok.dat";
  auto a = TKestorAccessor::Create(path);
  int32_t first = -1;
  ASSERT_TRUE(a->WriteNewChain(first, "keep", 4));
  const Bytes before = testutil::ReadFile(path);
  // A second open in this process conflicts as well.
  EXPECT_THROW(TKestorAccessor::Open(path), EStreamError);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Bit 1 is set if the open got through and bit 2 if the create did, so 0 means both were
    // refused.
    int code = 0;
    try {
      TKestorAccessor::Open(path);
      code |= 1;
    } catch (const EStreamError&) {
    }
    try {
      TKestorAccessor::Create(path);
      code |= 2;
    } catch (const EStreamError&) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A refused create must not have emptied the file or written a new header before it noticed the
  // holder.
  EXPECT_EQ(testutil::ReadFile(path), before);
  a.reset();
  EXPECT_NO_THROW(TKestorAccessor::Open(path));
}

TEST(KestorAccessor, OpenFailures) {
  testutil::TempDir dir;
  EXPECT_THROW(TKestorAccessor::Open(dir / "missing.dat"), EStreamError);
  EXPECT_THROW(TKestorAccessor::Create(dir / "no" / "such.dat"), EStreamError);
  testutil::WriteFile(dir / "short.dat", std::string(100, 'x'));
  EXPECT_THROW(TKestorAccessor::Open(dir / "short.dat"), EStreamError);
  // 100 bytes are less than a header; the open refuses them and must not fill the file up.
  EXPECT_EQ(testutil::ReadFile(dir / "short.dat").size(), 100u);
}
