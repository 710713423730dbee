/*
 * Turns a pixel rectangle of a texture into world-sized bounds and texture coordinates, so that
 * renderers need no texture arithmetic of their own.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::FromCanvas(PixelCanvas canvas, Vector2 pivot, float pixelsPerUnit) {
  return Create(Texture::Create(std::move(canvas)), {}, pivot, pixelsPerUnit);
}

// A pixelsPerUnit of zero or less becomes 100, so size() never divides by zero.
Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100) {
  if ((rect_.width <= 0 || rect_.height <= 0) && texture_) {
    rect_ = {0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
  }
}

Rect Sprite::localBounds() const {
  Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 Sprite::uvMin() const {
  if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 1};
  // The rect counts y downwards, so its bottom edge has the larger v: y 20 and height 30 in a
  // texture 100 high give 0.5 here and 0.2 in uvMax.
  return {rect_.x / texture_->width(), (rect_.y + rect_.height) / texture_->height()};
}

Vector2 Sprite::uvMax() const {
  if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {1, 0};
  return {(rect_.x + rect_.width) / texture_->width(), rect_.y / texture_->height()};
}

}  // namespace engine
