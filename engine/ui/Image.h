// Image: a sprite stretched over its rectangle, or a plain colour when it has no sprite; tinted by
// its colour (whose alpha fades animate).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching it

  // Sizes the rectangle to the sprite's pixels (at 100 pixels per unit, one canvas unit a pixel).
  void SetNativeSize();
  void Draw(UIDrawContext& context) override;
  // The local rectangle the sprite fills (the whole rectangle unless the aspect is preserved).
  Rect DrawnRect() const;
};

}  // namespace engine::ui
