/*
 * Sizes, fits and draws a sprite within its rectangle, or fills that rectangle with the draw
 * colour when there is no texture.
 */
#include "engine/ui/Image.h"

#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"

namespace engine::ui {

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  // Canvas units per sprite pixel: at 50 pixels per unit a 64 pixel sprite becomes 128 units wide.
  // A density of zero or less counts as 1.
  float perUnit = sprite->pixelsPerUnit() > 0 ? 100 / sprite->pixelsPerUnit() : 1;
  Rect r = sprite->rect();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, r.width * perUnit);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, r.height * perUnit);
}

Rect Image::DrawnRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (!preserveAspect || !sprite || sprite->rect().width <= 0 || sprite->rect().height <= 0 || r.width <= 0 ||
      r.height <= 0) {
    return r;
  }
  float aspect = sprite->rect().width / sprite->rect().height;
  // Too wide a rectangle leaves bars at the sides: a square sprite in 200 x 100 is drawn 100 wide,
  // 50 in from the left.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    return {r.x + (r.width - w) / 2, r.y, w, r.height};
  }
  float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

void Image::Draw(UIDrawContext& context) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  if (sprite && sprite->texture()) {
    context.SpriteQuad(*rt, DrawnRect(), *sprite, drawColor());
  } else {
    context.Fill(*rt, rt->rect(), drawColor());
  }
}

}  // namespace engine::ui
