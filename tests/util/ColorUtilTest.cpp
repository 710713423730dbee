/*
 * Checks the conversion between RGB colours and hue, saturation and brightness, in both directions
 * and then as a round trip. Hue is a fraction of a full turn, so 120 degrees is 1/3. The tables
 * name each row, and that name is printed when a row fails.
 */
#include "util/ColorUtil.h"

#include <gtest/gtest.h>

using engine::Color;

namespace {
void ExpectColor(Color actual, Color expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5) << what;
}
}  // namespace

TEST(ColorUtilTest, RgbToHsb) {
  struct Case { const char* what; Color rgb; float h, s, b; };
  // In the "g < b" row red is largest, so the hue is 60 * (0 - 0.5) = -30 degrees, which wraps to
  // 330, or about 0.917. Greys and black have no hue and expect 0.
  const Case cases[] = {
      {"red", {1, 0, 0, 0.5f}, 0, 1, 1},
      {"green", {0, 1, 0}, 1.0f / 3, 1, 1},
      {"blue", {0, 0, 1}, 2.0f / 3, 1, 1},
      {"magenta-ish, g < b", {1, 0, 0.5f}, (360 - 30) / 360.0f, 1, 1},
      {"grey", {0.4f, 0.4f, 0.4f}, 0, 0, 0.4f},
      {"black", {0, 0, 0, 0.25f}, 0, 0, 0},
      {"yellow: green wins the tie", {1, 1, 0}, 1.0f / 6, 1, 1},
      {"cyan: green wins the tie", {0, 1, 1}, 0.5f, 1, 1},
      {"magenta: blue wins the tie", {1, 0, 1}, 5.0f / 6, 1, 1},
  };
  for (const auto& c : cases) {
    ColorUtil hsb = ColorUtil::RGB2HSB(c.rgb);
    EXPECT_NEAR(hsb.h, c.h, 1e-5) << c.what;
    EXPECT_NEAR(hsb.s, c.s, 1e-5) << c.what;
    EXPECT_NEAR(hsb.b, c.b, 1e-5) << c.what;
    EXPECT_EQ(hsb.a, c.rgb.a) << c.what;
  }
}

TEST(ColorUtilTest, HsbToRgbInEverySector) {
  struct Case { const char* what; ColorUtil hsb; Color rgb; };
  // Hue 1 still counts as red, but anything above it gives black. In the half row the largest
  // channel is 0.5 and the others are 0.5 * (1 - 0.5) = 0.25.
  const Case cases[] = {
      {"red", {0, 1, 1}, {1, 0, 0}},
      {"orange", {30 / 360.0f, 1, 1}, {1, 0.5f, 0}},
      {"chartreuse", {90 / 360.0f, 1, 1}, {0.5f, 1, 0}},
      {"cyan", {0.5f, 1, 1}, {0, 1, 1}},
      {"azure", {210 / 360.0f, 1, 1}, {0, 0.5f, 1}},
      {"violet", {270 / 360.0f, 1, 1}, {0.5f, 0, 1}},
      {"rose", {330 / 360.0f, 1, 1, 0.3f}, {1, 0, 0.5f, 0.3f}},
      {"hue 1 is red again", {1, 1, 1}, {1, 0, 0}},
      {"past 360 is black", {1.0001f, 1, 1}, {0, 0, 0}},
      {"no saturation", {0.7f, 0, 0.25f}, {0.25f, 0.25f, 0.25f}},
      {"half bright, half saturated", {0, 0.5f, 0.5f}, {0.5f, 0.25f, 0.25f}},
      {"clamped", {0, 1, 2}, {1, 0, 0}},
  };
  for (const auto& c : cases) ExpectColor(ColorUtil::HSB2RGB(c.hsb), c.rgb, c.what);
}

TEST(ColorUtilTest, ConstructorsRoundTripAndText) {
  Color teal{0.2f, 0.6f, 0.5f, 0.8f};
  ColorUtil hsb(teal);
  // Teal has hue 165 degrees, saturation 2/3 and brightness 0.6; its alpha of 0.8 must come back
  // as well.
  ExpectColor(hsb.ToColor(), teal, "round trip");
  EXPECT_EQ(ColorUtil(0.5f, 1, 0.25f).a, 1);
  EXPECT_EQ(ColorUtil(0.5f, 1, 0.25f).ToString(), "H:0.5 S:1 B:0.25");
}
