// The painter's shapes written the plain way: every pixel of the box measured, its coverage taken
// from the signed distance, the paint evaluated and blended through std::lround. The painter must
// leave the same bytes; the tests compare against it and the painter's benchmark times it beside
// the painter.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/PixelCanvas.h"

namespace reference {

using engine::Color;
using engine::Paint;
using engine::PixelCanvas;
using engine::Rect;
using engine::Vector2;

inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Turns a distance to the edge into an antialiased step one pixel wide: -0.5 or deeper inside
// gives 1, exactly on the edge gives 0.5, and 0.5 or more outside gives 0.
inline float CoverFromDistance(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Negative inside, zero on the outline, positive outside. Symmetry folds the point into one
// quadrant, where it is measured against the box shrunk by the radius. For a 10 x 10 box at the
// origin with radius 2, the centre gives qx = qy = -3 and so -3 - 2 = -5, while the corner point
// (10, 10) gives sqrt(8) - 2, about 0.83 outside.
inline float RoundedRectDistance(float px, float py, Rect r, float radius) {
  float hx = r.width / 2, hy = r.height / 2;
  // A radius above half the shorter side is cut to it, which turns the box into a pill. The clamp
  // needs a size that is not negative; the callers return early on a width or height of zero or
  // less.
  radius = std::clamp(radius, 0.0f, std::min(hx, hy));
  float qx = std::fabs(px - (r.x + hx)) - hx + radius;
  float qy = std::fabs(py - (r.y + hy)) - hy + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

inline void BlendPixel(PixelCanvas& canvas, int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) return;
  float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  // Leaving here also keeps oa above zero for the division in mix.
  if (sa <= 0) return;
  uint8_t* p = &canvas.mutablePixels()[(static_cast<size_t>(y) * canvas.width() + x) * 4];
  float da = p[3] / 255.0f;
  float oa = sa + da * (1 - sa);
  // Source-over on straight alpha: both colours are weighted by their alpha, and the sum is
  // divided by the resulting alpha. White at sa 0.5 over opaque black gives oa = 1 and 0.5 per
  // channel, stored as 128.
  auto mix = [&](float s, uint8_t d) { return (s * sa + d / 255.0f * da * (1 - sa)) / oa; };
  p[0] = ToByte(mix(c.r, p[0]));
  p[1] = ToByte(mix(c.g, p[1]));
  p[2] = ToByte(mix(c.b, p[2]));
  p[3] = ToByte(oa);
}

// The box must enclose every pixel the shape touches, since cover is asked for nothing outside it.
// cover receives the pixel's centre and returns 0 to 1.
template <class Coverage>
void Shade(PixelCanvas& canvas, float x0, float y0, float x1, float y1, const Paint& paint, Coverage cover) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
  // Limits the values before the casts to int, which are undefined for floats out of range. A
  // shape wholly to the left ends with ix1 = -1, one wholly to the right starts at w + 1, and
  // either way the loop runs zero times.
  x0 = std::clamp(x0, -1.0f, w + 1);
  x1 = std::clamp(x1, -1.0f, w + 1);
  y0 = std::clamp(y0, -1.0f, h + 1);
  y1 = std::clamp(y1, -1.0f, h + 1);
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(canvas.width() - 1, static_cast<int>(std::ceil(x1)));
  int iy1 = std::min(canvas.height() - 1, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y <= iy1; ++y) {
    for (int x = ix0; x <= ix1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float c = cover(px, py);
      if (c > 0) BlendPixel(canvas, x, y, paint.At(px, py), c);
    }
  }
}

inline void FillRect(PixelCanvas& canvas, Rect r, const Paint& paint) {
  Shade(canvas, r.x, r.y, r.xMax(), r.yMax(), paint, [&](float px, float py) {
    // Length of the overlap between the pixel and the rectangle on this axis: a left edge at 2.25
    // leaves pixel 2 with 0.75. The clamp matters, because two negative overlaps would multiply
    // into a positive coverage.
    float cx = std::clamp(std::min(px + 0.5f, r.xMax()) - std::max(px - 0.5f, r.x), 0.0f, 1.0f);
    float cy = std::clamp(std::min(py + 0.5f, r.yMax()) - std::max(py - 0.5f, r.y), 0.0f, 1.0f);
    return cx * cy;
  });
}

inline void FillCircle(PixelCanvas& canvas, Vector2 c, float radius, const Paint& paint) {
  if (radius <= 0) return;
  // One pixel of margin, because the soft edge reaches half a pixel beyond the radius.
  Shade(canvas, c.x - radius - 1, c.y - radius - 1, c.x + radius + 1, c.y + radius + 1, paint,
        [&](float px, float py) { return CoverFromDistance(Vector2::Distance({px, py}, c) - radius); });
}

inline void FillRing(PixelCanvas& canvas, Vector2 c, float innerRadius, float outerRadius, const Paint& paint) {
  if (outerRadius <= 0 || outerRadius <= innerRadius) return;
  Shade(canvas, c.x - outerRadius - 1, c.y - outerRadius - 1, c.x + outerRadius + 1, c.y + outerRadius + 1, paint,
        [&](float px, float py) {
          float d = Vector2::Distance({px, py}, c);
          // Inside the outer circle and outside the inner one. With radii 3 and 5, d = 4 gives 1
          // and d = 3 gives 0.5.
          return std::min(CoverFromDistance(d - outerRadius), 1 - CoverFromDistance(d - innerRadius));
        });
}

inline void FillRoundedRect(PixelCanvas& canvas, Rect r, float cornerRadius, const Paint& paint) {
  if (r.width <= 0 || r.height <= 0) return;
  Shade(canvas, r.x - 1, r.y - 1, r.xMax() + 1, r.yMax() + 1, paint,
        [&](float px, float py) { return CoverFromDistance(RoundedRectDistance(px, py, r, cornerRadius)); });
}

inline void StrokeRoundedRect(PixelCanvas& canvas, Rect r, float cornerRadius, float width, const Paint& paint) {
  if (r.width <= 0 || r.height <= 0 || width <= 0) return;
  float h = width / 2;
  Shade(canvas, r.x - h - 1, r.y - h - 1, r.xMax() + h + 1, r.yMax() + h + 1, paint, [&](float px, float py) {
    // The absolute distance makes the stroke straddle the outline, half its width on each side,
    // which is why the box grows by h too.
    return CoverFromDistance(std::fabs(RoundedRectDistance(px, py, r, cornerRadius)) - h);
  });
}

inline bool InsidePolygon(const std::vector<Vector2>& pts, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Vector2& a = pts[i];
    const Vector2& b = pts[j];
    // Even-odd rule: each crossing to the right of the point flips the result. Comparing both ends
    // with the same strict test counts a shared vertex once and skips horizontal edges, so the
    // division never sees b.y == a.y.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

inline void FillPolygon(PixelCanvas& canvas, const std::vector<Vector2>& points, const Paint& paint) {
  if (points.size() < 3) return;
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const Vector2& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Shade(canvas, x0, y0, x1, y1, paint, [&](float px, float py) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
      for (int sx = 0; sx < 4; ++sx) {
        // Sixteen samples at offsets -0.375, -0.125, 0.125 and 0.375 from the centre on each axis.
        // They stay within the pixel, so the box above needs no margin; 8 hits give 0.5.
        if (InsidePolygon(points, px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4)) ++hits;
      }
    }
    return hits / 16.0f;
  });
}

inline void DrawLine(PixelCanvas& canvas, Vector2 a, Vector2 b, float width, const Paint& paint) {
  float h = width / 2;
  Vector2 ab = b - a;
  float len2 = ab.sqrMagnitude();
  Shade(canvas, std::min(a.x, b.x) - h - 1, std::min(a.y, b.y) - h - 1, std::max(a.x, b.x) + h + 1,
        std::max(a.y, b.y) + h + 1, paint, [&](float px, float py) {
          Vector2 ap = Vector2{px, py} - a;
          // Position of the nearest point along the segment, held to its ends, which makes the
          // caps round. From (0, 0) to (10, 0), the point (13, 4) gives 1.3, cut to 1, and a
          // distance of 5. Equal end points would divide by zero, so t stays 0 and a dot is drawn.
          float t = len2 > 0 ? std::clamp(Vector2::Dot(ap, ab) / len2, 0.0f, 1.0f) : 0;
          return CoverFromDistance((ap - ab * t).magnitude() - h);
        });
}

}  // namespace reference
