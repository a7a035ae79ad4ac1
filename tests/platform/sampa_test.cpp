/*
 * Checks SAMPA transcriptions against the expected IPA as UTF-8, with stress and length marks,
 * spaces, plain letters and empty input among the cases.
 */
#include "sampa.h"

#include <gtest/gtest.h>

TEST(Sampa, ToIpaTable) {
  struct Case { const char* sampa; const char* ipa; };
  const Case cases[] = {
      {"'mVD@", "ˈmʌðə"},
      {"T3:zdeI", "θɜːzdeɪ"},
      {"'{pl", "ˈæpl"},
      {"tSaIld", "tʃaɪld"},
      {"dZ3:ni", "dʒɜːni"},
      {"'l{NgwIdZ", "ˈlæŋgwɪdʒ"},
      {"Qn@st", "ɒnəst"},
      {"bi: 'eIbl", "biː ˈeɪbl"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SampaToIpa(c.sampa).toStdString(), c.ipa) << c.sampa;
}
