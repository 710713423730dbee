/*
 * Paints the battle's pictures on pixel canvases and wraps them as sprites when they are first
 * asked for. The cell, board and spark painters measure in fractions of the canvas size, so a
 * picture keeps its proportions at another resolution; y grows downwards, and later shapes cover
 * earlier ones. The BattleArt methods fill their member slots on the first call and return the
 * same sprites afterwards. The board is the exception in shape: one texture cut into many sprites.
 */
#include "content/battle/BattleArt.h"

#include <cmath>
#include <random>
#include <vector>

namespace content::battle {

using engine::Color;
using engine::Paint;
using engine::PixelCanvas;
using engine::Rect;
using engine::Vector2;

namespace {
Color Lighter(Color c, float k) { return Color::Lerp(c, Color::white(), k); }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Fills the slot only while it is null, so the painter runs once per slot. When size equals
// pixelsPerUnit the sprite is one world unit wide.
std::shared_ptr<engine::Sprite> Cached(std::shared_ptr<engine::Sprite>& slot, PixelCanvas (*paint)(int), int size,
                                       float pixelsPerUnit) {
  if (!slot) slot = engine::Sprite::FromCanvas(paint(size), {0.5f, 0.5f}, pixelsPerUnit);
  return slot;
}
}  // namespace

PixelCanvas PaintSlot(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  // The margin keeps the tile clear of the canvas edge: at 128 pixels it is about 7.7 on each
  // side, which is why the width loses 2 * m.
  float m = s * 0.06f;
  c.FillRoundedRect({m, m, s - 2 * m, s - 2 * m}, s * 0.18f,
                    Paint::Linear({0, m}, {0, s - m}, Lighter(Colors::Slot, 0.08f), Colors::Slot));
  c.StrokeRoundedRect({m, m, s - 2 * m, s - 2 * m}, s * 0.18f, s * 0.025f, WithAlpha(Colors::BoardRim, 0.22f));
  return c;
}

PixelCanvas PaintBody(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  Vector2 centre{s / 2, s / 2};
  float r = s * 0.44f;
  // The shadow goes first so that the body covers all but its lower rim. It reaches 0.5 + 0.035 +
  // 0.44 = 0.975 of the size, still inside the canvas.
  c.FillCircle({centre.x, centre.y + s * 0.035f}, r, Color(0, 0, 0, 0.25f));
  // The gradient's light centre lies up and to the left of the body's centre, on the same side as
  // the shine painted below.
  c.FillCircle(centre, r, Paint::Radial({s * 0.38f, s * 0.34f}, s * 0.62f, Lighter(Colors::Cell, 0.5f), Colors::Cell));
  c.StrokeCircle(centre, r - s * 0.02f, s * 0.04f, Colors::CellDark);
  // The nucleus and a shine: a smooth, friendly living cell.
  c.FillCircle({s * 0.57f, s * 0.57f}, s * 0.14f, Paint::Radial({s * 0.54f, s * 0.54f}, s * 0.16f,
                                                                 Lighter(Colors::CellDark, 0.2f), Colors::CellDark));
  c.FillCircle({s * 0.36f, s * 0.33f}, s * 0.085f, Color(1, 1, 1, 0.7f));
  c.FillCircle({s * 0.30f, s * 0.47f}, s * 0.035f, Color(1, 1, 1, 0.45f));
  return c;
}

PixelCanvas PaintVirus(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  Vector2 centre{s / 2, s / 2};
  // An eight-pointed star with round knobs: a spiky outline that reads apart from the round cell
  // even where the colours are hard to tell.
  constexpr int kSpikes = 8;
  std::vector<Vector2> star;
  for (int i = 0; i < 2 * kSpikes; ++i) {
    // Subtracting a quarter turn puts the first point at the top. Even points are tips at 0.44 of
    // the size and odd ones are notches at 0.29, one every 22.5 degrees.
    float a = i * engine::kPi / kSpikes - engine::kPi / 2;
    float r = (i % 2 == 0) ? s * 0.44f : s * 0.29f;
    star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  std::vector<Vector2> shadow = star;
  for (auto& p : shadow) p.y += s * 0.035f;
  c.FillPolygon(shadow, Color(0, 0, 0, 0.25f));
  c.FillPolygon(star, Colors::VirusDark);
  for (int i = 0; i < kSpikes; ++i) {
    // These angles match the even points of the star, so each knob sits on a tip. 0.44 + 0.06
    // comes to exactly half the canvas; a larger knob or a longer spike would be cut off at the
    // edge.
    float a = i * 2 * engine::kPi / kSpikes - engine::kPi / 2;
    c.FillCircle({centre.x + s * 0.44f * std::cos(a), centre.y + s * 0.44f * std::sin(a)}, s * 0.06f,
                 Colors::VirusDark);
  }
  // Slightly wider than the notches at 0.29, so the core hides them and leaves only the spikes
  // dark.
  c.FillCircle(centre, s * 0.3f, Paint::Radial({s * 0.44f, s * 0.42f}, s * 0.36f, Lighter(Colors::Virus, 0.35f),
                                                Colors::Virus));
  // Angry eyes.
  for (float side : {-1.0f, 1.0f}) {
    // The side factor mirrors the eye: at 128 pixels the two lie about 12 pixels left and right of
    // the centre.
    Vector2 eye{centre.x + side * s * 0.095f, centre.y - s * 0.01f};
    c.FillCircle(eye, s * 0.062f, Color::white());
    c.FillCircle({eye.x + side * s * 0.01f, eye.y + s * 0.012f}, s * 0.028f, Colors::VirusDark);
    c.DrawLine({eye.x - side * s * 0.075f, eye.y - s * 0.085f}, {eye.x + side * s * 0.05f, eye.y - s * 0.045f},
               s * 0.03f, Colors::VirusDark);
  }
  c.DrawLine({centre.x - s * 0.06f, centre.y + s * 0.11f}, {centre.x + s * 0.06f, centre.y + s * 0.11f}, s * 0.028f,
             Colors::VirusDark);
  return c;
}

PixelCanvas PaintLine(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  float m = s * 0.05f;
  c.StrokeRoundedRect({m, m, s - 2 * m, s - 2 * m}, s * 0.2f, s * 0.07f, Color::white());
  // A fainter ring inside the first. It is inset by a further 0.07 on every side, so its width and
  // height shrink by 0.14.
  c.StrokeRoundedRect({m + s * 0.07f, m + s * 0.07f, s - 2 * m - s * 0.14f, s - 2 * m - s * 0.14f}, s * 0.14f,
                      s * 0.03f, Color(1, 1, 1, 0.35f));
  return c;
}

PixelCanvas PaintLineVirus(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  float m = s * 0.07f, len = s * 0.28f, w = s * 0.085f;
  // Corner brackets: the computer's reach has a broken frame, the player's a whole one.
  for (int corner = 0; corner < 4; ++corner) {
    // Corners 0 to 3 run top left, top right, bottom left, bottom right. The signs dx and dy point
    // inwards, so both arms run along the sides: 0.28 of the size each, leaving a gap of 0.3
    // between the two arms on a side.
    float x = (corner % 2 == 0) ? m : s - m;
    float y = (corner < 2) ? m : s - m;
    float dx = (corner % 2 == 0) ? 1.0f : -1.0f;
    float dy = (corner < 2) ? 1.0f : -1.0f;
    c.DrawLine({x, y}, {x + dx * len, y}, w, Color::white());
    c.DrawLine({x, y}, {x, y + dy * len}, w, Color::white());
  }
  return c;
}

PixelCanvas PaintBoard(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  float m = s * 0.015f, r = s * 0.03f;
  // The shadow lies 1.2 margins lower than the board and is painted first, so it shows only below
  // it.
  c.FillRoundedRect({m, m * 2.2f, s - 2 * m, s - 2 * m}, r, Color(0, 0, 0, 0.35f));
  c.FillRoundedRect({m, m, s - 2 * m, s - 2 * m}, r,
                    Paint::Linear({0, 0}, {0, s}, Lighter(Colors::Board, 0.06f), Colors::Board));
  c.StrokeRoundedRect({m, m, s - 2 * m, s - 2 * m}, r, s * 0.008f, Colors::BoardRim);
  return c;
}

PixelCanvas PaintSpark(int size) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  Vector2 centre{s / 2, s / 2};
  // The glow reaches zero alpha exactly at the canvas edge, so no square border shows around a
  // spark.
  c.FillCircle(centre, s * 0.5f, Paint::Radial(centre, s * 0.5f, Color(1, 1, 1, 0.9f), Color(1, 1, 1, 0)));
  std::vector<Vector2> star;
  for (int i = 0; i < 8; ++i) {
    float a = i * engine::kPi / 4;
    // Alternating long and short radii make a four-pointed star, its tips on the horizontal and
    // vertical axes.
    float r = (i % 2 == 0) ? s * 0.48f : s * 0.12f;
    star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  c.FillPolygon(star, Color::white());
  return c;
}

PixelCanvas PaintBolt(int width, int height, uint32_t seed) {
  PixelCanvas c(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // The same seed gives the same bolt with a given standard library. The path takes its random
  // numbers before the branch does, so an extra draw in between changes the shape of what follows.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-0.16f, 0.16f);
  // A jagged path from the top to the foot (the bottom centre), with a branch on the way.
  std::vector<Vector2> path;
  constexpr int kSegments = 9;
  for (int i = 0; i <= kSegments; ++i) {
    float t = static_cast<float>(i) / kSegments;
    // The two ends are not jittered, so the bolt starts at the middle and lands on the bottom
    // centre, where the sprite has its pivot. The points between stay within 0.34 to 0.66 of the
    // width.
    float x = w * (0.5f + (i == 0 || i == kSegments ? 0.0f : jitter(rng)));
    path.push_back({x, h * t});
  }
  auto stroke = [&](const std::vector<Vector2>& pts, float width0) {
    for (size_t i = 1; i < pts.size(); ++i) {
      // Thins the stroke along its way: with the ten points of the path, k goes from 0.95 on the
      // first segment to 0.55 on the last. The whole glow is drawn before the bright core,
      // otherwise the glow of one segment would tint the core of the one before it.
      float k = 1.0f - 0.5f * static_cast<float>(i) / pts.size();
      c.DrawLine(pts[i - 1], pts[i], width0 * 3.2f * k, WithAlpha(Colors::BoltGlow, 0.35f));
    }
    for (size_t i = 1; i < pts.size(); ++i) {
      float k = 1.0f - 0.5f * static_cast<float>(i) / pts.size();
      c.DrawLine(pts[i - 1], pts[i], width0 * k, Colors::Bolt);
    }
  };
  std::vector<Vector2> branch{path[3]};
  // Leaves the path a third of the way down and drifts right. At most it reaches 0.66 + 0.27 +
  // 0.064 = 0.994 of the width, so larger steps could run off the canvas.
  for (int i = 1; i <= 3; ++i) branch.push_back({path[3].x + w * 0.09f * i + w * jitter(rng) * 0.4f, path[3].y + h * 0.07f * i});
  stroke(branch, w * 0.04f);
  stroke(path, w * 0.08f);
  // The flash where it lands.
  c.FillCircle({w / 2, h - w * 0.3f}, w * 0.3f, Paint::Radial({w / 2, h - w * 0.3f}, w * 0.3f, Color(1, 1, 1, 0.95f),
                                                             WithAlpha(Colors::BoltGlow, 0)));
  return c;
}

// Cached returns a copy of the pointer, so these methods return the member itself; a reference to
// the copy would dangle.
const std::shared_ptr<engine::Sprite>& BattleArt::slot() { Cached(slot_, PaintSlot, kCellPixels, kCellPixels); return slot_; }
const std::shared_ptr<engine::Sprite>& BattleArt::body() { Cached(body_, PaintBody, kCellPixels, kCellPixels); return body_; }
const std::shared_ptr<engine::Sprite>& BattleArt::virus() { Cached(virus_, PaintVirus, kCellPixels, kCellPixels); return virus_; }
const std::shared_ptr<engine::Sprite>& BattleArt::line() { Cached(line_, PaintLine, kCellPixels, kCellPixels); return line_; }
const std::shared_ptr<engine::Sprite>& BattleArt::lineVirus() {
  Cached(lineVirus_, PaintLineVirus, kCellPixels, kCellPixels);
  return lineVirus_;
}
const std::vector<std::shared_ptr<engine::Sprite>>& BattleArt::board() {
  if (board_.empty()) {
    // Each piece is 64 pixels wide. Since kSize is also the pixels per unit, a piece measures 1/8
    // unit and the whole board one unit. kSize must stay divisible by kBoardPieces, or the
    // division would drop pixels at the right and bottom.
    constexpr int kSize = 512, kPiece = kSize / kBoardPieces;
    auto texture = engine::Texture::Create(PaintBoard(kSize));
    for (int row = 0; row < kBoardPieces; ++row) {
      for (int col = 0; col < kBoardPieces; ++col) {
        board_.push_back(engine::Sprite::Create(texture, Rect{float(col * kPiece), float(row * kPiece), float(kPiece),
                                                              float(kPiece)},
                                                {0.5f, 0.5f}, kSize));
      }
    }
  }
  return board_;
}
const std::shared_ptr<engine::Sprite>& BattleArt::spark() { Cached(spark_, PaintSpark, 32, 32); return spark_; }

const std::shared_ptr<engine::Sprite>& BattleArt::backdrop() {
  if (!backdrop_) {
    PixelCanvas c(8, 128);
    c.FillRect({0, 0, 8, 128}, Paint::Linear({0, 0}, {0, 128}, Colors::SkyTop, Colors::SkyBottom));
    backdrop_ = engine::Sprite::FromCanvas(std::move(c), {0.5f, 0.5f}, 8);
  }
  return backdrop_;
}

const std::shared_ptr<engine::Sprite>& BattleArt::bolt() {
  // The pivot's y counts from the bottom, unlike the canvas, so 0 is the foot of the bolt. The
  // fixed seed keeps the picture the same each time it is painted.
  if (!bolt_) bolt_ = engine::Sprite::FromCanvas(PaintBolt(96, 384, 17), {0.5f, 0.0f}, 48);
  return bolt_;
}

}  // namespace content::battle
