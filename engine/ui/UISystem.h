// UISystem: the per-engine registry of canvases, the screen size they fit, and the order in which
// their graphics draw (which is also the order in which presses look for the top-most control).
//
// The layout and the draw order are kept between calls and made again only when something they
// depend on has changed since: the structure of an object they visited (see Transform's structure
// stamps), the set of canvases, a canvas's sorting or scaling fields, or the screen size. When
// objects have only moved (a tween, an animation), the order stands: the moved rectangles take
// their moves in and the screen boxes (and, if a mask moved, the clips) are worked out again. A
// pointer routed every frame therefore costs a check of those stamps, not a layout of the whole UI.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace engine::ui {

class Canvas;
class Graphic;

struct UIDrawItem {
  Graphic* graphic;
  Canvas* canvas;   // the root or overriding canvas it draws in
  bool clipped;     // inside a RectMask: only the part within `clip` shows
  Rect clip;        // screen pixels
  // Screen box around every point a press may land on, when the graphic's placement is flat (no
  // rotation out of the screen's plane above it); presses outside it miss without a closer look.
  bool bounded = false;
  Rect bounds;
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

  // Fits the root canvases to the screen and lays out every rectangle under them (nothing to do
  // when nothing has changed since the last time).
  void Layout();
  // Active, enabled graphics back to front. The list is kept and made again by a later call when
  // something it depends on has changed, so it is valid until the next call (no list is made anew
  // each frame).
  const std::vector<UIDrawItem>& DrawOrder();
  // How many times the layout and draw order were made whole, and how many times moves were taken
  // into the kept ones (for tests of what makes them stale).
  uint64_t rebuildCount() const { return rebuilds_; }
  uint64_t moveCount() const { return moves_; }
  // Every visible graphic's quads, back to front.
  void Draw(UIDrawContext& context);

 private:
  // What a canvas's fields were when the order was made.
  struct CanvasFields {
    int sortingOrder;
    bool overrideSorting;
    Vector2 referenceResolution;
    float matchWidthOrHeight;
    bool operator==(const CanvasFields&) const = default;
  };
  static CanvasFields FieldsOf(const Canvas& c);
  enum class Staleness { None, Moved, Whole };
  Staleness Check() const;
  void Refresh();
  void Rebuild();
  void FollowMoves();
  void LayOut();
  void Order(bool record);

  int drawSource_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> layers_;
  std::vector<UIDrawItem> order_;
  uint64_t serial_ = 0;
  // The kept layout and order, and what they were made from.
  bool built_ = false;
  uint64_t builtStamp_ = 0;        // the transforms' clock just after they were made
  uint64_t registry_ = 0;          // counts changes of `canvases_`
  uint64_t builtRegistry_ = 0;
  Vector2 builtScreen_;
  std::vector<CanvasFields> builtFields_;     // parallel to canvases_
  std::vector<const Transform*> watched_;     // every transform visited, parents before children
  size_t canvasChains_ = 0;                   // the first entries of watched_: canvases and what holds them
  std::vector<const Transform*> masks_;       // objects whose RectMask clips some graphic
  uint64_t rebuilds_ = 0;
  uint64_t moves_ = 0;
};

}  // namespace engine::ui
