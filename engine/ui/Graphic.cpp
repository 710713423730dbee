/*
 * Looks up a graphic's rectangle and nearest canvas afresh on each call; a press lands when the
 * rectangle contains the point, and without a rectangle it misses.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

bool Graphic::Raycast(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsWorldPoint(screenPoint);
}

}  // namespace engine::ui
