/*
 * Draws a text label as one world quad, with a texture that TextCache supplies for the text and
 * style; size and bounds come from that texture's pixel size.
 */
#include "engine/render/TextMesh.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

namespace {
// Relies on TextAnchor being declared row by row from the top, three to a row: LowerCenter is 7,
// so 7 % 3 = 1 gives x 0.5 and 7 / 3 = 2 gives y 0.
Vector2 AnchorPivot(TextAnchor a) {
  int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}
}  // namespace

TextStyle TextMesh::style() const {
  TextStyle s;
  s.pixelSize = std::clamp(fontSize > 0 ? fontSize : 32, 1, 512);
  s.bold = bold;
  s.align = alignment;
  return s;
}

std::array<Vector3, 4> TextMesh::WorldCorners(Vector2 px) const {
  // At characterSize 1 ten pixels make one unit, so a texture 320 pixels wide spans 32 units.
  float unitsPerPixel = characterSize / 10;
  Vector2 s = px * unitsPerPixel;
  Vector2 pivot = AnchorPivot(anchor);
  float x0 = -pivot.x * s.x, y0 = -pivot.y * s.y;
  const Transform* t = transform();
  return {t->TransformPoint({x0, y0, 0}), t->TransformPoint({x0 + s.x, y0, 0}),
          t->TransformPoint({x0 + s.x, y0 + s.y, 0}), t->TransformPoint({x0, y0 + s.y, 0})};
}

void TextMesh::Draw(CameraDraw& draw) {
  if (text.empty() || color.a <= 0) return;
  auto texture = Engine::Current().GetService<TextCache>().Get(text, style());
  if (!texture) return;
  Vector2 px{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  draw.Quad(WorldCorners(px), {Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}}, texture, color);
}

Vector2 TextMesh::PixelSize() const {
  if (text.empty()) return {};
  auto texture = Engine::Current().GetService<TextCache>().Get(text, style());
  if (!texture) return {};
  return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

Vector2 TextMesh::size() const { return PixelSize() * (characterSize / 10); }

// Empty text has size zero, so all four corners fall on the object's position.
Bounds TextMesh::bounds() const {
  auto corners = WorldCorners(PixelSize());
  return Bounds::Around(corners.data(), corners.size());
}

}  // namespace engine
