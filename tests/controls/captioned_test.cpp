// The caption band's geometry per option.
#include "captioned.h"

#include <gtest/gtest.h>

namespace {

// Checks on a 200 by 100 control that the band sits 3 pixels in from the edges (194 = 200 - 2 *
// 3), that the top margin is 3 + band height + 1, and that ocNoCaption overrides ocSmallCaption.
TEST(CaptionBand, Geometry) {
  const QSize size(200, 100);
  struct {
    TZephComponentOptions options;
    QRect band;
    QMargins margins;
  } cases[] = {
      {ocNoCaption, QRect(), QMargins()},
      {ocNoCaption | ocSmallCaption, QRect(), QMargins()},
      {0, QRect(3, 3, 194, 18), QMargins(3, 22, 3, 3)},
      {ocSmallCaption, QRect(3, 3, 194, 14), QMargins(3, 18, 3, 3)},
      {ocNoDragUsingCaption | ocDragUsingClientArea, QRect(3, 3, 194, 18), QMargins(3, 22, 3, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionBandRect(size, c.options), c.band) << int(c.options);
    EXPECT_EQ(CaptionNonClientMargins(c.options), c.margins) << int(c.options);
  }
}

}  // namespace
