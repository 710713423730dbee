// Sprite: a rectangle of a texture shown in the world. Its size in world units is its size in pixels
// divided by pixelsPerUnit; the pivot (0..1 from the bottom-left corner) is the point placed at the
// object's position.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite {
 public:
  // `rect` is in texture pixels from the texture's top-left corner; an empty rect takes the whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {},
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  // A texture of the canvas, whole, as a sprite.
  static std::shared_ptr<Sprite> FromCanvas(PixelCanvas canvas, Vector2 pivot = {0.5f, 0.5f},
                                            float pixelsPerUnit = 100);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Size in world units at scale 1.
  Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
  // The sprite's rectangle in its local space (pivot at the origin), in world units.
  Rect localBounds() const;
  // Texture coordinates (0..1, v down) of the rect's bottom-left and top-right corners.
  Vector2 uvMin() const;
  Vector2 uvMax() const;

  Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine
