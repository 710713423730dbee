#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

void DrawList::Add(DrawQuad quad) { quads_.push_back(std::move(quad)); }

void DrawList::AddRect(Rect r, Color color, int layer, float order, std::optional<Rect> clip) {
  AddImage(nullptr, r, color, layer, order, clip);
}

void DrawList::AddImage(std::shared_ptr<const Texture> texture, Rect r, Color color, int layer, float order,
                        std::optional<Rect> clip, Rect uv) {
  DrawQuad q;
  q.texture = std::move(texture);
  q.corners = {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.xMax(), r.yMax()}, Vector2{r.x, r.yMax()}};
  q.uv = {Vector2{uv.x, uv.yMax()}, Vector2{uv.xMax(), uv.yMax()}, Vector2{uv.xMax(), uv.y}, Vector2{uv.x, uv.y}};
  q.color = color;
  q.layer = layer;
  q.order = order;
  q.clip = clip;
  quads_.push_back(std::move(q));
}

Rect DrawList::AddText(std::string_view utf8, const TextStyle& style, Vector2 position, Vector2 pivot, Color color,
                       int layer, float order, std::optional<Rect> clip) {
  auto texture = Engine::Current().GetService<TextCache>().Get(utf8, style);
  if (!texture) return {position.x, position.y, 0, 0};
  float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  Rect r{position.x - pivot.x * w, position.y - pivot.y * h, w, h};
  // Whole pixels keep glyphs sharp.
  r.x = std::round(r.x);
  r.y = std::round(r.y);
  AddImage(std::move(texture), r, color, layer, order, clip);
  return r;
}

void DrawList::Sort() {
  std::stable_sort(quads_.begin(), quads_.end(), [](const DrawQuad& a, const DrawQuad& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
}

std::shared_ptr<const Texture> TextCache::Get(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  uint64_t frame = Engine::Current().time().frameCount;
  auto key = std::make_pair(std::string(utf8), style);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    PixelCanvas pixels = Text::Render(utf8, style);
    if (pixels.empty()) return nullptr;
    it = entries_.emplace(std::move(key), Entry{Texture::Create(std::move(pixels)), frame}).first;
  }
  it->second.lastFrame = frame;
  return it->second.texture;
}

void TextCache::Trim(uint64_t frames) {
  uint64_t now = Engine::Current().time().frameCount;
  std::erase_if(entries_, [&](const auto& kv) { return now - kv.second.lastFrame > frames; });
}

}  // namespace engine
