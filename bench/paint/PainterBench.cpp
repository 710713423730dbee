// What the painter's rounded rectangles cost: one fixed, varied set of shapes (button pills,
// panels, small badges and thin rims, from 12 to 680 pixels wide, solid, translucent and shaded top
// to bottom, on canvases of their size) painted by the painter and, in the same run, by measuring
// every pixel of each shape's box (tests/engine/render/ReferencePainter.h, the plain way the
// painter's pixels are checked against). The ratio of the two is the figure to watch; run a Release
// build.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/render/PixelCanvas.h"
#include "tests/engine/render/ReferencePainter.h"

namespace {

using engine::Color;
using engine::Paint;
using engine::PixelCanvas;
using engine::Rect;

struct Shape {
  int width, height;
  Rect rect;
  float radius;
  float rim;  // 0: a fill; otherwise an outline of this width
  Paint paint;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> out;
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const int sizes[][2] = {{680, 180}, {350, 150}, {512, 300}, {512, 420}, {120, 120}, {64, 40}, {12, 12}, {200, 60}};
    for (int i = 0; i < 48; ++i) {
      const auto& size = sizes[i % std::size(sizes)];
      Shape s;
      s.width = size[0];
      s.height = size[1];
      s.rect = {2, 1, s.width - 4.0f, s.height - 3.0f - uniform(0, 10)};
      s.radius = s.rect.height * uniform(0.1f, 0.5f);
      s.rim = i % 4 == 3 ? uniform(2, 8) : 0;
      Color c{uniform(0, 1), uniform(0, 1), uniform(0, 1), 1};
      switch (i % 3) {
        case 0: s.paint = Paint::Solid(c); break;
        case 1: s.paint = Paint::Solid(Color(0, 0, 0, 0.22f)); break;
        default: s.paint = Paint::Linear({0, s.rect.y}, {0, s.rect.yMax()}, Color::Lerp(c, Color::white(), 0.25f), c);
      }
      out.push_back(s);
    }
    return out;
  }();
  return shapes;
}

template <class Paint>
void PaintAll(benchmark::State& state, Paint paint) {
  long long pixels = 0;
  for (auto _ : state) {
    for (const Shape& s : Shapes()) {
      PixelCanvas canvas(s.width, s.height);
      paint(canvas, s);
      benchmark::DoNotOptimize(canvas.pixels().data());
      pixels += static_cast<long long>(s.width) * s.height;
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}

void BM_RoundedRects_Painter(benchmark::State& state) {
  PaintAll(state, [](PixelCanvas& c, const Shape& s) {
    if (s.rim > 0) {
      c.StrokeRoundedRect(s.rect, s.radius, s.rim, s.paint);
    } else {
      c.FillRoundedRect(s.rect, s.radius, s.paint);
    }
  });
}

void BM_RoundedRects_EveryPixelMeasured(benchmark::State& state) {
  PaintAll(state, [](PixelCanvas& c, const Shape& s) {
    if (s.rim > 0) {
      reference::StrokeRoundedRect(c, s.rect, s.radius, s.rim, s.paint);
    } else {
      reference::FillRoundedRect(c, s.rect, s.radius, s.paint);
    }
  });
}

BENCHMARK(BM_RoundedRects_Painter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedRects_EveryPixelMeasured)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
