// Pictures painted by code, kept for the whole run of an engine: a screen built again (a replayed
// battle, the way back home) shows the sprites painted the first time instead of painting again.
// Each picture is keyed by everything that decides its pixels (what it is, its size, its colours),
// so two asks with the same key always mean the same picture. The cache is a service of the current
// engine: its sprites and textures go with that engine.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace content::art {

// A key naming a picture by its kind and every value it is painted from. Numbers are written
// exactly (shortest round-trip form), so keys differ whenever the values do.
class ArtKey {
 public:
  explicit ArtKey(std::string_view kind) : text_(kind) {}
  ArtKey& Add(float value);
  ArtKey& Add(int value);
  ArtKey& Add(engine::Color color);
  ArtKey& Add(engine::Vector2 value) { return Add(value.x).Add(value.y); }
  ArtKey& Add(std::string_view text);
  // A painting function is a value too: the same function paints the same thing.
  ArtKey& Add(void (*paint)(engine::PixelCanvas&));
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

class PaintCache : public engine::Service {
 public:
  static PaintCache& Get() { return engine::Engine::Current().GetService<PaintCache>(); }

  // The sprite under `key`; `make` paints it on the first ask only.
  const std::shared_ptr<engine::Sprite>& Sprite(const ArtKey& key,
                                                const std::function<std::shared_ptr<engine::Sprite>()>& make);
  // The common case: a whole canvas as a sprite with a centred pivot at 100 pixels per unit.
  const std::shared_ptr<engine::Sprite>& Canvas(const ArtKey& key, const std::function<engine::PixelCanvas()>& paint);
  // A texture shared by several sprites (pieces of one picture).
  const std::shared_ptr<engine::Texture>& Texture(const ArtKey& key, const std::function<engine::PixelCanvas()>& paint);

  // Forgets every picture (screens already built keep theirs); the next asks paint again.
  void Clear() {
    sprites_.clear();
    textures_.clear();
  }

  // How many pictures were painted in this engine (each key once, again after Clear).
  size_t paintCount() const { return paintCount_; }
  size_t size() const { return sprites_.size() + textures_.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> sprites_;
  std::unordered_map<std::string, std::shared_ptr<engine::Texture>> textures_;
  size_t paintCount_ = 0;
};

}  // namespace content::art
