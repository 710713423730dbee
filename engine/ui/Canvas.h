// Canvas: a screen overlay that UI objects are laid out and drawn in. A root canvas covers the
// screen: its rectangle is the screen divided by the scale factor, so layouts are made at the
// 1080 x 1920 reference resolution and scaled to the real screen (the scale blends the width and
// height ratios by matchWidthOrHeight, in log space). Canvases draw in order of sortingOrder (then
// of creation); a nested canvas draws within its parent unless it overrides the sorting.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::ui {

class RectTransform;

class Canvas : public Behaviour {
 public:
  static constexpr Vector2 kReferenceResolution{1080, 1920};

  int sortingOrder = 0;
  bool overrideSorting = false;  // nested canvases only
  Vector2 referenceResolution = kReferenceResolution;
  float matchWidthOrHeight = 0.5f;  // 0: width decides, 1: height decides

  // A root canvas object with its RectTransform, under `parent` when given. The scene's root UI
  // object, which overlays attach to, is the one named "Canvas".
  static Canvas* Create(std::string name = "Canvas", int sortingOrder = 0, Transform* parent = nullptr);
  // The active object named "Canvas" with a Canvas, or null.
  static Canvas* FindRoot();

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  float scaleFactor() const;
  RectTransform* rectTransform() const;
  // Root canvases: fits the rectangle to the screen. Run before input and drawing each frame.
  void FitToScreen();
  // Order of creation, for stable sorting.
  uint64_t serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t serial_ = 0;
};

}  // namespace engine::ui
