/*
 * Places a sprite's local rectangle in the world and hands it to the camera as one tinted,
 * textured quad.
 */
#include "engine/render/SpriteRenderer.h"

#include <utility>

#include "engine/core/Transform.h"

namespace engine {

// Needs a sprite: both callers check for one first. The order is bottom-left, bottom-right,
// top-right, top-left, and Draw lists its texture coordinates to match.
std::array<Vector3, 4> SpriteRenderer::WorldCorners() const {
  Rect r = sprite->localBounds();
  const Transform* t = transform();
  return {t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0}),
          t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMin(), r.yMax(), 0})};
}

void SpriteRenderer::Draw(CameraDraw& draw) {
  if (!sprite || !sprite->texture() || color.a <= 0) return;
  Vector2 lo = sprite->uvMin(), hi = sprite->uvMax();
  // Flipping mirrors the picture only; the corners, and so the bounds, stay put.
  if (flipX) std::swap(lo.x, hi.x);
  if (flipY) std::swap(lo.y, hi.y);
  draw.Quad(WorldCorners(), {Vector2{lo.x, lo.y}, Vector2{hi.x, lo.y}, Vector2{hi.x, hi.y}, Vector2{lo.x, hi.y}},
            sprite->texture(), color);
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return {transform()->position(), {}};
  auto corners = WorldCorners();
  return Bounds::Around(corners.data(), corners.size());
}

}  // namespace engine
