/*
 * Collects a frame's quads, puts them in drawing order and supplies the textures for text.
 * Rectangles and text both end up in AddImage, text after TextCache has found or rasterised its
 * image. Sort runs on small keys and moves each quad once. The cache stamps entries with the frame
 * of their last use, which Trim reads to drop stale ones.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"

namespace engine {

Rect Intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rectangles apart give a negative extent, clamped to 0: x ranges 0..10 and 20..30 give 10 - 20
  // = -10, so width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawList::Add(DrawQuad quad) { quads_.push_back(std::move(quad)); }

void DrawList::AddRect(Rect r, Color color, int layer, float order, std::optional<Rect> clip) {
  AddImage(nullptr, r, color, layer, order, clip);
}

void DrawList::AddImage(std::shared_ptr<const Texture> texture, Rect r, Color color, int layer, float order,
                        std::optional<Rect> clip, Rect uv) {
  DrawQuad q;
  q.texture = std::move(texture);
  q.corners = {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.xMax(), r.yMax()}, Vector2{r.x, r.yMax()}};
  // Texture v runs down while screen y runs up, so the bottom corners take uv.yMax(); the order
  // must match the corners above.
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
  // With no image nothing is queued, and the caller gets a zero-sized rectangle at the unrounded
  // position.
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
  // std::stable_sort takes a buffer from the heap on every call: sort keys that carry the
  // submission index instead, then move the quads into place.
  keys_.clear();
  bool sorted = true;
  for (size_t i = 0; i < quads_.size(); ++i) {
    const DrawQuad& q = quads_[i];
    // Comparing neighbours is enough to prove the whole list ordered. The negated >= also counts a
    // NaN order as unsorted.
    if (i > 0 && (q.layer < keys_.back().layer || (q.layer == keys_.back().layer && !(q.order >= keys_.back().order)))) {
      sorted = false;
    }
    // An order that is not a number sorts last, not into the comparison's undefined behaviour.
    keys_.push_back({q.layer, std::isnan(q.order) ? std::numeric_limits<float>::infinity() : q.order, i});
  }
  if (sorted) return;
  std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // Indices are unique, so no two keys tie and the unstable std::sort still keeps submission
    // order.
    return a.index < b.index;
  });
  sorted_.clear();
  for (const SortKey& k : keys_) sorted_.push_back(std::move(quads_[k.index]));
  // Swapping keeps the capacity of both vectors for later frames.
  std::swap(quads_, sorted_);
  sorted_.clear();
}

std::shared_ptr<const Texture> TextCache::Get(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  uint64_t frame = Engine::Current().time().frameCount;
  auto it = entries_.find(std::make_pair(utf8, style));
  if (it == entries_.end()) {
    PixelCanvas pixels = Text::Render(utf8, style);
    // An empty result is not stored, so the next request renders again.
    if (pixels.empty()) return nullptr;
    it = entries_.emplace(std::make_pair(std::string(utf8), style), Entry{Texture::Create(std::move(pixels)), frame}).first;
  }
  // Hits must refresh the stamp too, or Trim would drop a label still in use.
  it->second.lastFrame = frame;
  return it->second.texture;
}

void TextCache::Trim(uint64_t frames) {
  uint64_t now = Engine::Current().time().frameCount;
  // At frame 100 with `frames` 60, an entry last used at 40 stays and one from 39 goes. Quads
  // share ownership of their texture, so those already queued keep it alive.
  std::erase_if(entries_, [&](const auto& kv) { return now - kv.second.lastFrame > frames; });
}

}  // namespace engine
