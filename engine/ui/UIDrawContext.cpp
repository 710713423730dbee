/*
 * Turns rectangles in local space into screen quads and hands them to Submit. Fill, Textured and
 * SpriteQuad all end in Emit, which stamps the current clip on the quad and drops those that are
 * fully transparent or have an empty clip. The clip fields must therefore be set before a graphic
 * draws.
 */
#include "engine/ui/UIDrawContext.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
// Transforms each corner separately, so a rotated rectangle stays a turned quad instead of
// widening to an upright box.
std::array<Vector2, 4> Corners(const RectTransform& rt, Rect local) {
  const Transform* t = rt.transform();
  Vector3 p[4] = {{local.xMin(), local.yMin(), 0}, {local.xMin(), local.yMax(), 0}, {local.xMax(), local.yMax(), 0},
                  {local.xMax(), local.yMin(), 0}};
  std::array<Vector2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = Vector2(t->TransformPoint(p[i]));
  return out;
}
}  // namespace

void UIDrawContext::Fill(const RectTransform& rt, Rect local, Color color) {
  Emit({Corners(rt, local), {0, 1}, {1, 0}, nullptr, color});
}

void UIDrawContext::Textured(const RectTransform& rt, Rect local, std::shared_ptr<Texture> texture, Vector2 uvMin,
                             Vector2 uvMax, Color color) {
  Emit({Corners(rt, local), uvMin, uvMax, std::move(texture), color});
}

void UIDrawContext::SpriteQuad(const RectTransform& rt, Rect local, const Sprite& sprite, Color color) {
  Textured(rt, local, sprite.texture(), sprite.uvMin(), sprite.uvMax(), color);
}

void UIDrawContext::Emit(UIQuad q) {
  if (q.color.a <= 0) return;
  q.clipped = clipped;
  q.clip = clip;
  if (clipped && (clip.width <= 0 || clip.height <= 0)) return;
  Submit(q);
}

}  // namespace engine::ui
