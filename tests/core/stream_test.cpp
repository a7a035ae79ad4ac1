/*
 * Checks the memory and file streams and the little-endian helpers that read and write records
 * through them. Reading and writing share one position, so a test sets it back to 0 before it
 * reads what it wrote. A read that asks for more than is left throws EStreamError.
 */
#include "stream.h"

#include <gtest/gtest.h>

#include "testutil.h"

TEST(Stream, ReadBufferOnAShortStreamThrows) {
  TMemoryStream m(std::vector<uint8_t>{1, 2, 3});
  uint8_t buf[4];
  EXPECT_THROW(m.ReadBuffer(buf, 4), EStreamError);
  // Each attempt starts from 0, so the outcome does not depend on where a failed read leaves the
  // position.
  m.SetPosition(0);
  EXPECT_THROW(ReadInt32(m), EStreamError);
  m.SetPosition(0);
  EXPECT_NO_THROW(m.ReadBuffer(buf, 3));
  EXPECT_THROW(ReadUInt8(m), EStreamError);
}

TEST(Stream, LittleEndianRecordHelpers) {
  TMemoryStream m;
  WriteInt32(m, -2);
  WriteInt32(m, 0x01020304);
  WriteUInt8(m, 0xAB);
  // Capacity 5 takes six bytes: the length 3, the text, and two zeros as filler.
  WriteShortString(m, "abc", 5);
  const std::vector<uint8_t> want = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xAB,
                                     3, 'a', 'b', 'c', 0, 0};
  EXPECT_EQ(m.Bytes(), want);
  m.SetPosition(0);
  EXPECT_EQ(ReadInt32(m), -2);
  EXPECT_EQ(ReadInt32(m), 0x01020304);
  EXPECT_EQ(ReadUInt8(m), 0xAB);
  EXPECT_EQ(ReadShortString(m, 5), "abc");
  EXPECT_EQ(m.Remaining(), 0);
}

TEST(Stream, ShortStringCutsToCapacityBothWays) {
  TMemoryStream m;
  WriteShortString(m, "abcdefgh", 4);
  // One length byte plus the four characters that fit.
  EXPECT_EQ(m.Size(), 5);
  EXPECT_EQ(m.Bytes()[0], 4);
  // A damaged length byte above the capacity reads as the capacity.
  TMemoryStream d(std::vector<uint8_t>{200, 'w', 'x', 'y', 'z'});
  EXPECT_EQ(ReadShortString(d, 4), "wxyz");
}

TEST(Stream, MemoryStreamSeekAndSize) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 3);
  EXPECT_EQ(m.Seek(1, TSeekOrigin::soCurrent), 4);
  // 4 - 10 would lie before the start: the seek answers -1 and the position stays at 4.
  EXPECT_EQ(m.Seek(-10, TSeekOrigin::soCurrent), -1);
  EXPECT_EQ(m.Position(), 4);
  EXPECT_TRUE(m.SetSize(2));
  // Shrinking to 2 pulls the position back from 4 to the new end.
  EXPECT_EQ(m.Position(), 2);
  EXPECT_EQ(m.Size(), 2);
}

TEST(Stream, FileStreamReadsWritesAndFailsToOpenMissing) {
  testutil::TempDir dir;
  {
    // The inner scope closes the file before it is opened again for reading.
    TFileStream f(dir / "a.bin", TFileStream::fmCreate);
    WriteInt32(f, 7);
    f.WriteBuffer("xy", 2);
    EXPECT_EQ(f.Size(), 6);
  }
  TFileStream f(dir / "a.bin", TFileStream::fmOpenRead);
  EXPECT_EQ(ReadInt32(f), 7);
  EXPECT_EQ(f.Position(), 4);
  // Two of the six bytes are left, too few for an int32.
  EXPECT_THROW(ReadInt32(f), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing", TFileStream::fmOpenRead), EStreamError);
}
