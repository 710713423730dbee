// Slider: a value between minValue and maxValue (0..1 by default) shown by a fill rectangle that
// grows from the left (its anchors follow the value) and an optional handle; pressing or dragging
// on it sets the value from the pointer's place along the fill area.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Slider : public Selectable, public DragReceiver {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  bool wholeNumbers = false;
  UIEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void setRange(float min, float max);
  float value() const { return value_; }
  void setValue(float v);  // clamped; listeners run when it changes
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& /*data*/) override {}
  void OnEndDrag(PointerEventData& /*data*/) override {}
  void Awake() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vector2 screen);
  float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace engine::ui
