// Graphic: something a canvas draws in its RectTransform (an Image, a Text). Its colour's alpha is
// what fades animate; a control tints it (the pressed look) without touching the colour itself.
// A graphic with raycastTarget takes the presses that land on it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas;
class RectTransform;
class UIDrawContext;

class Graphic : public Behaviour {
 public:
  bool raycastTarget = true;

  Color color() const { return color_; }
  virtual void setColor(Color c) { color_ = c; }
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = a; }
  // Multiplies the colour when drawing; set by controls for their state.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  Color drawColor() const { return color_ * tint_; }

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object.
  Canvas* canvas() const;
  // Whether a press at this screen point lands on this graphic.
  virtual bool Raycast(Vector2 screenPoint) const;
  // Adds this graphic's quads to the frame.
  virtual void Draw(UIDrawContext& /*context*/) {}

 protected:
  Color color_ = Color::white();
  Color tint_ = Color::white();
};

// Clips the graphics below it to its rectangle, for drawing and for presses (a list's viewport).
class RectMask : public Behaviour {};

}  // namespace engine::ui
