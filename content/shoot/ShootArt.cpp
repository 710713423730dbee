/*
 * Paints the shooter's pictures in code: the ball, shots, coin, pickups, weapons, night sky and
 * the characters with their prices and colliders. An accessor of ShootArt fills its own slot on
 * first use by asking the paint cache for a sprite, handing over a painter for the cache to call;
 * the painter makes a canvas and draws on it, mostly through a Pen that turns local units into
 * pixels. Shapes are laid down back to front, so the order of the drawing calls is part of each
 * picture. Rocket, bomb and gun have one drawing routine each, used both for the sprite and,
 * through a smaller pen, for the icon of the pickup.
 */
#include "content/shoot/ShootArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "content/art/PaintCache.h"
#include "engine/render/PixelCanvas.h"

namespace content::shoot {

using engine::Color;
using engine::Paint;
using engine::PixelCanvas;
using engine::Vector2;

namespace {

// One palette for the whole shooter: bright, friendly colours with a deep ink outline, on a night
// sky of navy and purple.
namespace Pal {
// The default outline colour of InkPoly and InkCircle, so a change here shows in nearly all
// pictures at once. PaintBall passes a grey of its own instead.
constexpr Color Ink = Color::FromBytes(0x1d, 0x11, 0x47);
constexpr Color White = Color::FromBytes(0xff, 0xff, 0xff);
constexpr Color Cyan = Color::FromBytes(0x4a, 0xd8, 0xff);
constexpr Color CyanLight = Color::FromBytes(0xb4, 0xf2, 0xff);
constexpr Color CyanDark = Color::FromBytes(0x17, 0x86, 0xd0);
constexpr Color Pink = Color::FromBytes(0xff, 0x5c, 0x9d);
constexpr Color PinkLight = Color::FromBytes(0xff, 0xa8, 0xcb);
constexpr Color PinkDark = Color::FromBytes(0xc2, 0x25, 0x66);
constexpr Color Yellow = Color::FromBytes(0xff, 0xd8, 0x47);
constexpr Color YellowLight = Color::FromBytes(0xff, 0xf3, 0xa8);
constexpr Color Gold = Color::FromBytes(0xf5, 0xa6, 0x23);
constexpr Color GoldDark = Color::FromBytes(0xb8, 0x5c, 0x08);
constexpr Color Orange = Color::FromBytes(0xff, 0x8a, 0x3d);
constexpr Color OrangeDark = Color::FromBytes(0xd1, 0x4b, 0x14);
constexpr Color Green = Color::FromBytes(0x6b, 0xe3, 0x6b);
constexpr Color GreenLight = Color::FromBytes(0xc0, 0xf7, 0xa8);
constexpr Color GreenDark = Color::FromBytes(0x23, 0x99, 0x4a);
constexpr Color Purple = Color::FromBytes(0xa8, 0x78, 0xff);
constexpr Color PurpleLight = Color::FromBytes(0xd8, 0xc4, 0xff);
constexpr Color PurpleDark = Color::FromBytes(0x5b, 0x35, 0xc4);
constexpr Color Red = Color::FromBytes(0xff, 0x55, 0x5a);
constexpr Color RedLight = Color::FromBytes(0xff, 0xa7, 0x8f);
constexpr Color RedDark = Color::FromBytes(0xc0, 0x22, 0x3a);
constexpr Color Steel = Color::FromBytes(0xe4, 0xea, 0xf8);
constexpr Color SteelDark = Color::FromBytes(0x86, 0x8f, 0xb8);
constexpr Color Glass = Color::FromBytes(0x2c, 0x3c, 0x8e);
constexpr Color GlassLight = Color::FromBytes(0x79, 0xc8, 0xff);
constexpr Color Flame = Color::FromBytes(0xff, 0x7a, 0x1a);
constexpr Color Blush = Color::FromBytes(0xff, 0x7e, 0xb0);
}  // namespace Pal

// Replaces the alpha of the colour rather than multiplying it, so a colour that is already
// translucent loses its old alpha.
Color Alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Grey(float v, float a = 1) { return {v, v, v, a}; }

// Draws in local units, y up, around an origin: shapes are described in world units of the sprite
// and placed on the canvas through the pen, which can be moved, turned and scaled (an icon inside a
// badge is the sprite's own picture drawn by a smaller, turned pen).
struct Pen {
  // Borrowed, not owned: the canvas must outlive the pen and the pens made from it by Sub, and
  // must not move meanwhile. The painters therefore keep both as locals and give the canvas away
  // only after the last stroke.
  PixelCanvas* canvas;
  Vector2 origin;  // pixel position of the local origin
  Vector2 ux, uy;  // pixel steps of local +x and +y
  // Equal to the length of both ux and uy, which stay at right angles. Radii and line widths are
  // scaled by this one number, so a pen stretched along one axis only would place points correctly
  // but still draw round circles and even lines.
  float k;         // pixels per local unit

  // The y step is negative because canvas rows count downwards while local y points up. With 96
  // pixels per unit and the origin at (72, 72), the local point (0.5, 0.25) lands on pixel (120,
  // 48).
  static Pen Centred(PixelCanvas& c, float pixelsPerUnit, Vector2 originPixels) {
    return {&c, originPixels, {pixelsPerUnit, 0}, {0, -pixelsPerUnit}, pixelsPerUnit};
  }
  Vector2 P(Vector2 w) const { return origin + ux * w.x + uy * w.y; }
  std::vector<Vector2> P(const std::vector<Vector2>& points) const {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (Vector2 w : points) out.push_back(P(w));
    return out;
  }
  // Makes a child pen whose origin is `at` in this pen's units and whose axes are turned
  // counter-clockwise by `degrees`, as seen with y up. Scaling touches the steps and k together,
  // so outlines shrink along with the shapes: a rocket drawn at scale 0.5 has an outline half as
  // wide. The offset itself is not scaled, since it is placed with the parent's steps.
  Pen Sub(Vector2 at, float degrees = 0, float scale = 1) const {
    float a = degrees * engine::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    Vector2 nx = ux * cs + uy * sn, ny = uy * cs - ux * sn;
    return {canvas, P(at), nx * scale, ny * scale, k * scale};
  }
  // Gradient ends are given in local units like the shapes, so the shading moves, turns and
  // shrinks with the pen instead of staying fixed to the canvas.
  Paint Lin(Vector2 a, Vector2 b, Color ca, Color cb) const { return Paint::Linear(P(a), P(b), ca, cb); }
  Paint Rad(Vector2 c, float r, Color ca, Color cb) const { return Paint::Radial(P(c), r * k, ca, cb); }

  void Circle(Vector2 c, float r, const Paint& paint) const { canvas->FillCircle(P(c), r * k, paint); }
  void Ring(Vector2 c, float r0, float r1, const Paint& paint) const { canvas->FillRing(P(c), r0 * k, r1 * k, paint); }
  void Poly(const std::vector<Vector2>& points, const Paint& paint) const { canvas->FillPolygon(P(points), paint); }
  void Line(Vector2 a, Vector2 b, float width, const Paint& paint) const {
    canvas->DrawLine(P(a), P(b), width * k, paint);
  }
  void Path(const std::vector<Vector2>& points, float width, const Paint& paint, bool closed) const {
    for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], width, paint);
    // Two points are left open even when `closed` is set, as the closing edge would only run back
    // over the one line there is and paint a translucent colour twice.
    if (closed && points.size() > 2) Line(points.back(), points.front(), width, paint);
  }
  // A rounded box: straight on the canvas when the pen is not turned, else a polygon.
  void Box(Vector2 c, Vector2 size, float r, const Paint& paint) const;
  // A shape with an ink outline of width w outside it.
  void InkPoly(const std::vector<Vector2>& points, const Paint& fill, float w, Color ink = Pal::Ink) const {
    // The stroke is centred on the edge, so half of it falls inside the shape. Drawn at 2 * w and
    // then covered by the fill, it leaves exactly w showing outside. The fill has to come second
    // and be opaque, or the inner half of the stroke shows through.
    Path(points, 2 * w, ink, true);
    Poly(points, fill);
  }
  void InkCircle(Vector2 c, float r, const Paint& fill, float w, Color ink = Pal::Ink) const {
    // The ink is a full disc of radius r + w, not a ring, so a translucent fill would be darkened
    // by the ink beneath it. Callers that want a see-through layer put it on top with Circle.
    Circle(c, r + w, ink);
    Circle(c, r, fill);
  }
};

// Steps round the ellipse counter-clockwise in n equal angles and turns the result by `degrees`
// about c. The first point is not repeated at the end, because a closed Path adds the last edge
// itself.
std::vector<Vector2> Ellipse(Vector2 c, float rx, float ry, float degrees = 0, int n = 48) {
  std::vector<Vector2> out;
  float rot = degrees * engine::kDeg2Rad, cs = std::cos(rot), sn = std::sin(rot);
  for (int i = 0; i < n; ++i) {
    float a = 2 * engine::kPi * i / n;
    float x = rx * std::cos(a), y = ry * std::sin(a);
    out.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
  }
  return out;
}

// A rounded box as a polygon (so that a turned pen can draw it): centre, size, corner radius.
std::vector<Vector2> RoundBox(Vector2 c, Vector2 size, float r) {
  // A radius above half the shorter side would push the corner centres past the middle and fold
  // the outline over itself, so it is cut down first. A box of 0.32 by 0.18 with radius 0.04 keeps
  // its radius and has its corner centres 0.12 across and 0.05 up or down from c.
  r = std::min({r, size.x / 2, size.y / 2});
  float hx = size.x / 2 - r, hy = size.y / 2 - r;
  std::vector<Vector2> out;
  const Vector2 corners[4] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
  for (int q = 0; q < 4; ++q) {
    for (int i = 0; i <= 8; ++i) {
      // Corner q covers the quarter turn from q * 90 to (q + 1) * 90 degrees in nine points, 36 in
      // all. The `corners` array must stay in this counter-clockwise order, since the straight
      // sides are simply the edges from the end of one arc to the start of the next.
      float a = engine::kPi / 2 * (q + i / 8.0f);
      out.push_back({c.x + corners[q].x + r * std::cos(a), c.y + corners[q].y + r * std::sin(a)});
    }
  }
  return out;
}

void Pen::Box(Vector2 c, Vector2 size, float r, const Paint& paint) const {
  // The canvas's rounded rectangle has its sides along the pixel axes, so it suits only a pen
  // whose x step has no vertical part and whose y step has no sideways part. The small tolerance
  // absorbs rounding in the sine and cosine of Sub.
  if (std::fabs(ux.y) > 1e-4f || std::fabs(uy.x) > 1e-4f) {
    Poly(RoundBox(c, size, r), paint);
    return;
  }
  // With y flipped, the local lower left corner becomes the lower left in pixels, which has the
  // larger y, so the rectangle is rebuilt from minima and absolute differences. A 1.36 square on a
  // 96 pixel pen centred at (72, 72) gives corners (6.72, 137.28) and (137.28, 6.72), hence a
  // rectangle at (6.72, 6.72) with sides of 130.56.
  Vector2 a = P(c - size * 0.5f), b = P(c + size * 0.5f);
  engine::Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  canvas->FillRoundedRect(rect, r * k, paint);
}

// Returns 2 * points corners, counter-clockwise, with the tips at even indices and the notches at
// odd ones. The first tip points along `degrees`, so the default of 90 stands the star upright,
// and a five-pointed star has a corner every 36 degrees. DrawStar relies on this even and odd
// order for its shading and its lights.
std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points, float degrees = 90) {
  std::vector<Vector2> out;
  for (int i = 0; i < 2 * points; ++i) {
    float a = degrees * engine::kDeg2Rad + engine::kPi * i / points;
    float r = (i % 2 == 0) ? outer : inner;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

std::vector<Vector2> Mirror(std::vector<Vector2> right) {
  // Right half from top to bottom, then the same points mirrored back up: one closed outline.
  std::vector<Vector2> out = right;
  for (auto it = right.rbegin(); it != right.rend(); ++it) {
    // Points on the axis are their own mirror image and would appear twice in a row, so they are
    // skipped. The half {0, 1.1}, {0.2, -0.3}, {0.15, -0.43} gains only {-0.15, -0.43} and {-0.2,
    // -0.3}.
    if (std::fabs(it->x) > 1e-4f) out.push_back({-it->x, it->y});
  }
  return out;
}

// Samples a quadratic Bezier curve into n + 1 points. It starts at a and ends at c but is only
// pulled towards b: halfway along it sits at a quarter of a, half of b and a quarter of c.
std::vector<Vector2> Quad(Vector2 a, Vector2 b, Vector2 c, int n = 12) {
  std::vector<Vector2> out;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n, u = 1 - t;
    out.push_back(a * (u * u) + b * (2 * u * t) + c * (t * t));
  }
  return out;
}

// A drop of fire hanging from `top`, `length` long, `width` wide at its round head.
std::vector<Vector2> Drop(Vector2 top, float width, float length) {
  float r = width / 2;
  std::vector<Vector2> out;
  for (int i = 0; i <= 12; ++i) {
    float a = engine::kPi * i / 12;  // the round head, from the right through the top to the left
    out.push_back({top.x + r * std::cos(a), top.y - r + r * std::sin(a)});
  }
  for (int i = 1; i <= 10; ++i) {
    float s = i / 10.0f;
    // The half-width falls as a power of the remaining distance, which bends the flanks inwards
    // towards a thin tip. At s = 1 it is zero, so the last step is the tip itself.
    out.push_back({top.x - r * std::pow(1 - s, 1.4f), top.y - r - (length - r) * s});
  }
  // Starts at 9 and stops at 1 because the tip and the right end of the head are already in the
  // list.
  for (int i = 9; i >= 1; --i) {
    float s = i / 10.0f;
    out.push_back({top.x + r * std::pow(1 - s, 1.4f), top.y - r - (length - r) * s});
  }
  return out;
}

// Four drops, each laid over the last: a faint halo, the flame, a hotter inner flame and a white
// core. The inner three share the same top, so the heat gathers at the nozzle and the colours fade
// towards the tip. Characters and the rocket call this first, so that their bodies cover the round
// head of the flame.
void Fire(const Pen& p, Vector2 top, float width, float length) {
  p.Poly(Drop({top.x, top.y + width * 0.1f}, width * 1.35f, length * 1.12f), Alpha(Pal::Flame, 0.3f));
  p.Poly(Drop(top, width, length), p.Lin(top, {top.x, top.y - length}, Pal::Yellow, Alpha(Pal::Flame, 0.85f)));
  p.Poly(Drop(top, width * 0.62f, length * 0.68f), p.Lin(top, {top.x, top.y - length * 0.7f}, Pal::White, Pal::Yellow));
  p.Poly(Drop(top, width * 0.3f, length * 0.38f), Pal::White);
}

// A glossy highlight: a soft white oval.
void Gloss(const Pen& p, Vector2 c, float rx, float ry, float degrees, float alpha) {
  p.Poly(Ellipse(c, rx, ry, degrees, 32), Alpha(Pal::White, alpha));
}

void Eye(const Pen& p, Vector2 c, float r, Vector2 look, float ink) {
  p.InkCircle(c, r, Pal::White, ink);
  // `look` is a direction of length about 1 at most. The pupil's centre then moves by 0.32 r and
  // its edge reaches 0.32 + 0.58 = 0.9 r, still inside the white; beyond a length of about 1.3 it
  // would cross the outline.
  Vector2 pupil = c + look * (r * 0.32f);
  p.Circle(pupil, r * 0.58f, Pal::Ink);
  p.Circle(pupil + Vector2{-r * 0.2f, r * 0.22f}, r * 0.22f, Pal::White);
}

void Smile(const Pen& p, Vector2 c, float width, float depth, float line, const Paint& paint) {
  // The curve sinks only half as far as its middle control point, so that point is put at twice
  // the depth. A smile of depth 0.07 has its control point 0.14 below the corners and its lowest
  // point 0.07 below them.
  p.Path(Quad({c.x - width / 2, c.y}, {c.x, c.y - depth * 2}, {c.x + width / 2, c.y}, 10), line, paint, false);
}

// ---------------------------------------------------------------------------------------------
// Pictures shared by a sprite and the icon of its item.

// A rocket pointing up along local +y, centred on its body; about 0.8 wide, 1.6 tall without flame.
void DrawRocket(const Pen& p, float flame) {
  const float w = 0.055f;
  if (flame > 0) Fire(p, {0, -0.5f}, 0.26f, flame);
  // Fins behind the body.
  std::vector<Vector2> fin{{0.12f, 0.05f}, {0.36f, -0.3f}, {0.37f, -0.58f}, {0.14f, -0.42f}};
  // The left fin is the right one with x negated. Both start at x = 0.12, inside the body's
  // half-width of 0.2, so the body painted later hides their roots.
  std::vector<Vector2> finL;
  for (auto v : fin) finL.push_back({-v.x, v.y});
  p.InkPoly(fin, p.Lin({0, 0}, {0.37f, -0.5f}, Pal::Pink, Pal::PinkDark), w);
  p.InkPoly(finL, p.Lin({0, 0}, {-0.37f, -0.5f}, Pal::Pink, Pal::PinkDark), w);
  // The nozzle.
  p.InkPoly({{-0.13f, -0.4f}, {0.13f, -0.4f}, {0.16f, -0.52f}, {-0.16f, -0.52f}},
            p.Lin({-0.16f, 0}, {0.16f, 0}, Pal::SteelDark, Pal::Ink), w);
  // The body: a cylinder with an ogive nose.
  std::vector<Vector2> right{{0, 1.1f}};
  for (int i = 1; i <= 8; ++i) {
    float t = i / 8.0f;
    // A quarter of an ellipse from the point down to the full half-width: at t = 0 it is at (0,
    // 1.1), at t = 1 at (0.2, 0.55), where the straight sides begin.
    right.push_back({0.2f * std::sqrt(1 - (1 - t) * (1 - t)), 1.1f - 0.55f * t});
  }
  right.push_back({0.2f, -0.3f});
  right.push_back({0.15f, -0.43f});
  auto body = Mirror(right);
  p.InkPoly(body, p.Lin({-0.2f, 0}, {0.2f, 0}, Pal::White, Pal::SteelDark), w);
  // The red nose and the band under it.
  std::vector<Vector2> noseR{{0, 1.1f}};
  for (int i = 1; i <= 8; ++i) {
    float t = i / 8.0f;
    // The same curve as the top of the body, so the coloured nose lies exactly within the body's
    // outline. The two loops have to change together, as does the ink line at y = 0.55, which
    // covers the seam where the nose ends.
    noseR.push_back({0.2f * std::sqrt(1 - (1 - t) * (1 - t)), 1.1f - 0.55f * t});
  }
  p.Poly(Mirror(noseR), p.Lin({-0.2f, 0}, {0.2f, 0}, Pal::PinkLight, Pal::PinkDark));
  p.Line({-0.2f, 0.55f}, {0.2f, 0.55f}, 0.05f, Pal::Ink);
  p.Poly({{-0.2f, -0.18f}, {0.2f, -0.18f}, {0.2f, -0.28f}, {-0.2f, -0.28f}}, Alpha(Pal::Pink, 0.9f));
  // The window.
  p.InkCircle({0, 0.22f}, 0.1f, p.Rad({-0.03f, 0.26f}, 0.14f, Pal::GlassLight, Pal::Glass), 0.045f);
  p.Circle({-0.03f, 0.25f}, 0.03f, Alpha(Pal::White, 0.9f));
  // A shine down the left of the body.
  p.Line({-0.1f, 0.45f}, {-0.1f, -0.1f}, 0.045f, Alpha(Pal::White, 0.75f));
}

// A round bomb with its cap, fuse and spark; the ball is centred on the local origin, radius 0.56.
void DrawBomb(const Pen& p, bool spark) {
  const float w = 0.06f;
  // The ball's centre is 0.1 below the pen's origin, leaving the upper part for the cap and fuse.
  // The ball's shading, star and shine are placed from c, while the cap, fuse and spark have
  // positions of their own.
  Vector2 c{0, -0.1f};
  float r = 0.56f;
  // The fuse, curling off to the right from the cap.
  auto fuse = Quad({0, 0.5f}, {0.02f, 0.72f}, {0.3f, 0.64f}, 10);
  // An open curve cannot go through InkPoly, so the outline is made by hand: the same path first
  // in ink, wider by w on either side, then in the rope colour. The cap comes afterwards and hides
  // the lower end.
  p.Path(fuse, 0.1f + 2 * w, Pal::Ink, false);
  p.Path(fuse, 0.1f, Color::FromBytes(0xe8, 0xc8, 0x8c), false);
  // The cap.
  p.InkPoly(RoundBox({0, 0.46f}, {0.32f, 0.18f}, 0.04f), p.Lin({-0.16f, 0}, {0.16f, 0}, Pal::Steel, Pal::SteelDark), w);
  // The ball: deep violet, lit from the upper left, with a bright band to show its spin.
  p.InkCircle(c, r, p.Rad({-0.2f, 0.1f}, 0.85f, Color::FromBytes(0x6a, 0x5a, 0xc8), Color::FromBytes(0x22, 0x17, 0x58)),
              w);
  // A pink star off the middle shows the spin.
  p.Poly(Star({c.x + 0.16f, c.y - 0.16f}, 0.2f, 0.09f, 5, 80), Alpha(Pal::Pink, 0.95f));
  p.Poly(Star({c.x + 0.15f, c.y - 0.14f}, 0.11f, 0.05f, 5, 80), Alpha(Pal::PinkLight, 0.8f));
  // Darkens only the outer 16 percent of the radius. The gradient runs from clear at the centre to
  // half-opaque ink at the rim, which makes the flat disc look round.
  p.Ring(c, r * 0.84f, r, p.Rad(c, r, Alpha(Pal::Ink, 0), Alpha(Pal::Ink, 0.5f)));
  Gloss(p, {c.x - 0.22f, c.y + 0.24f}, 0.17f, 0.1f, 40, 0.75f);
  p.Circle({c.x - 0.05f, c.y + 0.37f}, 0.04f, Alpha(Pal::White, 0.7f));
  if (spark) {
    // Just beyond the end of the fuse curve at (0.3, 0.64), so the two need to move together.
    Vector2 s{0.33f, 0.64f};
    p.Circle(s, 0.16f, p.Rad(s, 0.16f, Alpha(Pal::Yellow, 0.85f), Alpha(Pal::Flame, 0)));
    p.Poly(Star(s, 0.18f, 0.06f, 4, 0), Pal::YellowLight);
    p.Poly(Star(s, 0.12f, 0.04f, 4, 45), Pal::White);
  }
}

// A gun barrel pointing up along local +y, its foot at the local origin, 0.9 tall.
void DrawGun(const Pen& p) {
  const float w = 0.045f;
  p.InkPoly(RoundBox({0, 0.48f}, {0.2f, 0.7f}, 0.06f), p.Lin({-0.1f, 0}, {0.1f, 0}, Pal::White, Pal::SteelDark), w);
  p.Line({-0.04f, 0.2f}, {-0.04f, 0.72f}, 0.035f, Alpha(Pal::White, 0.9f));
  // The muzzle ring and the mount.
  p.InkPoly(RoundBox({0, 0.8f}, {0.27f, 0.1f}, 0.04f), p.Lin({-0.13f, 0}, {0.13f, 0}, Pal::Steel, Pal::SteelDark), w);
  p.InkPoly(RoundBox({0, 0.13f}, {0.32f, 0.22f}, 0.07f), p.Lin({0, 0.24f}, {0, 0}, Pal::Orange, Pal::OrangeDark), w);
  p.Line({-0.08f, 0.17f}, {0.08f, 0.17f}, 0.035f, Alpha(Pal::YellowLight, 0.8f));
}

// A zigzag bolt down a beam, centred, about 1 tall.
void DrawBolt(const Pen& p) {
  std::vector<Vector2> bolt{{0.12f, 0.5f}, {-0.22f, 0.02f}, {-0.02f, 0.02f}, {-0.14f, -0.5f},
                            {0.24f, 0.08f}, {0.03f, 0.08f}, {0.16f, 0.5f}};
  // A soft glow behind it.
  p.Circle({0, 0}, 0.5f, p.Rad({0, 0}, 0.5f, Alpha(Pal::White, 0.55f), Alpha(Pal::White, 0)));
  p.InkPoly(bolt, p.Lin({0, 0.5f}, {0, -0.5f}, Pal::White, Pal::YellowLight), 0.05f);
}

// ---------------------------------------------------------------------------------------------
// The sprites.

PixelCanvas PaintBall() {
  // At 80 pixels per unit the canvas reaches 1.5 units from its centre. The knobs come to 1.34 +
  // 0.1 + 0.05 = 1.49, outline included, so there is no room for longer spikes without a larger
  // canvas.
  constexpr int kSide = 240;
  PixelCanvas c(kSide, kSide);
  Pen p = Pen::Centred(c, 80, {kSide / 2.0f, kSide / 2.0f});
  // This picture uses greys and white only and takes no hue from the palette, so a colour
  // multiplied over it would set the hue while keeping the shading.
  const Color ink = Grey(0.3f);
  const float w = 0.05f;
  // A crown of ten short spikes with round knobs.
  constexpr int kSpikes = 10;
  std::vector<std::vector<Vector2>> stalks;
  std::vector<Vector2> knobs;
  for (int i = 0; i < kSpikes; ++i) {
    // The half step puts a gap, not a spike, straight up: the first two neighbours of the top
    // stand at 108 and 72 degrees.
    float a = engine::kPi / 2 + 2 * engine::kPi * (i + 0.5f) / kSpikes;
    Vector2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    stalks.push_back({d * 1.0f + n * 0.1f, d * 1.32f + n * 0.05f, d * 1.32f - n * 0.05f, d * 1.0f - n * 0.1f});
    knobs.push_back(d * 1.34f);
  }
  // All the ink goes down before any fill. Finishing the stalk first and then the knob would draw
  // the knob's dark ring across the stalk's end; this way the fills merge into one spike. The body
  // follows and covers the stalks' feet, which begin at 1.0, inside its radius of 1.13.
  for (size_t i = 0; i < stalks.size(); ++i) {
    p.Path(stalks[i], 2 * w, ink, true);
    p.Circle(knobs[i], 0.1f + w, ink);
  }
  for (size_t i = 0; i < stalks.size(); ++i) {
    p.Poly(stalks[i], Grey(0.7f));
    p.Circle(knobs[i], 0.1f, p.Rad(knobs[i] + Vector2{-0.04f, 0.04f}, 0.14f, Grey(1), Grey(0.72f)));
  }
  // The body.
  p.InkCircle({0, 0}, 1.13f, p.Rad({-0.4f, 0.45f}, 1.75f, Grey(1), Grey(0.74f)), w, ink);
  p.Ring({0, 0}, 0.95f, 1.13f, p.Rad({0, 0}, 1.13f, Grey(0.6f, 0), Grey(0.6f, 0.3f)));
  // Soft spots near the rim, the centre left calm for the count.
  const Vector2 spots[] = {{0.74f, 0.58f}, {0.98f, -0.18f}, {-0.97f, -0.2f}, {0.3f, 0.92f}, {-0.72f, -0.72f}};
  const float spotR[] = {0.12f, 0.08f, 0.09f, 0.07f, 0.06f};
  for (int i = 0; i < 5; ++i) {
    p.Circle(spots[i], spotR[i], Grey(0.62f, 0.5f));
    p.Circle(spots[i] + Vector2{-0.02f, 0.02f}, spotR[i] * 0.6f, Grey(0.55f, 0.35f));
  }
  Gloss(p, {-0.55f, 0.6f}, 0.32f, 0.16f, 40, 0.9f);
  p.Circle({-0.86f, 0.28f}, 0.06f, Grey(1, 0.8f));
  // A small happy face, low under the count.
  for (float side : {-1.0f, 1.0f}) {
    Vector2 e{side * 0.3f, -0.66f};
    p.Circle(e, 0.15f + 0.04f, ink);
    p.Circle(e, 0.15f, Grey(1));
    Vector2 pupil = e + Vector2{0, 0.03f};
    p.Circle(pupil, 0.09f, Grey(0.16f));
    p.Circle(pupil + Vector2{-0.03f, 0.035f}, 0.032f, Grey(1));
  }
  Smile(p, {0, -0.86f}, 0.16f, 0.04f, 0.045f, ink);
  return c;
}

PixelCanvas PaintBullet() {
  PixelCanvas c(32, 96);
  Pen p = Pen::Centred(c, 120, {16, 48});
  // A warm glow, then a pointed bolt from the tip down to a fading tail, white-hot inside.
  const Color glow = Color::FromBytes(0xff, 0xe2, 0x4a);
  // Three nested boxes shrink to 1, 0.78 and 0.56 of the size while their alpha rises through 0.2,
  // 0.3 and 0.4. Stacked, they approximate a soft glow that is strongest in the middle.
  for (int i = 0; i < 3; ++i) {
    float s = 1.0f - i * 0.22f;
    p.Box({0, -0.01f}, {0.25f * s, 0.78f * s}, 0.12f * s, Alpha(glow, 0.2f + 0.1f * i));
  }
  std::vector<Vector2> bolt{{0, 0.38f}};
  for (int i = 1; i <= 6; ++i) {
    float t = i / 6.0f;
    bolt.push_back({0.08f * std::sin(t * engine::kPi / 2), 0.38f - 0.2f * t});
  }
  // Continues where the tip's loop ended, at (0.08, 0.18), so t = 0 is skipped to avoid a repeated
  // point. The half-width shrinks to a fifth, 0.016, at y = -0.34, which leaves a narrow blunt
  // tail.
  for (int i = 1; i <= 8; ++i) {
    float t = i / 8.0f;
    bolt.push_back({0.08f * (1 - t * t * 0.8f), 0.18f - 0.52f * t});
  }
  p.Poly(Mirror(bolt), p.Lin({0, 0.2f}, {0, -0.36f}, Pal::Yellow, Alpha(Pal::Orange, 0.35f)));
  std::vector<Vector2> core{{0, 0.36f}, {0.04f, 0.26f}, {0.045f, 0.12f}, {0.03f, -0.1f}, {0, -0.16f}};
  p.Poly(Mirror(core), p.Lin({0, 0.1f}, {0, -0.16f}, Pal::White, Alpha(Pal::YellowLight, 0.6f)));
  return c;
}

PixelCanvas PaintCoin() {
  PixelCanvas c(110, 110);
  Pen p = Pen::Centred(c, 100, {55, 55});
  p.Circle({0, 0}, 0.53f, Pal::GoldDark);
  p.Circle({0, 0}, 0.48f, p.Lin({0, 0.48f}, {0, -0.48f}, Pal::YellowLight, Pal::Gold));
  p.Ring({0, 0}, 0.34f, 0.39f, p.Lin({0, 0.4f}, {0, -0.4f}, Pal::Gold, Pal::GoldDark));
  p.Circle({0, 0}, 0.34f, p.Lin({0, 0.34f}, {0, -0.34f}, Pal::Yellow, Color::FromBytes(0xff, 0xb8, 0x2e)));
  // The glyph: an embossed star.
  p.Poly(Star({0.015f, -0.025f}, 0.23f, 0.1f, 5), Alpha(Pal::GoldDark, 0.8f));
  p.Poly(Star({0, 0}, 0.23f, 0.1f, 5), p.Lin({0, 0.23f}, {0, -0.2f}, Pal::White, Pal::YellowLight));
  // Shine.
  Gloss(p, {-0.22f, 0.26f}, 0.14f, 0.06f, 45, 0.75f);
  p.Poly(Star({0.31f, 0.31f}, 0.17f, 0.035f, 4, 0), Pal::White);
  return c;
}

// The falling pickups: a glossy rounded badge of the kind's colour with a white-rimmed icon.
PixelCanvas PaintItem(Color light, Color base, Color dark, const std::function<void(const Pen&)>& icon) {
  PixelCanvas c(144, 144);
  Pen p = Pen::Centred(c, 96, {72, 72});
  p.Box({0, -0.04f}, {1.36f, 1.36f}, 0.4f, Alpha(Pal::Ink, 0.45f));
  p.Box({0, 0}, {1.36f, 1.36f}, 0.4f, Pal::Ink);
  p.Box({0, 0}, {1.27f, 1.27f}, 0.36f, p.Lin({0, 0.6f}, {0, -0.6f}, Pal::White, Pal::PurpleLight));
  p.Box({0, 0}, {1.1f, 1.1f}, 0.28f, p.Lin({0, 0.55f}, {0, -0.55f}, light, dark));
  p.Box({0, -0.05f}, {1.0f, 0.9f}, 0.24f, p.Rad({0, 0.1f}, 0.7f, base, Alpha(dark, 0.4f)));
  // Sparkles in the corners say "pick me".
  p.Poly(Star({-0.35f, -0.36f}, 0.08f, 0.02f, 4, 0), Alpha(Pal::White, 0.8f));
  p.Poly(Star({0.38f, 0.3f}, 0.06f, 0.015f, 4, 0), Alpha(Pal::White, 0.7f));
  icon(p);
  // A glassy sheen over the top half.
  p.Box({0, 0.3f}, {0.92f, 0.34f}, 0.16f, Alpha(Pal::White, 0.2f));
  return c;
}

PixelCanvas PaintHiddenGunsItem() {
  return PaintItem(Color::FromBytes(0xff, 0xc2, 0x7a), Pal::Orange, Pal::OrangeDark, [](const Pen& p) {
    // The outer guns lean away from each other by 12 degrees. The middle one is larger and drawn
    // last, so it stands in front.
    DrawGun(p.Sub({-0.27f, -0.42f}, 12, 0.8f));
    DrawGun(p.Sub({0.27f, -0.42f}, -12, 0.8f));
    DrawGun(p.Sub({0, -0.44f}, 0, 0.95f));
  });
}

PixelCanvas PaintMissileItem() {
  return PaintItem(Pal::PinkLight, Pal::Red, Pal::RedDark,
                   [](const Pen& p) { DrawRocket(p.Sub({0.02f, -0.02f}, -30, 0.5f), 0.5f); });
}

PixelCanvas PaintBombItem() {
  return PaintItem(Pal::PurpleLight, Pal::Purple, Pal::PurpleDark,
                   [](const Pen& p) { DrawBomb(p.Sub({-0.02f, -0.02f}, 0, 0.66f), true); });
}

PixelCanvas PaintLaserItem() {
  return PaintItem(Pal::CyanLight, Pal::Cyan, Pal::CyanDark, [](const Pen& p) {
    DrawBolt(p.Sub({0, 0}, -8, 0.9f));
  });
}

PixelCanvas PaintMissile() {
  PixelCanvas c(64, 192);
  Pen p = Pen::Centred(c, 80, {32, 96});
  // The body sits high so that the flame trails below it.
  DrawRocket(p.Sub({0, 0.08f}, 0, 1.0f), 0.7f);
  return c;
}

PixelCanvas PaintBomb() {
  PixelCanvas c(128, 128);
  Pen p = Pen::Centred(c, 80, {64, 64});
  DrawBomb(p, true);
  return c;
}

PixelCanvas PaintLaser() {
  // These are pixel sizes of the canvas, local to this painter and unrelated to the outline width
  // of the same name used by the characters.
  constexpr int kW = 48, kH = 384;
  PixelCanvas c(kW, kH);
  const Color glow = Pal::Cyan;
  for (int y = 0; y < kH; ++y) {
    float v = 1.0f - (y + 0.5f) / kH;  // 0 at the foot, 1 at the top
    // Full strength up to v = 0.86, then a smooth fade to nothing over the top 14 percent, about
    // 54 rows. The foot is not faded, so the beam starts at full strength where it leaves its
    // source.
    float top = std::clamp((1.0f - v) / 0.14f, 0.0f, 1.0f);
    top = top * top * (3 - 2 * top);
    // Faint lengthwise ripples so the beam does not look flat.
    float ripple = 0.9f + 0.1f * std::sin(v * 38.0f) * std::sin(v * 11.0f + 1.3f);
    for (int x = 0; x < kW; ++x) {
      float u = ((x + 0.5f) / kW) * 2 - 1;  // -1..1 across
      // Two bell curves over the width: a broad one for the glow and a narrow one for the white
      // core. In the middle both are 1, giving opaque white; at u = 0.3 the glow is about 0.61 and
      // the core about 0.01, giving nearly pure cyan at roughly half opacity.
      float g = std::exp(-(u * u) / (2 * 0.3f * 0.3f));
      float core = std::exp(-(u * u) / (2 * 0.1f * 0.1f));
      // A bell curve never quite reaches zero, so the outer 15 percent on each side is also faded
      // linearly, which prevents a visible cut at the canvas border.
      float edge = std::clamp((1 - std::fabs(u)) / 0.15f, 0.0f, 1.0f);
      Color col = Mix(Mix(Pal::CyanDark, glow, std::min(1.0f, g * 1.6f)), Pal::White, core);
      float a = std::min(1.0f, 0.85f * g * ripple + core) * top * edge;
      c.SetPixel(x, y, Alpha(col, a));
    }
  }
  return c;
}

PixelCanvas PaintGun() {
  PixelCanvas c(40, 90);
  // The origin is the middle of the lower edge, as the gun's foot is at its local origin and it
  // only rises from there. gun() gives the sprite a pivot of {0.5, 0} to match, instead of the
  // centre.
  Pen p = Pen::Centred(c, 100, {20, 90});
  DrawGun(p);
  return c;
}

PixelCanvas PaintSpark() {
  PixelCanvas c(32, 32);
  Pen p = Pen::Centred(c, 80, {16, 16});
  p.Circle({0, 0}, 0.2f, p.Rad({0, 0}, 0.2f, Grey(1, 0.85f), Grey(1, 0)));
  p.Poly(Star({0, 0}, 0.19f, 0.045f, 4, 90), Grey(1));
  p.Circle({0, 0}, 0.06f, Grey(1));
  return c;
}

PixelCanvas PaintBackdrop() {
  constexpr int kW = 16, kH = 256;
  PixelCanvas c(kW, kH);
  struct Stop {
    float at;
    Color color;
  };
  // Positions run from 0 at the top row to 1 at the bottom and must rise strictly, because the
  // blend below divides by the distance between neighbours.
  const Stop stops[] = {{0.0f, Color::FromBytes(0x09, 0x08, 0x26)},
                        {0.35f, Color::FromBytes(0x17, 0x12, 0x4e)},
                        {0.7f, Color::FromBytes(0x2d, 0x17, 0x66)},
                        {1.0f, Color::FromBytes(0x4e, 0x23, 0x7c)}};
  for (int y = 0; y < kH; ++y) {
    float t = (y + 0.5f) / kH;
    // Finds the stop above the row; the bound on i keeps stops[i + 1] within the table. For t =
    // 0.5 it stops at i = 1, so f = (0.5 - 0.35) / 0.35, about 0.43, which the smoothing turns
    // into about 0.39 of the way to the third colour.
    size_t i = 0;
    while (i + 2 < std::size(stops) && t > stops[i + 1].at) ++i;
    float f = (t - stops[i].at) / (stops[i + 1].at - stops[i].at);
    Color col = Mix(stops[i].color, stops[i + 1].color, f * f * (3 - 2 * f));
    // Two soft bands of light, like a faint aurora, high and low in the sky.
    float band = 0.07f * std::exp(-std::pow((t - 0.28f) / 0.05f, 2.0f)) +
                 0.05f * std::exp(-std::pow((t - 0.62f) / 0.08f, 2.0f));
    col = Mix(col, Color::FromBytes(0x6a, 0x5c, 0xd8), band);
    // The glow of the horizon at the foot.
    col = Mix(col, Color::FromBytes(0x9c, 0x3f, 0x9a), 0.35f * std::pow(std::max(0.0f, t - 0.8f) / 0.2f, 2.0f));
    // The colour depends on the row alone, so all columns are alike and the narrow picture can be
    // stretched sideways without showing it. The alpha is set to 1 to keep the sky opaque.
    for (int x = 0; x < kW; ++x) c.SetPixel(x, y, Alpha(col, 1));
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// The characters: each drawn in world units around its centre, y up, facing up.

constexpr int kCharacterPixels = 192;
// The canvas spans exactly kCharacter world units, so a character's drawing, outline included, has
// to stay within half of that from its centre or it is cut off.
constexpr float kCharacterPpu = kCharacterPixels / Sizes::kCharacter;
constexpr float kW = 0.07f;  // their outline width

// Works from the back forwards: flame, fins, cannon, body, face. The round body is painted over
// the fins' inner edges and the cannon's lower end, which therefore need no exact fit.
void DrawNova(const Pen& p) {
  Fire(p, {0, -0.78f}, 0.42f, 0.62f);
  // Side fins.
  std::vector<Vector2> fin{{0.62f, 0.05f}, {1.25f, -0.5f}, {1.2f, -0.84f}, {0.52f, -0.66f}};
  std::vector<Vector2> finL;
  for (auto v : fin) finL.push_back({-v.x, v.y});
  p.InkPoly(fin, p.Lin({0.6f, 0}, {1.25f, -0.8f}, Pal::PinkLight, Pal::PinkDark), kW);
  p.InkPoly(finL, p.Lin({-0.6f, 0}, {-1.25f, -0.8f}, Pal::PinkLight, Pal::PinkDark), kW);
  // The cannon nub.
  p.InkPoly(RoundBox({0, 1.0f}, {0.26f, 0.5f}, 0.08f), p.Lin({-0.13f, 0}, {0.13f, 0}, Pal::White, Pal::SteelDark), kW);
  // The round body.
  p.InkCircle({0, -0.05f}, 0.92f, p.Rad({-0.3f, 0.35f}, 1.3f, Pal::CyanLight, Pal::CyanDark), kW);
  p.Poly(Ellipse({0, -0.55f}, 0.6f, 0.26f), Alpha(Pal::White, 0.22f));
  Gloss(p, {-0.45f, 0.42f}, 0.26f, 0.13f, 40, 0.75f);
  // The face, eyes up towards the targets.
  Eye(p, {-0.32f, 0.08f}, 0.2f, {0.2f, 0.9f}, 0.05f);
  Eye(p, {0.32f, 0.08f}, 0.2f, {-0.2f, 0.9f}, 0.05f);
  p.Circle({-0.56f, -0.2f}, 0.11f, Alpha(Pal::Blush, 0.55f));
  p.Circle({0.56f, -0.2f}, 0.11f, Alpha(Pal::Blush, 0.55f));
  Smile(p, {0, -0.24f}, 0.26f, 0.07f, 0.06f, Pal::Ink);
}

void DrawJet(const Pen& p) {
  Fire(p, {0, -0.92f}, 0.3f, 0.5f);
  // Tail fins and swept wings behind the fuselage.
  for (float s : {-1.0f, 1.0f}) {
    p.InkPoly({{s * 0.16f, -0.5f}, {s * 0.64f, -1.0f}, {s * 0.62f, -1.2f}, {s * 0.14f, -0.98f}},
              p.Lin({0, -0.6f}, {s * 0.64f, -1.1f}, Pal::Orange, Pal::OrangeDark), kW);
    p.InkPoly({{s * 0.18f, 0.42f}, {s * 1.36f, -0.42f}, {s * 1.36f, -0.7f}, {s * 0.2f, -0.45f}},
              p.Lin({0, 0.2f}, {s * 1.3f, -0.6f}, Color::FromBytes(0xff, 0xc0, 0x6a), Pal::OrangeDark), kW);
    // Stripes and tip lights.
    p.Line({s * 0.5f, -0.08f}, {s * 1.05f, -0.46f}, 0.07f, Alpha(Pal::YellowLight, 0.85f));
    // Red on the left and green on the right, as on real aircraft; s is negative on the left side.
    p.InkCircle({s * 1.3f, -0.56f}, 0.08f, s < 0 ? Pal::Red : Pal::Green, 0.04f);
  }
  // The fuselage with its pointed nose.
  auto body = Mirror({{0, 1.42f}, {0.1f, 1.15f}, {0.18f, 0.75f}, {0.22f, 0.2f}, {0.22f, -0.65f}, {0.15f, -0.95f}});
  p.InkPoly(body, p.Lin({-0.22f, 0}, {0.22f, 0}, Pal::White, Color::FromBytes(0xf0, 0xb0, 0x78)), kW);
  // Reuses the first two points of the fuselage and ends at (0.13, 1.0), which lies on its next
  // edge: a drop of 0.15 out of 0.4 widens 0.1 by 0.03. Changing the nose of the body means
  // working out this point again.
  p.Poly(Mirror({{0, 1.42f}, {0.1f, 1.15f}, {0.13f, 1.0f}}), Pal::Orange);
  // Cockpit.
  p.InkPoly(Ellipse({0, 0.52f}, 0.12f, 0.3f), p.Lin({0, 0.8f}, {0, 0.25f}, Pal::GlassLight, Pal::Glass), 0.04f);
  Gloss(p, {-0.04f, 0.6f}, 0.03f, 0.11f, 0, 0.85f);
  p.Line({-0.09f, -0.2f}, {-0.09f, -0.7f}, 0.04f, Alpha(Pal::White, 0.8f));
}

void DrawSaucer(const Pen& p) {
  // A soft glow underneath.
  p.Circle({0, -0.62f}, 0.5f, p.Rad({0, -0.62f}, 0.5f, Alpha(Pal::GreenLight, 0.55f), Alpha(Pal::Green, 0)));
  // The antenna and the dome with its little pilot.
  p.Line({0, 0.7f}, {0, 1.08f}, 0.06f + 2 * 0.05f, Pal::Ink);
  p.Line({0, 0.7f}, {0, 1.08f}, 0.06f, Pal::SteelDark);
  p.InkCircle({0, 1.12f}, 0.1f, p.Rad({-0.03f, 1.15f}, 0.14f, Pal::White, Pal::Pink), 0.05f);
  p.InkCircle({0, 0.18f}, 0.62f, Alpha(Pal::GlassLight, 1), kW);
  // InkCircle needs an opaque fill to hide its disc of ink, so the dome gets a flat colour first
  // and its gradient as a second layer.
  p.Circle({0, 0.18f}, 0.62f, p.Rad({0, 0.1f}, 0.62f, Color::FromBytes(0x3a, 0x5c, 0xb8), Pal::GlassLight));
  p.InkCircle({0, 0.2f}, 0.33f, p.Rad({-0.1f, 0.3f}, 0.45f, Pal::PurpleLight, Pal::Purple), 0.05f);
  Eye(p, {-0.13f, 0.26f}, 0.11f, {0, 1}, 0.035f);
  Eye(p, {0.13f, 0.26f}, 0.11f, {0, 1}, 0.035f);
  Smile(p, {0, 0.06f}, 0.12f, 0.03f, 0.04f, Pal::Ink);
  Gloss(p, {-0.3f, 0.52f}, 0.17f, 0.08f, 40, 0.7f);
  // The under-hull and the disc.
  p.InkPoly(Ellipse({0, -0.42f}, 0.78f, 0.26f), p.Lin({0, -0.3f}, {0, -0.68f}, Pal::Green, Pal::GreenDark), kW);
  p.InkPoly(Ellipse({0, -0.2f}, 1.4f, 0.38f), p.Lin({0, 0.15f}, {0, -0.55f}, Pal::GreenLight, Pal::GreenDark), kW);
  p.Poly(Ellipse({0, -0.1f}, 1.1f, 0.16f), Alpha(Pal::White, 0.3f));
  // Lights round the rim.
  const Color lights[] = {Pal::Yellow, Pal::Pink, Pal::Yellow, Pal::Pink, Pal::Yellow};
  for (int i = 0; i < 5; ++i) {
    float x = -0.96f + 0.48f * i;
    // The row of lights sags like the near edge of a disc. The middle one at x = 0 sits at -0.36,
    // its neighbours at about -0.34 and the outermost at about -0.29.
    float y = -0.28f - 0.08f * (1 - (x * x) / 1.0f);
    p.InkCircle({x, y}, 0.08f, lights[i], 0.035f);
    p.Circle({x - 0.02f, y + 0.025f}, 0.025f, Pal::White);
  }
}

void DrawMeow(const Pen& p) {
  Fire(p, {0, -0.85f}, 0.36f, 0.58f);
  // The rocket she rides: fins and a white body with a pink band.
  for (float s : {-1.0f, 1.0f}) {
    p.InkPoly({{s * 0.32f, -0.3f}, {s * 0.74f, -0.78f}, {s * 0.7f, -1.0f}, {s * 0.32f, -0.82f}},
              p.Lin({0, -0.4f}, {s * 0.7f, -0.9f}, Pal::Pink, Pal::PinkDark), kW);
  }
  p.InkPoly(RoundBox({0, -0.45f}, {0.76f, 0.82f}, 0.2f), p.Lin({-0.38f, 0}, {0.38f, 0}, Pal::White, Pal::SteelDark),
            kW);
  p.Box({0, -0.62f}, {0.76f, 0.14f}, 0.02f, Pal::Pink);
  p.Line({-0.2f, -0.2f}, {-0.2f, -0.5f}, 0.05f, Alpha(Pal::White, 0.85f));
  // The head with its pointed ears.
  for (float s : {-1.0f, 1.0f}) {
    std::vector<Vector2> ear{{s * 0.6f, 0.55f}, {s * 0.52f, 1.25f}, {s * 0.12f, 0.88f}};
    p.InkPoly(ear, p.Lin({0, 1.2f}, {0, 0.6f}, Pal::PurpleLight, Pal::Purple), kW);
    p.Poly({{s * 0.5f, 0.72f}, {s * 0.49f, 1.08f}, {s * 0.26f, 0.86f}}, Pal::PinkLight);
  }
  // The head comes after the ears and hides their lower corners, so the ears seem to grow from
  // behind it.
  p.InkPoly(Ellipse({0, 0.38f}, 0.66f, 0.56f), p.Rad({-0.2f, 0.6f}, 1.0f, Pal::PurpleLight, Pal::PurpleDark), kW);
  // Forehead stripes.
  for (float x : {-0.12f, 0.0f, 0.12f}) {
    p.Line({x, 0.9f}, {x * 0.7f, 0.74f}, 0.055f, Alpha(Pal::PurpleDark, 0.8f));
  }
  Gloss(p, {-0.38f, 0.62f}, 0.14f, 0.07f, 40, 0.6f);
  // Face: big eyes looking up, a pink nose, a cat mouth and whiskers.
  Eye(p, {-0.25f, 0.42f}, 0.17f, {0.15f, 0.9f}, 0.045f);
  Eye(p, {0.25f, 0.42f}, 0.17f, {-0.15f, 0.9f}, 0.045f);
  p.Poly({{-0.07f, 0.23f}, {0.07f, 0.23f}, {0, 0.15f}}, Pal::Pink);
  // Two small smiles, each 0.16 wide and centred 0.08 to either side, meet at x = 0 and form the
  // cat's mouth.
  Smile(p, {-0.08f, 0.12f}, 0.16f, 0.035f, 0.04f, Pal::Ink);
  Smile(p, {0.08f, 0.12f}, 0.16f, 0.035f, 0.04f, Pal::Ink);
  for (float s : {-1.0f, 1.0f}) {
    p.Line({s * 0.42f, 0.2f}, {s * 0.86f, 0.28f}, 0.035f, Pal::Ink);
    p.Line({s * 0.42f, 0.12f}, {s * 0.84f, 0.06f}, 0.035f, Pal::Ink);
    p.Circle({s * 0.44f, 0.24f}, 0.08f, Alpha(Pal::Blush, 0.6f));
  }
}

void DrawCrab(const Pen& p) {
  // Legs, three a side.
  for (float s : {-1.0f, 1.0f}) {
    const Vector2 feet[] = {{s * 1.3f, -0.42f}, {s * 1.25f, -0.8f}, {s * 1.02f, -1.08f}};
    const Vector2 roots[] = {{s * 0.6f, -0.2f}, {s * 0.6f, -0.45f}, {s * 0.45f, -0.62f}};
    for (int i = 0; i < 3; ++i) {
      // The knee is the middle of the leg raised by 0.14, which bends all three pairs alike
      // wherever the feet are placed.
      Vector2 knee = (roots[i] + feet[i]) * 0.5f + Vector2{0, 0.14f};
      p.Path({roots[i], knee, feet[i]}, 0.13f + 2 * kW, Pal::Ink, false);
      p.Path({roots[i], knee, feet[i]}, 0.13f, Pal::RedDark, false);
    }
  }
  // Arms up to two open claws.
  for (float s : {-1.0f, 1.0f}) {
    std::vector<Vector2> arm{{s * 0.5f, 0.0f}, {s * 0.86f, 0.2f}, {s * 0.96f, 0.55f}};
    p.Path(arm, 0.16f + 2 * kW, Pal::Ink, false);
    p.Path(arm, 0.16f, Pal::Red, false);
    Vector2 cc{s * 0.98f, 0.78f};
    std::vector<Vector2> claw;
    // A round pincer with its jaws open upwards.
    for (int i = 0; i <= 28; ++i) {
      // Sweeps 320 degrees from 110 to 430, which is 70 again, leaving a gap of 40 degrees centred
      // straight up. The extra point near the centre then turns the gap into a wedge, so the
      // circle becomes an open claw instead of being closed by a straight cut.
      float a = (90 + 20 + 320.0f * i / 28) * engine::kDeg2Rad;
      claw.push_back(cc + Vector2{std::cos(a), std::sin(a)} * 0.34f);
    }
    claw.push_back(cc + Vector2{0, 0.02f});
    p.InkPoly(claw, p.Rad(cc + Vector2{-s * 0.1f, 0.1f}, 0.45f, Pal::RedLight, Pal::RedDark), kW);
    Gloss(p, cc + Vector2{-s * 0.12f, 0.02f}, 0.08f, 0.05f, s * 40, 0.7f);
  }
  // Eyes on stalks.
  for (float s : {-1.0f, 1.0f}) {
    p.Line({s * 0.22f, 0.2f}, {s * 0.28f, 0.6f}, 0.08f + 2 * 0.05f, Pal::Ink);
    p.Line({s * 0.22f, 0.2f}, {s * 0.28f, 0.6f}, 0.08f, Pal::RedDark);
    Eye(p, {s * 0.29f, 0.66f}, 0.16f, {0, 1}, 0.05f);
  }
  // The shell: a wide armoured dome with rivets.
  p.InkPoly(Ellipse({0, -0.25f}, 0.86f, 0.58f), p.Rad({-0.25f, 0.05f}, 1.1f, Pal::RedLight, Pal::RedDark), kW);
  p.Poly(Ellipse({0, -0.1f}, 0.6f, 0.3f), Alpha(Pal::White, 0.18f));
  p.Line({-0.55f, -0.5f}, {0.55f, -0.5f}, 0.05f, Alpha(Pal::RedDark, 0.9f));
  for (float x : {-0.5f, 0.0f, 0.5f}) p.Circle({x, -0.66f}, 0.045f, Alpha(Pal::Yellow, 0.95f));
  Gloss(p, {-0.4f, 0.06f}, 0.2f, 0.09f, 25, 0.6f);
  Smile(p, {0, -0.25f}, 0.3f, 0.06f, 0.06f, Pal::Ink);
}

void DrawStar(const Pen& p) {
  Vector2 c{0, -0.02f};
  Fire(p, {0, -0.55f}, 0.32f, 0.68f);
  auto star = Star(c, 1.38f, 0.62f, 5);
  // Round the points a little with the outline; bevel each arm in a light and a dark half.
  p.Path(star, 2 * kW, Pal::Ink, true);
  // A solid base in ink beneath the ten triangles, so a seam between two of them shows ink and not
  // the background.
  p.Poly(star, Pal::Ink);
  for (size_t i = 0; i < star.size(); ++i) {
    Vector2 a = star[i], b = star[(i + 1) % star.size()];
    Vector2 mid = (a + b) * 0.5f - c;
    // One brightness per triangle, taken from the middle of its outer edge relative to the star's
    // centre: higher and further left is lighter. For i = 0 that middle is about (-0.18, 0.94),
    // which gives about 0.85. Even triangles then use the lighter pair of golds and odd ones the
    // darker pair, so each arm shows a ridge.
    float lit = std::clamp(0.55f + 0.45f * (-mid.x * 0.5f + mid.y * 0.6f), 0.0f, 1.0f);
    Color face = (i % 2 == 0) ? Mix(Pal::Gold, Pal::YellowLight, lit) : Mix(Pal::GoldDark, Pal::Gold, lit);
    p.Poly({c, a, b}, face);
  }
  // Wing-tip lights and the cockpit.
  p.InkCircle(star[2], 0.08f, Pal::Pink, 0.04f);
  p.InkCircle(star[8], 0.08f, Pal::Cyan, 0.04f);
  p.InkCircle({0, 0.05f}, 0.34f, p.Rad({-0.1f, 0.15f}, 0.45f, Pal::PurpleLight, Pal::PurpleDark), 0.06f);
  Eye(p, {-0.13f, 0.08f}, 0.11f, {0, 1}, 0.035f);
  Eye(p, {0.13f, 0.08f}, 0.11f, {0, 1}, 0.035f);
  Gloss(p, {-0.14f, 0.27f}, 0.09f, 0.04f, 25, 0.75f);
  p.Poly(Star({0, 0.96f}, 0.12f, 0.03f, 4, 0), Alpha(Pal::White, 0.9f));
}

struct CharacterDef {
  const char* name;
  int price;
  void (*draw)(const Pen&);
  // Outline in the same units and around the same centre as the drawing, with y up. It is a
  // hand-made simplification of the silhouette, so changing a character's shape means adjusting it
  // too.
  std::vector<Vector2> collider;
};

// Builds a fresh table on each call, which lets characters() move the colliders out of it.
// CharacterNames() and characters() both follow this order, so an index means the same character
// in either.
std::vector<CharacterDef> CharacterDefs() {
  std::vector<Vector2> star;
  // The same centre, radii and number of points as in DrawStar, so the collider is the drawn star
  // without its outline. Change both together.
  for (Vector2 v : Star({0, -0.02f}, 1.38f, 0.62f, 5)) star.push_back(v);
  return {
      {"NOVA", 0, DrawNova,
       {{0.14f, 1.28f}, {-0.14f, 1.28f}, {-0.65f, 0.62f}, {-0.93f, -0.02f}, {-1.27f, -0.56f}, {-1.2f, -0.88f},
        {-0.42f, -0.9f}, {0.42f, -0.9f}, {1.2f, -0.88f}, {1.27f, -0.56f}, {0.93f, -0.02f}, {0.65f, 0.62f}}},
      {"JET", 100, DrawJet,
       {{0, 1.45f}, {-0.22f, 0.42f}, {-1.4f, -0.42f}, {-1.4f, -0.72f}, {-0.64f, -1.22f}, {0.64f, -1.22f},
        {1.4f, -0.72f}, {1.4f, -0.42f}, {0.22f, 0.42f}}},
      {"SAUCER", 250, DrawSaucer,
       {{0.42f, 0.72f}, {-0.42f, 0.72f}, {-0.66f, 0.22f}, {-1.2f, 0.06f}, {-1.44f, -0.2f}, {-1.15f, -0.5f},
        {-0.6f, -0.7f}, {0.6f, -0.7f}, {1.15f, -0.5f}, {1.44f, -0.2f}, {1.2f, 0.06f}, {0.66f, 0.22f}}},
      {"MEOW", 500, DrawMeow,
       {{-0.53f, 1.28f}, {-0.66f, 0.45f}, {-0.42f, -0.05f}, {-0.76f, -0.8f}, {-0.72f, -1.03f}, {0.72f, -1.03f},
        {0.76f, -0.8f}, {0.42f, -0.05f}, {0.66f, 0.45f}, {0.53f, 1.28f}, {0.13f, 0.94f}, {-0.13f, 0.94f}}},
      {"CRAB", 1000, DrawCrab,
       {{0, 0.8f}, {-0.64f, 1.04f}, {-1.0f, 1.14f}, {-1.33f, 0.85f}, {-1.32f, -0.44f}, {-1.04f, -1.1f},
        {0, -0.86f}, {1.04f, -1.1f}, {1.32f, -0.44f}, {1.33f, 0.85f}, {1.0f, 1.14f}, {0.64f, 1.04f}}},
      {"STAR", 2000, DrawStar, star},
  };
}

// The cache key is made of the kind, the scale and the pivot, not of the painter, so two different
// pictures must never share a kind. The callback captures the parameters by reference and is
// therefore valid only until this function returns.
SpritePtr MakeSprite(const char* kind, PixelCanvas (*paint)(), float pixelsPerUnit, Vector2 pivot) {
  return art::PaintCache::Get().Sprite(art::ArtKey(kind).Add(pixelsPerUnit).Add(pivot), [&] {
    return engine::Sprite::FromCanvas(paint(), pivot, pixelsPerUnit);
  });
}

const SpritePtr& Cached(SpritePtr& slot, const char* kind, PixelCanvas (*paint)(), float pixelsPerUnit,
                        Vector2 pivot = {0.5f, 0.5f}) {
  // Only an empty slot leads to the cache; once filled, it is returned as it is and the other
  // arguments no longer matter. The reference points into the ShootArt object and must not outlive
  // it.
  if (!slot) slot = MakeSprite(kind, paint, pixelsPerUnit, pivot);
  return slot;
}

}  // namespace

// Pixels per unit: each picture's pixel size divided by its world size in Sizes.
const SpritePtr& ShootArt::ball() { return Cached(ball_, "shoot.ball", PaintBall, 240 / Sizes::kBallPicture); }
// 96 is the canvas height, so kBullet is the length of the bullet and its width follows as a third
// of that from the 32 pixel side.
const SpritePtr& ShootArt::bullet() { return Cached(bullet_, "shoot.bullet", PaintBullet, 96 / Sizes::kBullet); }
const SpritePtr& ShootArt::coin() { return Cached(coin_, "shoot.coin", PaintCoin, 110 / Sizes::kCoin); }
const SpritePtr& ShootArt::hiddenGunsItem() {
  return Cached(hiddenGuns_, "shoot.item.guns", PaintHiddenGunsItem, 144 / Sizes::kItem);
}
const SpritePtr& ShootArt::missileItem() {
  return Cached(missileItem_, "shoot.item.missile", PaintMissileItem, 144 / Sizes::kItem);
}
const SpritePtr& ShootArt::bombItem() {
  return Cached(bombItem_, "shoot.item.bomb", PaintBombItem, 144 / Sizes::kItem);
}
const SpritePtr& ShootArt::laserItem() {
  return Cached(laserItem_, "shoot.item.laser", PaintLaserItem, 144 / Sizes::kItem);
}
const SpritePtr& ShootArt::missile() {
  return Cached(missile_, "shoot.missile", PaintMissile, 192 / Sizes::kMissileHeight);
}
const SpritePtr& ShootArt::bomb() { return Cached(bomb_, "shoot.bomb", PaintBomb, 128 / Sizes::kBomb); }
const SpritePtr& ShootArt::laser() {
  // The pivot is the foot of the beam, not its centre, so placing the sprite places the end that
  // is not faded.
  return Cached(laser_, "shoot.laser", PaintLaser, 384 / Sizes::kLaserHeight, {0.5f, 0.0f});
}
const SpritePtr& ShootArt::gun() { return Cached(gun_, "shoot.gun", PaintGun, 90 / Sizes::kGunHeight, {0.5f, 0.0f}); }
// Comes to 80 pixels per unit, the scale PaintSpark draws at, so the spark is 0.4 units across.
const SpritePtr& ShootArt::spark() { return Cached(spark_, "shoot.spark", PaintSpark, 32 / 0.4f); }
// 16 pixels per unit make the 16 by 256 picture 1 unit wide and 16 units tall.
const SpritePtr& ShootArt::backdrop() { return Cached(backdrop_, "shoot.backdrop", PaintBackdrop, 16); }

// Reads the names straight from the table, so listing them paints no sprites.
std::vector<std::string> ShootArt::CharacterNames() {
  std::vector<std::string> names;
  for (const CharacterDef& def : CharacterDefs()) names.emplace_back(def.name);
  return names;
}

const std::vector<CharacterArt>& ShootArt::characters() {
  // Built in full on the first call and not changed here afterwards, so the returned reference and
  // its elements stay put for later callers.
  if (characters_.empty()) {
    for (auto& def : CharacterDefs()) {
      CharacterArt character;
      character.name = def.name;
      character.price = def.price;
      character.isFree = def.price == 0;
      auto draw = def.draw;
      // The key holds the name and the canvas size only, so names must be unique. `draw` is
      // captured by value, which keeps the callback independent of the table entry.
      character.sprite = art::PaintCache::Get().Sprite(
          art::ArtKey("shoot.character").Add(def.name).Add(kCharacterPixels), [draw] {
            PixelCanvas c(kCharacterPixels, kCharacterPixels);
            draw(Pen::Centred(c, kCharacterPpu, {kCharacterPixels / 2.0f, kCharacterPixels / 2.0f}));
            // The same scale goes to the pen and to the sprite, and both put the origin in the
            // middle. One unit in a Draw function is thus one unit of the sprite, which is what
            // lets the collider coordinates be used unscaled.
            return engine::Sprite::FromCanvas(std::move(c), {0.5f, 0.5f}, kCharacterPpu);
          });
      character.collider = std::move(def.collider);
      characters_.push_back(std::move(character));
    }
  }
  return characters_;
}

}  // namespace content::shoot
