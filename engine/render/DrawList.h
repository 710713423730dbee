// DrawList: what one frame draws, as textured quads in screen pixels. The world renderers (sprites,
// world text, particles, per camera) and the UI submit to it; the renderer sorts it and draws it into
// the window or, for a screenshot, into an offscreen image.
//
// Screen space: pixels of the logical screen (Renderer::screenWidth() x screenHeight(), 1080 x 1920
// unless changed), origin at the BOTTOM-LEFT corner, y up, the same space as pointer positions.
//
// Order: quads are drawn by ascending (layer, order); equal keys keep their submission order.
// Layers used by the engine: world cameras draw in DrawLayer::World + the camera's rank by depth (far
// first within a camera); the UI draws in DrawLayer::Ui + its canvas's sorting order.
//
// How the UI submits (from a draw source, see Renderer::AddDrawSource):
//   list.AddImage(texture, {x, y, w, h}, Color::white(), DrawLayer::Ui, order++, clip);
//   list.AddRect({x, y, w, h}, Color(0, 0, 0, 0.5f), DrawLayer::Ui, order++);      // a plain panel
//   Rect box = list.AddText("开始", style, {cx, cy}, {0.5f, 0.5f}, colour, DrawLayer::Ui, order++);
// For rotated or scaled images fill a DrawQuad's four corners yourself and call Add. Text sizes come
// from Text::Measure and Text::GlyphAdvance before drawing.
#pragma once

#include <array>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"
#include "engine/render/Texture.h"

namespace engine {

namespace DrawLayer {
inline constexpr int World = 0;
inline constexpr int Ui = 1000;
}  // namespace DrawLayer

struct DrawQuad {
  std::shared_ptr<const Texture> texture;  // null: a plain colour
  // Corners in screen pixels: bottom-left, bottom-right, top-right, top-left of the image.
  std::array<Vector2, 4> corners{};
  // Texture coordinates of the same corners, (0, 0) the texture's top-left and (1, 1) its bottom-right.
  std::array<Vector2, 4> uv{Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}};
  Color color = Color::white();  // multiplies the texture, alpha included
  int layer = DrawLayer::World;
  float order = 0;
  std::optional<Rect> clip;  // screen pixels; only what lies inside is drawn
};

// Whether the quad is an upright rectangle (its edges along the screen's axes, to a small fraction
// of a pixel) with its texture upright on it too.
bool IsUpright(const DrawQuad& quad);
// Cuts an upright quad down to the part inside `bounds`, its texture coordinates cut to match, so
// the same pixels show; false when nothing of it lies inside. With the texture's size in texels the
// cut is moved out to whole texels. Other quads are left as they are (true).
bool ClipUpright(DrawQuad& quad, const Rect& bounds, Vector2 texels = {});
// The overlap of two rectangles (empty, of zero size, when they do not meet).
Rect Intersection(const Rect& a, const Rect& b);

class DrawList {
 public:
  void Add(DrawQuad quad);
  // A plain rectangle.
  void AddRect(Rect screenRect, Color color, int layer, float order, std::optional<Rect> clip = {});
  // The whole texture (or its `uvRect`, in 0..1 texture coordinates from the top-left) stretched over the rect.
  void AddImage(std::shared_ptr<const Texture> texture, Rect screenRect, Color color, int layer, float order,
                std::optional<Rect> clip = {}, Rect uvRect = {0, 0, 1, 1});
  // One line (or a wrapped block) of text placed so that its point `pivot` (0..1 from its bottom-left)
  // sits at `position`; returns the rectangle it covers. Empty text adds nothing.
  Rect AddText(std::string_view utf8, const TextStyle& style, Vector2 position, Vector2 pivot, Color color, int layer,
               float order, std::optional<Rect> clip = {});

  // Stable sort by (layer, order). Allocates nothing once the list has held as many quads before.
  void Sort();
  void Clear() { quads_.clear(); }
  const std::vector<DrawQuad>& quads() const { return quads_; }
  size_t size() const { return quads_.size(); }

 private:
  struct SortKey {
    int layer;
    float order;
    size_t index;
  };
  std::vector<DrawQuad> quads_;
  std::vector<DrawQuad> sorted_;
  std::vector<SortKey> keys_;
};

// Keeps the images of texts drawn recently, so a label is rasterised once, not every frame.
class TextCache : public Service {
 public:
  // The white text image (tint it); null for empty text or without a font.
  std::shared_ptr<const Texture> Get(std::string_view utf8, const TextStyle& style);
  // Forgets images not asked for during the last `frames` frames.
  void Trim(uint64_t frames);
  // Forgets every image (the fonts changed).
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::shared_ptr<const Texture> texture;
    uint64_t lastFrame = 0;
  };
  // Looked up by the text's view, so that asking for a kept image copies no text.
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const std::string_view ta(a.first), tb(b.first);
      return ta != tb ? ta < tb : a.second < b.second;
    }
  };
  std::map<std::pair<std::string, TextStyle>, Entry, KeyLess> entries_;
};

}  // namespace engine
