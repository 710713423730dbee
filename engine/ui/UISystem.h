// UISystem: the per-engine registry of canvases, the screen size they fit, and the order in which
// their graphics draw (which is also the order in which presses look for the top-most control).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas;
class Graphic;

struct UIDrawItem {
  Graphic* graphic;
  Canvas* canvas;   // the root or overriding canvas it draws in
  bool clipped;     // inside a RectMask: only the part within `clip` shows
  Rect clip;        // screen pixels
};

class UIDrawContext;

// Draws every canvas into the renderer's frame, in the UI layers above the world.
class UISystem final : public Service {
 public:
  UISystem();
  ~UISystem() override;
  static UISystem& Get() { return Engine::Current().GetService<UISystem>(); }

  // The renderer's logical screen in pixels, origin bottom-left.
  Vector2 screenSize() const;
  void SetScreenSize(Vector2 size);

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  uint64_t NextSerial() { return ++serial_; }

  // Fits the root canvases to the screen and lays out every rectangle under them.
  void Layout();
  // Active, enabled graphics back to front. The list is kept and rebuilt by the next call, so it
  // is valid until then (no list is made anew each frame).
  const std::vector<UIDrawItem>& DrawOrder();
  // Every visible graphic's quads, back to front.
  void Draw(UIDrawContext& context);

 private:
  int drawSource_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> layers_;
  std::vector<UIDrawItem> order_;
  uint64_t serial_ = 0;
};

}  // namespace engine::ui
