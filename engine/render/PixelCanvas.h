// PixelCanvas: an RGBA image that code paints at start-up (the game ships no picture files).
// Pixel (0, 0) is the top-left corner and y grows downwards, as in any image; coordinates are floats
// so that shapes land between pixels, and every edge is anti-aliased by its coverage of the pixel.
// Colours are straight (not premultiplied) alpha; painting blends "source over".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// What a shape is filled with: one colour, or a gradient evaluated per pixel centre.
struct Paint {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  Color from = Color::white();  // the solid colour, or the gradient's colour at its start/centre
  Color to = Color::white();    // the gradient's colour at its end/radius
  Vector2 p0, p1;               // linear: start and end points; radial: centre and (radius, unused)
  float radius = 0;

  Paint() = default;
  Paint(Color c) : from(c), to(c) {}  // NOLINT: a colour is a paint
  static Paint Solid(Color c) { return Paint(c); }
  static Paint Linear(Vector2 start, Vector2 end, Color atStart, Color atEnd);
  static Paint Radial(Vector2 centre, float radius, Color atCentre, Color atRadius);
  Color At(float x, float y) const;
};

class PixelCanvas {
 public:
  PixelCanvas() = default;
  static constexpr int kMaxSide = 8192;
  // A transparent canvas. Sides are kept within 0..kMaxSide.
  PixelCanvas(int width, int height, Color fill = Color::clear());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // Rows of RGBA bytes, top row first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() { return pixels_; }

  // Outside the canvas: GetPixel gives clear and SetPixel does nothing.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Blends `c` over the pixel with the given coverage (0..1).
  void BlendPixel(int x, int y, Color c, float coverage = 1);

  void Clear(Color c = Color::clear());
  void FillRect(Rect r, const Paint& paint);
  void FillCircle(Vector2 centre, float radius, const Paint& paint);
  // An outline of the given width centred on the circle of `radius`.
  void StrokeCircle(Vector2 centre, float radius, float width, const Paint& paint);
  // The band between two radii.
  void FillRing(Vector2 centre, float innerRadius, float outerRadius, const Paint& paint);
  void FillRoundedRect(Rect r, float cornerRadius, const Paint& paint);
  void StrokeRoundedRect(Rect r, float cornerRadius, float width, const Paint& paint);
  // Any simple or self-crossing polygon (even-odd rule), anti-aliased by 4x4 samples per pixel.
  void FillPolygon(const std::vector<Vector2>& points, const Paint& paint);
  void DrawLine(Vector2 a, Vector2 b, float width, const Paint& paint);
  // Text in the default (CJK) font with its top-left corner at `topLeft`; returns its size in pixels.
  Vector2 DrawText(std::string_view utf8, int pixelSize, Vector2 topLeft, Color color);
  // Blends another canvas over this one with its top-left corner at (x, y), tinted by `tint`.
  void Blit(const PixelCanvas& src, int x, int y, Color tint = Color::white());

 private:
  // The pixels a box of pixel centres touches on the canvas (false for a box that is not finite).
  bool PixelBox(float x0, float y0, float x1, float y1, int& ix0, int& iy0, int& ix1, int& iy1) const;
  // Calls cover(px, py) for every pixel centre in the box and blends the paint by what it returns.
  template <class Coverage>
  void Shade(float x0, float y0, float x1, float y1, const Paint& paint, Coverage cover);
  // The same for a shape given by its distance at a pixel centre, cover(distance), and deep(distance,
  // cover): where the cover stays the same for every nearer distance (see the source).
  template <class Distance, class Cover, class Deep>
  void ShadeRows(float x0, float y0, float x1, float y1, const Paint& paint, Distance distance, Cover cover, Deep deep,
                 bool fillDeep);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
