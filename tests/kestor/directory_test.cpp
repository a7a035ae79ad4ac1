/*
 * Checks the in-memory directory of volumes and files: its byte layout, its name rules and how it
 * reads damaged input. Both lists are kept sorted and look names up without regard to case, so the
 * saved bytes do not depend on the order of adding. The expected bytes are built by hand, so that
 * writing and reading are each checked against a fixed layout and not just against each other.
 */
#include "directory.h"

#include <gtest/gtest.h>

#include "basickestor.h"
#include "cp1251.h"
#include "testutil.h"

namespace {

using testutil::Bytes;

// One file record takes 269 bytes: 256 for the name, 4 for the first cluster, 1 for the compressed
// flag and 4 each for size and stored size.
testutil::Image& FileRec(testutil::Image& img, std::string_view name, int32_t first, uint8_t compressed, int32_t size,
                         int32_t stored) {
  return img.sstr(name, 255).i32(first).u8(compressed).i32(size).i32(stored);
}

// Two volumes, "Music" with two files and "SOUND" with none: 1102 bytes.
Bytes GoldenDirectory() {
  testutil::Image img;
  img.i32(2);
  img.sstr("Music", 255).zeros(16).i32(0).i32(2);
  FileRec(img, "A.WAV", 3, 1, 100, 40);
  FileRec(img, "B.WAV", -1, 1, -1, -1);
  img.sstr("SOUND", 255).zeros(16).i32(0).i32(0);
  return img.bytes();
}

}  // namespace

TEST(Directory, GoldenDirectoryWritesAndReadsBack) {
  TVolumesList vols;
  // Volumes and files are added in reverse order, so the expected image also shows the sorting.
  ASSERT_TRUE(vols.AddVolume("SOUND"));
  ASSERT_TRUE(vols.AddVolume("  Music\t"));
  TVolumeRecord* music = vols.FindVolume("music");
  ASSERT_NE(music, nullptr);
  music->Files.Add(new TFileRecord{"B.WAV", -1, 1, -1, -1});
  music->Files.Add(new TFileRecord{"A.WAV", 3, 1, 100, 40});
  TMemoryStream s;
  ASSERT_TRUE(vols.SaveToStream(s));
  EXPECT_EQ(s.Size(), 1102);
  EXPECT_EQ(s.Bytes(), GoldenDirectory());

  TVolumesList back;
  TMemoryStream in(GoldenDirectory());
  ASSERT_TRUE(back.LoadFromStream(in));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Get(0)->Name, "Music");
  ASSERT_EQ(back.Get(0)->Files.Count(), 2);
  const TFileRecord* a = back.Get(0)->Files.Get(0);
  EXPECT_EQ(a->Name, "A.WAV");
  EXPECT_EQ(a->FirstCluster, 3);
  EXPECT_EQ(a->Size, 100);
  EXPECT_EQ(a->StoredSize, 40);
  EXPECT_EQ(back.Get(1)->Files.Count(), 0);
}

TEST(Directory, NamesAreFoundWithoutRegardToCase) {
  TVolumesList vols;
  ASSERT_TRUE(vols.AddVolume("Sound"));
  EXPECT_EQ(vols.Get(0)->Name, "Sound");
  EXPECT_NE(vols.FindVolume("SOUND"), nullptr);
  EXPECT_NE(vols.FindVolume("sound"), nullptr);
  // Lookup does not trim, unlike AddVolume, which strips blanks and tabs first and refuses a name
  // that ends up empty.
  EXPECT_EQ(vols.FindVolume(" sound"), nullptr);
  EXPECT_FALSE(vols.AddVolume("SOUND"));
  EXPECT_FALSE(vols.AddVolume(" \t "));
  // Cyrillic through the cp1251 table: lower case finds upper case, ё finds Ё.
  const std::string zvuk = cp1251::FromUtf8("Звук");
  ASSERT_TRUE(vols.AddVolume(zvuk));
  EXPECT_NE(vols.FindVolume(cp1251::FromUtf8("ЗВУК")), nullptr);
  std::string volume, name;
  ASSERT_EQ(SplitPath(cp1251::FromUtf8(" звук : ёж "), volume, name), 0);
  EXPECT_EQ(volume, cp1251::FromUtf8("ЗВУК"));
  EXPECT_EQ(name, cp1251::FromUtf8("ЁЖ"));
}

TEST(Directory, OrderIsByUpperCasedBytes) {
  TFilesList files;
  const std::string cyr = cp1251::FromUtf8("я");
  for (const std::string& n : std::vector<std::string>{cyr, "_", "z", "B", "ab", "A"}) files.Add(new TFileRecord{n});
  std::vector<std::string> got;
  for (int32_t i = 0; i < files.Count(); ++i) got.push_back(files.Get(i)->Name);
  // "z" counts as "Z" (0x5A) and so precedes "_" (0x5F), though its own byte 0x7A would not. "я"
  // counts as 0xDF, which must compare as unsigned to come last.
  EXPECT_EQ(got, (std::vector<std::string>{"A", "ab", "B", "z", "_", cyr}));
  auto* again = new TFileRecord{"AB"};
  EXPECT_FALSE(files.Add(again));
  // A refused record stays with the caller, while an accepted one belongs to the list.
  delete again;
  EXPECT_EQ(files.Count(), 6);
}

TEST(Directory, SplitPathTable) {
  struct Case {
    const char* path;
    int32_t result;
    const char* volume;
    const char* name;
  } cases[] = {
      {"sound:abc.wav", 0, "SOUND", "ABC.WAV"},
      {"  Sound :  hello.wav \t", 0, "SOUND", "HELLO.WAV"},
      {"sound:", 0, "SOUND", ""},
      {"a:b:c", 0, "A", "B:C"},
      {"nocolon", -9, "", ""},
      {":name", -9, "", ""},
      {"  :name", -9, "", ""},
      {"", -9, "", ""},
  };
  // The first colon splits, so later ones belong to the name. An empty name is allowed, an empty
  // volume is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Filled beforehand to show that a failed split clears both outputs.
    std::string v = "x", n = "y";
    EXPECT_EQ(SplitPath(c.path, v, n), c.result);
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(n, c.name);
  }
}

TEST(Directory, LoadDropsRepeatedNamesAndStopsAtDamage) {
  testutil::Image img;
  img.i32(3);
  img.sstr("V1", 255).zeros(20).i32(2);
  FileRec(img, "X", 1, 1, 5, -1);
  FileRec(img, "x", 2, 1, 6, -1);  // the same name once upper-cased
  img.sstr("v1", 255).zeros(20).i32(0);  // the same volume again
  img.sstr("V3", 255).zeros(20).i32(5);
  FileRec(img, "Y", 4, 1, 7, -1);  // then the stream ends inside V3's list
  TVolumesList vols;
  TMemoryStream in(img.bytes());
  EXPECT_FALSE(vols.LoadFromStream(in));
  // V3 is dropped whole, including the record Y that could be read, while V1, completed before the
  // damage, stays.
  ASSERT_EQ(vols.Count(), 1);
  ASSERT_EQ(vols.Get(0)->Files.Count(), 1);
  EXPECT_EQ(vols.Get(0)->Files.Get(0)->FirstCluster, 1);

  // Huge counts read no further than the bytes there are.
  TVolumesList big;
  TMemoryStream huge(testutil::Image().i32(0x7FFFFFFF).bytes());
  EXPECT_FALSE(big.LoadFromStream(huge));
  EXPECT_EQ(big.Count(), 0);
}
