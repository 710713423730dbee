// UIDrawContext: where graphics put their quads while a canvas is drawn. A quad is four screen
// corners (origin bottom-left; bottom-left, top-left, top-right, bottom-right), a texture region and
// a colour; the context tags quads with the current mask and hands them on.
#pragma once

#include <array>
#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Texture;
class Sprite;
}  // namespace engine

namespace engine::ui {

class RectTransform;

struct UIQuad {
  std::array<Vector2, 4> corners;  // screen pixels: bottom-left, top-left, top-right, bottom-right
  Vector2 uvMin{0, 1};             // texture coordinates (v down) at the bottom-left corner
  Vector2 uvMax{1, 0};             // and at the top-right corner
  std::shared_ptr<Texture> texture;  // null: plain colour
  Color color = Color::white();
  bool clipped = false;
  Rect clip;  // screen pixels, when clipped
};

class UIDrawContext {
 public:
  virtual ~UIDrawContext() = default;

  // Set by the canvas pass for each graphic.
  bool clipped = false;
  Rect clip;
  float canvasScale = 1;  // screen pixels per canvas unit

  // A rectangle given in the local space of `rt`, filled with a colour or a texture region.
  void Fill(const RectTransform& rt, Rect local, Color color);
  void Textured(const RectTransform& rt, Rect local, std::shared_ptr<Texture> texture, Vector2 uvMin, Vector2 uvMax,
                Color color);
  void SpriteQuad(const RectTransform& rt, Rect local, const Sprite& sprite, Color color);

  // Receives every visible quad.
  virtual void Submit(const UIQuad& quad) = 0;

 private:
  void Emit(UIQuad quad);
};

}  // namespace engine::ui
