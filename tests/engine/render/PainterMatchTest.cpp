// The painter measures only the ends of each row of a shape and fills the run between at once; its
// pixels must be exactly those of measuring every pixel (ReferencePainter.h), byte for byte, for
// any rectangle, radius, outline width, paint, canvas size and what the canvas held before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/PixelCanvas.h"
#include "tests/engine/render/ReferencePainter.h"

namespace engine {
namespace {

struct Draw {
  const char* name;
  std::function<void(PixelCanvas&)> painter;
  std::function<void(PixelCanvas&)> reference;
};

class Shapes {
 public:
  explicit Shapes(uint32_t seed) : rng_(seed) {}

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Coordinates on the pixel grid, on half pixels or anywhere, some beyond the canvas.
  float Coordinate(float span) {
    float v = Uniform(-0.3f * span, 1.2f * span);
    switch (Int(0, 2)) {
      case 0: return std::round(v);
      case 1: return std::round(v) + 0.5f;
      default: return v;
    }
  }
  Color AnyColor() {
    float alpha = Int(0, 3) == 0 ? 1 : Int(0, 5) == 0 ? Uniform(1, 1.5f) : Uniform(-0.1f, 1);
    return {Uniform(-0.1f, 1.1f), Uniform(0, 1), Uniform(0, 1), alpha};
  }
  Paint AnyPaint(float w, float h) {
    switch (Int(0, 4)) {
      case 0: return Paint::Solid(AnyColor());
      case 1: return Paint::Solid({Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), 1});
      case 2: return Paint::Linear({Coordinate(w), Coordinate(h)}, {Coordinate(w), Coordinate(h)}, AnyColor(), AnyColor());
      case 3: {  // top to bottom, as panels and buttons are shaded; sometimes with no length at all
        float x = Coordinate(w), y = Coordinate(h);
        return Paint::Linear({x, y}, {x, Int(0, 5) ? Coordinate(h) : y}, AnyColor(), AnyColor());
      }
      default: return Paint::Radial({Coordinate(w), Coordinate(h)}, Uniform(0, w), AnyColor(), AnyColor());
    }
  }
  // What the canvas holds before the shape: nothing, one colour, or noise.
  PixelCanvas AnyCanvas() {
    PixelCanvas c(Int(1, 72), Int(1, 72));
    int kind = Int(0, 2);
    if (kind == 1) c.Clear(AnyColor());
    if (kind == 2) {
      for (auto& b : c.mutablePixels()) b = static_cast<uint8_t>(Int(0, 255));
    }
    return c;
  }

  Draw AnyDraw(float w, float h) {
    Rect r{Coordinate(w), Coordinate(h), Uniform(-2, w * 1.2f), Uniform(-2, h * 1.2f)};
    if (Int(0, 6) == 0) r.width = Uniform(0, 2);
    float radius = Int(0, 5) == 0 ? 0 : Int(0, 5) == 0 ? 1e6f : Int(0, 8) == 0 ? -3 : Uniform(0, std::max(w, h) * 0.6f);
    float width = Int(0, 4) == 0 ? Uniform(0, 1.5f) : Uniform(0, 12);
    Paint paint = AnyPaint(w, h);
    Vector2 centre{Coordinate(w), Coordinate(h)};
    float inner = Uniform(-3, w * 0.5f), outer = inner + Uniform(-1, w * 0.5f);
    Vector2 end{Coordinate(w), Coordinate(h)};
    switch (Int(0, 5)) {
      case 0:
        return {"FillRoundedRect", [=](PixelCanvas& c) { c.FillRoundedRect(r, radius, paint); },
                [=](PixelCanvas& c) { reference::FillRoundedRect(c, r, radius, paint); }};
      case 1:
        return {"StrokeRoundedRect", [=](PixelCanvas& c) { c.StrokeRoundedRect(r, radius, width, paint); },
                [=](PixelCanvas& c) { reference::StrokeRoundedRect(c, r, radius, width, paint); }};
      case 2:
        return {"FillCircle", [=](PixelCanvas& c) { c.FillCircle(centre, outer, paint); },
                [=](PixelCanvas& c) { reference::FillCircle(c, centre, outer, paint); }};
      case 3:
        return {"FillRing", [=](PixelCanvas& c) { c.FillRing(centre, inner, outer, paint); },
                [=](PixelCanvas& c) { reference::FillRing(c, centre, inner, outer, paint); }};
      case 4:
        return {"FillRect", [=](PixelCanvas& c) { c.FillRect(r, paint); },
                [=](PixelCanvas& c) { reference::FillRect(c, r, paint); }};
      default:
        return {"DrawLine", [=](PixelCanvas& c) { c.DrawLine(centre, end, width, paint); },
                [=](PixelCanvas& c) { reference::DrawLine(c, centre, end, width, paint); }};
    }
  }

 private:
  std::mt19937 rng_;
};

TEST(PainterMatch, ShapesLeaveTheBytesOfMeasuringEveryPixel) {
  Shapes shapes(20261224);
  int drawn = 0;
  for (int i = 0; i < 2000; ++i) {
    PixelCanvas canvas = shapes.AnyCanvas();
    PixelCanvas expected = canvas;
    // A few shapes over each other, so that blends over partly painted pixels are compared too.
    for (int n = shapes.Int(1, 3); n > 0; --n) {
      Draw draw = shapes.AnyDraw(static_cast<float>(canvas.width()), static_cast<float>(canvas.height()));
      draw.painter(canvas);
      draw.reference(expected);
      ASSERT_EQ(canvas.pixels(), expected.pixels()) << draw.name << " on " << canvas.width() << "x" << canvas.height()
                                                    << ", case " << i;
      ++drawn;
    }
  }
  EXPECT_GT(drawn, 2000);
}

// Polygons, sampled 16 times a pixel, are measured the plain way at a high cost: fewer, smaller cases.
TEST(PainterMatch, PolygonsLeaveTheBytesOfSamplingEveryPixel) {
  Shapes shapes(1224);
  for (int i = 0; i < 300; ++i) {
    PixelCanvas canvas(shapes.Int(1, 40), shapes.Int(1, 40), Color::gray());
    PixelCanvas expected = canvas;
    float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
    std::vector<Vector2> polygon;
    for (int n = shapes.Int(3, 7); n > 0; --n) polygon.push_back({shapes.Coordinate(w), shapes.Coordinate(h)});
    Paint paint = shapes.AnyPaint(w, h);
    canvas.FillPolygon(polygon, paint);
    reference::FillPolygon(expected, polygon, paint);
    ASSERT_EQ(canvas.pixels(), expected.pixels()) << polygon.size() << " points on " << canvas.width() << "x"
                                                  << canvas.height() << ", case " << i;
  }
}

TEST(PainterMatch, ShapesThatAreNotFiniteOrEmptyLeaveTheCanvasAlone) {
  const float nan = std::nanf(""), inf = INFINITY;
  const Rect rects[] = {{nan, 0, 10, 10}, {0, 0, inf, 10}, {0, 0, 0, 10}, {0, 0, 10, -1}, {-inf, 0, inf, 10}};
  for (Rect r : rects) {
    for (float radius : {0.0f, 3.0f, nan, inf}) {
      PixelCanvas canvas(16, 16, Color::gray()), expected = canvas;
      canvas.FillRoundedRect(r, radius, Color::red());
      reference::FillRoundedRect(expected, r, radius, Color::red());
      canvas.StrokeRoundedRect(r, radius, 2, Color::red());
      reference::StrokeRoundedRect(expected, r, radius, 2, Color::red());
      EXPECT_EQ(canvas.pixels(), expected.pixels()) << r.x << " " << r.width << " radius " << radius;
    }
  }
}

// Every byte is the rounded value, halves away from zero, also at the floats nearest each half step,
// whether set one pixel at a time or over the whole canvas.
TEST(PainterMatch, ChannelsRoundAsLroundDoesInPixelsAndClears) {
  PixelCanvas canvas(1, 1);
  auto check = [&](float v) {
    canvas.SetPixel(0, 0, {v, v, v, v});
    ASSERT_EQ(canvas.pixels()[0], reference::ToByte(v)) << v;
  };
  for (int k = 0; k < 256; ++k) {
    float half = (k + 0.5f) / 255.0f;
    float v = half;
    for (int step = 0; step < 64; ++step) v = std::nextafter(v, 0.0f);
    for (int step = 0; step < 128; ++step, v = std::nextafter(v, 2.0f)) check(v);
  }
  for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, std::nanf(""), INFINITY, -INFINITY, 1e-30f}) check(v);

  // A cleared canvas holds the same bytes in every pixel, whether or not its four channels agree.
  const Color fills[] = {Color::clear(), Color::white(), {0.2f, 0.5f, 0.9f, 0.6f}, {0.5f, 0.5f, 0.5f, 0.5f},
                         {-1, 2, std::nanf(""), 0.001f}};
  for (Color fill : fills) {
    PixelCanvas cleared(5, 3, Color::red());
    cleared.Clear(fill);
    const uint8_t want[4] = {reference::ToByte(fill.r), reference::ToByte(fill.g), reference::ToByte(fill.b),
                             reference::ToByte(fill.a)};
    for (size_t i = 0; i < cleared.pixels().size(); ++i) ASSERT_EQ(cleared.pixels()[i], want[i % 4]) << i;
  }
}

}  // namespace
}  // namespace engine
