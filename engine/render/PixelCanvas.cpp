#include "engine/render/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Text.h"

namespace engine {

namespace {

// Rounds to the nearest byte, halves away from zero as std::lround does, without its library call:
// a float of 0..255 plus 0.5 is exact in double, so truncating the sum rounds it. NaN gives 0 (as
// lround's out-of-range result did once cut to a byte).
inline uint8_t ToByte(float v) {
  float s = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  return s >= 0 ? static_cast<uint8_t>(static_cast<int>(static_cast<double>(s) + 0.5)) : 0;
}

// "Source over" of `c` at the given coverage onto one RGBA pixel.
inline void BlendInto(uint8_t* p, Color c, float coverage) {
  float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0) return;
  float da = p[3] / 255.0f;
  float oa = sa + da * (1 - sa);
  auto mix = [&](float s, uint8_t d) { return (s * sa + d / 255.0f * da * (1 - sa)) / oa; };
  p[0] = ToByte(mix(c.r, p[0]));
  p[1] = ToByte(mix(c.g, p[1]));
  p[2] = ToByte(mix(c.b, p[2]));
  p[3] = ToByte(oa);
}

// What a paint puts on pixels, with what does not change from pixel to pixel worked out once. Each
// pixel ends exactly as BlendInto with the paint's colour at its centre leaves it.
class Ink {
 public:
  explicit Ink(const Paint& paint)
      : paint_(paint),
        // A linear gradient along y: x is multiplied by a zero difference, so each row has one colour.
        vertical_(paint.kind == Paint::Kind::Linear && paint.p1.x - paint.p0.x == 0),
        solid_(paint.kind == Paint::Kind::Solid || vertical_) {
    Take(paint.from);
  }
  // Called before each row's pixels, with the row's pixel centre.
  void Row(float py) {
    if (vertical_) Take(paint_.At(0.5f, py));
  }
  void Take(Color c) {
    if (c == colour_ && known_) return;
    colour_ = c;
    float sa = std::clamp(colour_.a, 0.0f, 1.0f);
    // Fully opaque: the destination drops out of the blend (times 1 - sa = 0, over oa = 1).
    opaque_ = solid_ && sa >= 1;
    bytes_[0] = ToByte(colour_.r);
    bytes_[1] = ToByte(colour_.g);
    bytes_[2] = ToByte(colour_.b);
    bytes_[3] = 255;
    known_ = false;
  }
  void Put(uint8_t* p, float px, float py, float coverage) {
    if (coverage == 1) return PutFull(p, px, py);
    BlendInto(p, solid_ ? colour_ : paint_.At(px, py), coverage);
  }
  // Full coverage, where most of a shape's pixels are.
  void PutFull(uint8_t* p, float px, float py) {
    if (opaque_) {
      p[0] = bytes_[0];
      p[1] = bytes_[1];
      p[2] = bytes_[2];
      p[3] = bytes_[3];
    } else if (solid_) {
      // A translucent colour over a run of equal pixels: blend once, copy the result.
      uint32_t before;
      std::memcpy(&before, p, 4);
      if (!known_ || before != lastBefore_) {
        BlendInto(p, colour_, 1);
        std::memcpy(&lastAfter_, p, 4);
        lastBefore_ = before;
        known_ = true;
      } else {
        std::memcpy(p, &lastAfter_, 4);
      }
    } else {
      BlendInto(p, paint_.At(px, py), 1);
    }
  }

 private:
  const Paint& paint_;
  bool vertical_;
  bool solid_;  // one colour for the whole shape, or for each row
  bool opaque_ = false;
  Color colour_;
  uint8_t bytes_[4];
  bool known_ = false;
  uint32_t lastBefore_ = 0, lastAfter_ = 0;
};

// Coverage of a pixel by the inside of a signed distance (negative inside), one pixel of softening.
float CoverFromDistance(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float RoundedRectDistance(float px, float py, Rect r, float radius) {
  float hx = r.width / 2, hy = r.height / 2;
  radius = std::clamp(radius, 0.0f, std::min(hx, hy));
  float qx = std::fabs(px - (r.x + hx)) - hx + radius;
  float qy = std::fabs(py - (r.y + hy)) - hy + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace

Paint Paint::Linear(Vector2 start, Vector2 end, Color atStart, Color atEnd) {
  Paint p;
  p.kind = Kind::Linear;
  p.p0 = start;
  p.p1 = end;
  p.from = atStart;
  p.to = atEnd;
  return p;
}

Paint Paint::Radial(Vector2 centre, float radius, Color atCentre, Color atRadius) {
  Paint p;
  p.kind = Kind::Radial;
  p.p0 = centre;
  p.radius = radius;
  p.from = atCentre;
  p.to = atRadius;
  return p;
}

Color Paint::At(float x, float y) const {
  switch (kind) {
    case Kind::Solid:
      return from;
    case Kind::Linear: {
      Vector2 d = p1 - p0;
      float len2 = d.sqrMagnitude();
      float t = len2 > 0 ? Vector2::Dot(Vector2{x, y} - p0, d) / len2 : 0;
      return Color::Lerp(from, to, t);
    }
    case Kind::Radial: {
      float t = radius > 0 ? Vector2::Distance({x, y}, p0) / radius : 0;
      return Color::Lerp(from, to, t);
    }
  }
  return from;
}

PixelCanvas::PixelCanvas(int width, int height, Color fill)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
  Clear(fill);
}

Color PixelCanvas::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void PixelCanvas::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void PixelCanvas::BlendPixel(int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  BlendInto(&pixels_[(static_cast<size_t>(y) * width_ + x) * 4], c, coverage);
}

void PixelCanvas::Clear(Color c) {
  const uint8_t bytes[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  if (bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3]) {
    std::fill(pixels_.begin(), pixels_.end(), bytes[0]);  // transparent black above all: a memset
    return;
  }
  uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], &pixel, 4);
}

bool PixelCanvas::PixelBox(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  // Only the canvas is visited, however large the shape.
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  x0 = std::clamp(x0, -1.0f, w + 1);
  x1 = std::clamp(x1, -1.0f, w + 1);
  y0 = std::clamp(y0, -1.0f, h + 1);
  y1 = std::clamp(y1, -1.0f, h + 1);
  ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)));
  iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)));
  return true;
}

template <class Coverage>
void PixelCanvas::Shade(float x0, float y0, float x1, float y1, const Paint& paint, Coverage cover) {
  int ix0, iy0, ix1, iy1;
  if (!PixelBox(x0, y0, x1, y1, ix0, iy0, ix1, iy1)) return;
  Ink ink(paint);
  for (int y = iy0; y <= iy1; ++y) {
    uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    float py = y + 0.5f;
    ink.Row(py);
    for (int x = ix0; x <= ix1; ++x) {
      float px = x + 0.5f;
      float c = cover(px, py);
      if (c > 0) ink.Put(row + static_cast<size_t>(x) * 4, px, py, c);
    }
  }
}

// For shapes whose distance along any row only falls and then rises (rounded rectangles, circles):
// a pixel between two that are deep (cover(d) constant for every nearer distance: full inside a
// fill, nothing in an outline's hole) is deep too. So each row is measured from both ends inwards
// only up to its first deep pixel, and the run between is filled at once or skipped.
template <class Distance, class Cover, class Deep>
void PixelCanvas::ShadeRows(float x0, float y0, float x1, float y1, const Paint& paint, Distance distance, Cover cover,
                            Deep deep, bool fillDeep) {
  int ix0, iy0, ix1, iy1;
  if (!PixelBox(x0, y0, x1, y1, ix0, iy0, ix1, iy1)) return;
  Ink ink(paint);
  for (int y = iy0; y <= iy1; ++y) {
    uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    float py = y + 0.5f;
    ink.Row(py);
    auto edge = [&](int x) {  // shades one measured pixel; true when it is deep
      float px = x + 0.5f;
      float d = distance(px, py);
      float c = cover(d);
      if (deep(d, c)) return true;
      if (c > 0) ink.Put(row + static_cast<size_t>(x) * 4, px, py, c);
      return false;
    };
    int first = ix0;
    while (first <= ix1 && !edge(first)) ++first;
    if (first > ix1) continue;
    int last = ix1;
    while (last > first && !edge(last)) --last;
    if (!fillDeep) continue;
    for (int x = first; x <= last; ++x) ink.PutFull(row + static_cast<size_t>(x) * 4, x + 0.5f, py);
  }
}

void PixelCanvas::FillRect(Rect r, const Paint& paint) {
  Shade(r.x, r.y, r.xMax(), r.yMax(), paint, [&](float px, float py) {
    float cx = std::clamp(std::min(px + 0.5f, r.xMax()) - std::max(px - 0.5f, r.x), 0.0f, 1.0f);
    float cy = std::clamp(std::min(py + 0.5f, r.yMax()) - std::max(py - 0.5f, r.y), 0.0f, 1.0f);
    return cx * cy;
  });
}

void PixelCanvas::FillCircle(Vector2 c, float radius, const Paint& paint) {
  if (radius <= 0) return;
  ShadeRows(
      c.x - radius - 1, c.y - radius - 1, c.x + radius + 1, c.y + radius + 1, paint,
      [&](float px, float py) { return Vector2::Distance({px, py}, c); },
      [&](float d) { return CoverFromDistance(d - radius); }, [](float, float cover) { return cover == 1; }, true);
}

void PixelCanvas::FillRing(Vector2 c, float innerRadius, float outerRadius, const Paint& paint) {
  if (outerRadius <= 0 || outerRadius <= innerRadius) return;
  ShadeRows(
      c.x - outerRadius - 1, c.y - outerRadius - 1, c.x + outerRadius + 1, c.y + outerRadius + 1, paint,
      [&](float px, float py) { return Vector2::Distance({px, py}, c); },
      [&](float d) { return std::min(CoverFromDistance(d - outerRadius), 1 - CoverFromDistance(d - innerRadius)); },
      // In the hole: nearer to the centre the inner term stays 0, so the cover does.
      [&](float d, float) { return CoverFromDistance(d - innerRadius) == 1; }, false);
}

void PixelCanvas::StrokeCircle(Vector2 c, float radius, float width, const Paint& paint) {
  FillRing(c, radius - width / 2, radius + width / 2, paint);
}

void PixelCanvas::FillRoundedRect(Rect r, float cornerRadius, const Paint& paint) {
  if (r.width <= 0 || r.height <= 0) return;
  ShadeRows(
      r.x - 1, r.y - 1, r.xMax() + 1, r.yMax() + 1, paint,
      [&](float px, float py) { return RoundedRectDistance(px, py, r, cornerRadius); },
      [](float d) { return CoverFromDistance(d); },
      [](float, float cover) { return cover == 1; }, true);
}

void PixelCanvas::StrokeRoundedRect(Rect r, float cornerRadius, float width, const Paint& paint) {
  if (r.width <= 0 || r.height <= 0 || width <= 0) return;
  float h = width / 2;
  ShadeRows(
      r.x - h - 1, r.y - h - 1, r.xMax() + h + 1, r.yMax() + h + 1, paint,
      [&](float px, float py) { return RoundedRectDistance(px, py, r, cornerRadius); },
      [&](float d) { return CoverFromDistance(std::fabs(d) - h); },
      // Inside the outline's hole: further in, |d| only grows and the cover stays 0.
      [](float d, float cover) { return d <= 0 && cover == 0; }, false);
}

void PixelCanvas::FillPolygon(const std::vector<Vector2>& points, const Paint& paint) {
  if (points.size() < 3) return;
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const Vector2& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  int ix0, iy0, ix1, iy1;
  if (!PixelBox(x0, y0, x1, y1, ix0, iy0, ix1, iy1)) return;
  // A sample (x, y) is inside when an odd number of the edges that span its row cross the row to its
  // right, and an edge crosses at (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x, a value of y alone.
  // So each of a pixel row's four sample rows lists its crossings once, sorted, and a sample counts
  // the crossings beyond it.
  constexpr int kSamples = 4;
  std::vector<float> crossings[kSamples];
  for (auto& row : crossings) row.reserve(points.size());
  Ink ink(paint);
  for (int y = iy0; y <= iy1; ++y) {
    float py = y + 0.5f;
    for (int sy = 0; sy < kSamples; ++sy) {
      float sampleY = py - 0.5f + (sy + 0.5f) / kSamples;
      std::vector<float>& row = crossings[sy];
      row.clear();
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vector2& a = points[i];
        const Vector2& b = points[j];
        if ((a.y > sampleY) == (b.y > sampleY)) continue;
        float at = (b.x - a.x) * (sampleY - a.y) / (b.y - a.y) + a.x;
        if (!std::isnan(at)) row.push_back(at);  // a NaN crossing is never to the right of anything
      }
      std::sort(row.begin(), row.end());
    }
    uint8_t* line = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    ink.Row(py);
    for (int x = ix0; x <= ix1; ++x) {
      float px = x + 0.5f;
      int hits = 0;
      for (const std::vector<float>& row : crossings) {
        if (row.empty()) continue;
        for (int sx = 0; sx < kSamples; ++sx) {
          float sampleX = px - 0.5f + (sx + 0.5f) / kSamples;
          auto beyond = row.end() - std::upper_bound(row.begin(), row.end(), sampleX);
          hits += static_cast<int>(beyond & 1);
        }
      }
      if (hits > 0) ink.Put(line + static_cast<size_t>(x) * 4, px, py, hits / 16.0f);
    }
  }
}

void PixelCanvas::DrawLine(Vector2 a, Vector2 b, float width, const Paint& paint) {
  float h = width / 2;
  Vector2 ab = b - a;
  float len2 = ab.sqrMagnitude();
  Shade(std::min(a.x, b.x) - h - 1, std::min(a.y, b.y) - h - 1, std::max(a.x, b.x) + h + 1,
        std::max(a.y, b.y) + h + 1, paint, [&](float px, float py) {
          Vector2 ap = Vector2{px, py} - a;
          float t = len2 > 0 ? std::clamp(Vector2::Dot(ap, ab) / len2, 0.0f, 1.0f) : 0;
          return CoverFromDistance((ap - ab * t).magnitude() - h);
        });
}

Vector2 PixelCanvas::DrawText(std::string_view utf8, int pixelSize, Vector2 topLeft, Color color) {
  PixelCanvas glyphs = Text::Render(utf8, pixelSize);
  if (!std::isfinite(topLeft.x) || !std::isfinite(topLeft.y)) return {};
  float limit = static_cast<float>(kMaxSide) * 2;
  Blit(glyphs, static_cast<int>(std::lround(std::clamp(topLeft.x, -limit, limit))),
       static_cast<int>(std::lround(std::clamp(topLeft.y, -limit, limit))), color);
  return {static_cast<float>(glyphs.width()), static_cast<float>(glyphs.height())};
}

void PixelCanvas::Blit(const PixelCanvas& src, int x, int y, Color tint) {
  for (int sy = 0; sy < src.height(); ++sy) {
    for (int sx = 0; sx < src.width(); ++sx) {
      Color c = src.GetPixel(sx, sy) * tint;
      BlendPixel(x + sx, y + sy, c, 1);
    }
  }
}

}  // namespace engine
