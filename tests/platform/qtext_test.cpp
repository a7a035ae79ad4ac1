/*
 * Sends all 256 byte values through QString and back, and checks that characters outside the code
 * page become question marks.
 */
#include "qtext.h"

#include <gtest/gtest.h>

TEST(QText, RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(FromQString(ToQString(all)), all);
  EXPECT_EQ(ToQString("\xC0\xE1\xE2"), QString::fromUtf8("Абв"));
  EXPECT_EQ(FromQString(QString::fromUtf8("ö中")), "??");
  EXPECT_EQ(ToQStringCp1252("\xE6"), QString::fromUtf8("æ"));
}
