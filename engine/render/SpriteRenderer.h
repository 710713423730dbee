// SpriteRenderer: shows a sprite at its object's transform (position, rotation and scale), tinted
// by `color` (alpha included).
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

class SpriteRenderer : public WorldRenderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  void Draw(CameraDraw& draw) override;
  // The world box around the transformed sprite; a zero box at the position without a sprite.
  Bounds bounds() const override;

 private:
  std::array<Vector3, 4> WorldCorners() const;
};

}  // namespace engine
