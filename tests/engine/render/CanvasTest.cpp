#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Text.h"

namespace engine {
namespace {

void ExpectColor(const PixelCanvas& c, int x, int y, Color want, float tol = 0.02f) {
  Color got = c.GetPixel(x, y);
  EXPECT_NEAR(got.r, want.r, tol) << "at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tol) << "at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tol) << "at " << x << "," << y;
  EXPECT_NEAR(got.a, want.a, tol) << "at " << x << "," << y;
}

TEST(PixelCanvas, ShapesCoverInsideLeaveOutsideAndSoftenEdges) {
  PixelCanvas c(64, 64);
  c.FillCircle({20.5f, 20.5f}, 10, Color::red());
  ExpectColor(c, 20, 20, Color::red());
  // The pixel whose centre lies on the rim is half covered.
  EXPECT_NEAR(c.GetPixel(20, 10).a, 0.5f, 0.05f);
  ExpectColor(c, 20, 9, Color::clear());
  ExpectColor(c, 32, 32, Color::clear());

  PixelCanvas ring(64, 64);
  ring.FillRing({32, 32}, 10, 20, Color::blue());
  ExpectColor(ring, 32, 32, Color::clear());  // the hole
  ExpectColor(ring, 32 + 15, 32, Color::blue());
  ExpectColor(ring, 32 + 25, 32, Color::clear());

  PixelCanvas rr(40, 40);
  rr.FillRoundedRect({0, 0, 40, 40}, 12, Color::green());
  ExpectColor(rr, 0, 0, Color::clear());  // cut corner
  ExpectColor(rr, 20, 0, Color::green());
  ExpectColor(rr, 0, 20, Color::green());

  PixelCanvas tri(40, 40);
  tri.FillPolygon({{0, 0}, {40, 0}, {0, 40}}, Color::white());
  ExpectColor(tri, 5, 5, Color::white());
  ExpectColor(tri, 35, 35, Color::clear());
  // Exactly on the diagonal about half the samples are in.
  EXPECT_NEAR(tri.GetPixel(20, 19).a, 0.5f, 0.3f);
}

TEST(PixelCanvas, GradientsAndBlending) {
  PixelCanvas c(101, 1);
  c.FillRect({0, 0, 101, 1}, Paint::Linear({0.5f, 0}, {100.5f, 0}, Color::black(), Color::white()));
  ExpectColor(c, 0, 0, Color::black());
  ExpectColor(c, 50, 0, Color(0.5f, 0.5f, 0.5f, 1));
  ExpectColor(c, 100, 0, Color::white());

  PixelCanvas r(41, 41);
  r.FillCircle({20.5f, 20.5f}, 20, Paint::Radial({20.5f, 20.5f}, 20, Color::white(), Color::black()));
  ExpectColor(r, 20, 20, Color::white());
  EXPECT_LT(r.GetPixel(30, 20).r, 0.6f);

  // Half-transparent red over opaque blue.
  PixelCanvas b(1, 1, Color::blue());
  b.BlendPixel(0, 0, Color(1, 0, 0, 0.5f));
  ExpectColor(b, 0, 0, Color(0.5f, 0, 0.5f, 1));
  // Shapes far outside or not numbers at all touch nothing.
  b.FillCircle({NAN, 0}, 5, Color::red());
  b.FillRect({-1e30f, -1e30f, 2e30f, 2e30f}, Color(0, 1, 0, 0));
  b.FillPolygon({{1e9f, 1e9f}, {2e9f, 1e9f}, {1e9f, 2e9f}}, Color::red());
  ExpectColor(b, 0, 0, Color(0.5f, 0, 0.5f, 1));
  // Out-of-range writes are ignored, reads are clear.
  b.SetPixel(-1, 5, Color::red());
  ExpectColor(b, 3, 3, Color::clear());
}

TEST(Text, ChineseRendersWithAdvancesAndSizes) {
  Engine engine;
  auto [file, index] = Text::FontFile();
  ASSERT_FALSE(file.empty()) << "fontconfig found no font";
  int wide = Text::GlyphAdvance(U'开', 40);
  int narrow = Text::GlyphAdvance(U'i', 40);
  EXPECT_GT(wide, 30);  // a CJK glyph is about one em wide
  EXPECT_LT(narrow, wide);
  Vector2 size = Text::Measure("开始游戏", 40);
  EXPECT_NEAR(size.x, 4 * wide, 2);
  EXPECT_GT(size.y, 40 * 0.9f);
  EXPECT_GT(Text::LineHeight(40), 0);

  PixelCanvas img = Text::Render("开始", 40);
  ASSERT_EQ(img.width(), static_cast<int>(Text::Measure("开始", 40).x));
  int inked = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) inked += img.GetPixel(x, y).a > 0.5f;
  EXPECT_GT(inked, 100);  // glyphs, not tofu boxes or nothing
  EXPECT_TRUE(Text::Render("", 40).empty());

  // A wrapped block is no wider than asked, and taller than one line.
  PixelCanvas block = Text::Render("这是一段需要换行的很长很长的文字", TextStyle{30, false, 120, TextAlign::Left});
  EXPECT_LE(block.width(), 120);
  EXPECT_GT(block.height(), Text::LineHeight(30));
}

}  // namespace
}  // namespace engine
