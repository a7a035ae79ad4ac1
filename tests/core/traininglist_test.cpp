/*
 * Checks the training list format, a 4-byte count followed by 1024-byte records of four short
 * strings with 256 bytes each. A TTrainDataList writes it and a TTrainingList reads it, and both
 * are held against an image put together by hand, so that the same mistake in writer and reader
 * cannot cancel out. Damaged images, repeated loading and saving to a path follow, where a failed
 * save must leave the older file as it was.
 */
#include "traininglist.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "cp1251.h"
#include "stream.h"
#include "testutil.h"
#include "trainrun.h"

namespace {

using testutil::Bytes;
using testutil::Image;

std::string U(std::string_view utf8) { return cp1251::FromUtf8(utf8); }

// The marker at the end makes a cut of even the last byte visible.
const std::string kLongSample = std::string(250, 's') + "[end]";  // 255 bytes

TLessonData Word(std::string_view key, std::string_view translation, std::string_view transcription,
                 std::string_view sample) {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = key;
  w.Translation = translation;
  w.Transcription = transcription;
  w.Sample = sample;
  w.Status = "01";
  return w;
}

// Two words in two blocks, answered (answers are not written).
std::unique_ptr<TTrainDataList> TwoWords() {
  auto l = std::make_unique<TTrainDataList>("Russian", "English", 1);
  // The blocks leave no trace in the file: entries of all blocks follow each other as one flat
  // list.
  l->AddBlock("T->G->S1")->AddEntry(Word(U("кошка"), "cat", "k{t", kLongSample));
  l->AddBlock("T->G->S2")->AddEntry(Word(U("идти"), "go", "g@U", ""));
  l->BlockAt(0)->Block->Entry(0)->Answer = "answer";
  return l;
}

// The same two records, written by hand from the record table.
Bytes TwoRecordImage() {
  Image im;
  im.i32(2);
  // The record order differs from the arguments of Word: translation, transcription, key word,
  // sample. The key word is thus third and is read back as Translate. Its Cyrillic is given as raw
  // bytes, which keeps the image independent of FromUtf8.
  im.sstr("cat", 255).sstr("k{t", 255).sstr("\xEA\xEE\xF8\xEA\xE0", 255).sstr(kLongSample, 255);
  im.sstr("go", 255).sstr("g@U", 255).sstr("\xE8\xE4\xF2\xE8", 255).sstr("", 255);
  return im.bytes();
}

// n must not be larger than the size of b, since the end iterator is not checked.
Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

}  // namespace

TEST(TrainingList, WritesTheHandMadeImage) {
  const Bytes want = TwoRecordImage();
  ASSERT_EQ(want.size(), 4u + 2 * 1024);
  TMemoryStream m;
  ASSERT_TRUE(TwoWords()->SaveAsTrainingList(m));
  EXPECT_EQ(m.Bytes(), want);
  // The length byte of the first record's sample: 4 for the count plus three strings of 256 bytes.
  EXPECT_EQ(m.Bytes()[4 + 768], 255);  // the sample keeps all its bytes
}

TEST(TrainingList, ReadsTheHandMadeImage) {
  TMemoryStream m(TwoRecordImage());
  TTrainingList l;
  ASSERT_TRUE(l.LoadFromStream(m));
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Record(0)->Source, "cat");
  EXPECT_EQ(l.Record(0)->Phonetic, "k{t");
  EXPECT_EQ(l.Record(0)->Translate, U("кошка"));
  EXPECT_EQ(l.Record(0)->Sample, kLongSample);
  EXPECT_EQ(l.Record(1)->Translate, U("идти"));
  EXPECT_TRUE(l.Record(1)->Sample.empty());

  // Rewritten, it is the same image.
  TMemoryStream out;
  ASSERT_TRUE(l.SaveToStream(out));
  EXPECT_EQ(out.Bytes(), TwoRecordImage());
}

TEST(TrainingList, FillerBytesAreIgnored) {
  Bytes b = TwoRecordImage();
  // Behind the count, the length byte and the three letters, so still inside the Source field.
  b[4 + 1 + 3] = 'X';        // behind "cat"
  // Translate starts 512 bytes into a record and its four letters end at 516, so 600 lies in the
  // filler.
  b[4 + 1024 + 600] = 0xFF;  // behind the second Translate
  TMemoryStream m(b);
  TTrainingList l;
  ASSERT_TRUE(l.LoadFromStream(m));
  EXPECT_EQ(l.Record(0)->Source, "cat");
  EXPECT_EQ(l.Record(1)->Translate, U("идти"));
}

TEST(TrainingList, EmptyListIsFourBytes) {
  TTrainDataList run("n", "f", 1);
  // A block without entries adds no record, so the count stays 0.
  run.AddBlock("empty");
  TMemoryStream m;
  ASSERT_TRUE(run.SaveAsTrainingList(m));
  EXPECT_EQ(m.Bytes(), (Bytes{0, 0, 0, 0}));
  m.SetPosition(0);
  TTrainingList l;
  EXPECT_TRUE(l.LoadFromStream(m));
  EXPECT_EQ(l.Count(), 0);
}

TEST(TrainingList, DamagedFilesKeepWhatWasRead) {
  const Bytes good = TwoRecordImage();
  // Only complete records are kept, so a cut one byte before the end of record 1 leaves one. A
  // negative count reads as an empty list and succeeds, and bytes behind the last counted record
  // are ignored.
  struct Case { Bytes bytes; bool ok; int32_t records; } cases[] = {
      {{}, false, 0},
      {Cut(good, 2), false, 0},                 // inside the count
      {Cut(good, 4 + 500), false, 0},           // inside record 0
      {Cut(good, 4 + 1024), false, 1},          // record 1 missing
      {Cut(good, 4 + 1024 + 1023), false, 1},   // inside record 1
      {Image().i32(-5).bytes(), true, 0},
      {Image().i32(0).raw("junk").bytes(), true, 0},
      {Image().i32(INT32_MAX).bytes(), false, 0},  // never sizes an allocation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    TMemoryStream m(c.bytes);
    TTrainingList l;
    EXPECT_EQ(l.LoadFromStream(m), c.ok);
    EXPECT_EQ(l.Count(), c.records);
  }
  // A count larger than the records: what is there, and false.
  Bytes more = good;
  // Overwrites just the count, leaving both records in place.
  PutInt32LE(more.data(), 5);
  TMemoryStream m1(more);
  TTrainingList l1;
  EXPECT_FALSE(l1.LoadFromStream(m1));
  EXPECT_EQ(l1.Count(), 2);
  // A smaller count: the extra record is ignored.
  Bytes fewer = good;
  PutInt32LE(fewer.data(), 1);
  TMemoryStream m2(fewer);
  TTrainingList l2;
  EXPECT_TRUE(l2.LoadFromStream(m2));
  EXPECT_EQ(l2.Count(), 1);
  TTrainingList l3;
  EXPECT_FALSE(l3.LoadFromStream(nullptr));
  EXPECT_FALSE(l3.SaveToStream(nullptr));
}

TEST(TrainingList, LoadingTwiceAppends) {
  TTrainingList l;
  TMemoryStream a(TwoRecordImage());
  TMemoryStream b(TwoRecordImage());
  ASSERT_TRUE(l.LoadFromStream(a));
  // Loading does not clear the list, so the records of the second stream follow those of the
  // first. A caller who wants only the new ones needs an empty list.
  ASSERT_TRUE(l.LoadFromStream(b));
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Record(2)->Source, "cat");
  EXPECT_EQ(l.Record(3)->Source, "go");
}

TEST(TrainingListFile, SavesAtomicallyAndAFailedWriteKeepsTheOldList) {
  testutil::TempDir dir;
  auto path = dir / "words.lst";
  ASSERT_TRUE(SaveTrainingListFile(path, *TwoWords()));
  const Bytes before = testutil::ReadFile(path);
  EXPECT_EQ(before, TwoRecordImage());
  EXPECT_FALSE(SaveTrainingListFile("", *TwoWords()));
  EXPECT_FALSE(SaveTrainingListFile(dir / "no" / "such.lst", *TwoWords()));

  // A bigger list hits the file size limit half-way, as a full disk would.
  TTrainDataList big("n", "f", 1);
  TTrainDataBlock* block = big.AddBlock("b");
  // Ten records make 4 + 10 * 1024 = 10244 bytes, well above the limit of 4096, so the write fails
  // after it has begun.
  for (int i = 0; i < 10; ++i) block->AddEntry(Word("k", "t", "", ""));
  EXPECT_FALSE(testutil::UnderFileSizeLimit(4096, [&] { return SaveTrainingListFile(path, big); }));
  EXPECT_EQ(testutil::ReadFile(path), before);
  // Just words.lst is left: the failed save has also removed any partly written file.
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);

  // The old list is not only unchanged in its bytes but can still be loaded.
  TFileStream f(path, TFileStream::fmOpenRead);
  TTrainingList l;
  EXPECT_TRUE(l.LoadFromStream(f));
  EXPECT_EQ(l.Count(), 2);
}
