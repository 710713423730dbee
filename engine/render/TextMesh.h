// TextMesh: a label in the world at its object's transform. One line of fontSize pixels is
// fontSize * characterSize / 10 world units tall; the anchor is the point of the text block placed
// at the object's position; lines within the block are aligned by `alignment`.
#pragma once

#include <string>

#include "engine/render/Text.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class TextMesh : public WorldRenderer {
 public:
  std::string text;
  int fontSize = 32;
  float characterSize = 1;
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlign alignment = TextAlign::Left;
  bool bold = false;
  Color color = Color::white();

  void Draw(CameraDraw& draw) override;
  Bounds bounds() const override;
  // Size of the block in world units at scale 1.
  Vector2 size() const;

 private:
  std::array<Vector3, 4> WorldCorners(Vector2 pixelSize) const;
  TextStyle style() const;
  Vector2 PixelSize() const;
};

}  // namespace engine
