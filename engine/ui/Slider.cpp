/*
 * Turns pointer positions and assigned numbers into a stored value, and that value into anchors
 * for the fill and handle. Every write ends in Set, which clamps, rounds, stores, moves the
 * visuals and then notifies, so a listener reading value() sees the new one. Pressing and dragging
 * share SetFromPointer, which finds the fraction along the fill area and takes the same route.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine::ui {

void Slider::setRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  // Fits the old value into the new range: 0.8 becomes 0.5 under 0..0.5, and listeners hear of it.
  Set(value_, true);
}

void Slider::setValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

void Slider::setNormalizedValue(float n) { setValue(min_ + (max_ - min_) * n); }

void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, min_, max_);
  if (wholeNumbers) v = std::round(v);
  // Compared after rounding, so with whole numbers a drag from 3.2 to 2.9 stays at 3 and notifies
  // nobody.
  bool changed = v != value_;
  value_ = v;
  // Runs even for an unchanged value, since a new range moves its normalized place.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  auto along = [&](Vector2 base, float v) {
    if (axis == 0) base.x = v;
    else base.y = v;
    return base;
  };
  if (RectTransform* fill = fillRect.get()) {
    // Reversed at n = 0.25, the fill spans anchors 0.75 to 1.
    Vector2 lo = along({0, 0}, reverse ? 1 - n : 0);
    Vector2 hi = along({1, 1}, reverse ? 1 : n);
    fill->setAnchorMin(lo);
    fill->setAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    float at = reverse ? 1 - n : n;
    handle->setAnchorMin(along({0, 0}, at));
    handle->setAnchorMax(along({1, 1}, at));
  }
}

void Slider::SetFromPointer(Vector2 screen) {
  if (!IsInteractable()) return;
  // The fill area is the fill's parent when there is one, else the slider itself.
  RectTransform* area = fillRect ? fillRect->parentRect() : nullptr;
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  area->ApplyLayout();
  Vector3 local = area->transform()->InverseTransformPoint(Vector3{screen.x, screen.y, 0});
  Rect r = area->rect();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  float length = horizontal ? r.width : r.height;
  if (length <= 0) return;
  float t = std::clamp(horizontal ? (local.x - r.xMin()) / length : (local.y - r.yMin()) / length, 0.0f, 1.0f);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  setNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) { SetFromPointer(data.position); }

void Slider::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

}  // namespace engine::ui
