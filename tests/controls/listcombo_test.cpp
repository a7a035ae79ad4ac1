// The pick list's string list, its layout and its geometry.
#include "listcombo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const TStringsList& l) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < l.Count(); ++i) v.push_back(l.Text(i));
  return v;
}

TEST(StringsList, LoadFromSeparatedText) {
  TStringsList l;
  EXPECT_EQ(l.ItemIndex, -1);
  l.LoadFromSeparatedText("a;b;c");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b"}));  // "c" has no ";" behind it
  l.LoadFromSeparatedText(";;a;");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a"}));
  const std::string p249(249, 'x'), p250(250, 'y');
  l.LoadFromSeparatedText((p249 + ";" + p250 + ";z;").c_str());
  EXPECT_EQ(Items(l), (std::vector<std::string>{p249, "z"}));
  l.LoadFromSeparatedText(nullptr);
  EXPECT_EQ(l.Count(), 0);
  l.LoadFromSeparatedText("");
  EXPECT_EQ(l.Count(), 0);
}

TEST(StringsList, IndexOfTextIsExact) {
  TStringsList l;
  l.LoadFromSeparatedText("Word;word;word ;");
  EXPECT_EQ(l.IndexOfText("word"), 1);
  EXPECT_EQ(l.IndexOfText("Word"), 0);
  EXPECT_EQ(l.IndexOfText("word "), 2);
  EXPECT_EQ(l.IndexOfText("wor"), -1);
  l.ItemIndex = 2;
  l.LoadFromSeparatedText("q;");
  EXPECT_EQ(l.ItemIndex, 2);  // loading leaves the index to the layout
}

TEST(ListPopupLayout, HeightsForItemHeight17) {
  struct {
    int count, height, rows;
  } cases[] = {{0, 30, 1}, {1, 25, 1}, {3, 59, 3}, {8, 144, 8}, {9, 161, 9}, {20, 161, 9}};
  for (const auto& c : cases) {
    const TListLayout l = ListPopupLayout(c.count, 17);
    EXPECT_EQ(l.Height, c.height) << c.count;
    EXPECT_EQ(l.VisibleRows, c.rows) << c.count;
  }
}

TEST(ListPopupGeometry, Parts) {
  const TListGeometry g = ListPopupGeometry(106, 161, 0);
  EXPECT_EQ(g.List, QRect(QPoint(2, 2), QPoint(88, 158)));
  EXPECT_EQ(g.Up, QRect(QPoint(91, 2), QPoint(102, 13)));
  EXPECT_EQ(g.Down, QRect(QPoint(91, 147), QPoint(102, 158)));
  EXPECT_EQ(g.Track, QRect(QPoint(91, 15), QPoint(102, 145)));
  EXPECT_EQ(g.Thumb, QRect(QPoint(92, 15), QPoint(102, 26)));
  // Travel 131 - 12 = 119; halfway rounds 59.5 to the even 60.
  EXPECT_EQ(ListPopupGeometry(106, 161, 0.5f).Thumb.top(), 15 + 60);
  EXPECT_EQ(ListPopupGeometry(106, 161, 1.0f).Thumb.top(), 15 + 119);
  // A short pop-up has no track and no thumb.
  const TListGeometry s = ListPopupGeometry(106, 30, 0);
  EXPECT_TRUE(s.Track.isEmpty());
  EXPECT_TRUE(s.Thumb.isEmpty());
  // A track with too little travel has no thumb.
  const TListGeometry t = ListPopupGeometry(106, 52, 0);
  EXPECT_FALSE(t.Track.isEmpty());
  EXPECT_TRUE(t.Thumb.isEmpty());
}

}  // namespace
