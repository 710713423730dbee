/*
 * Turns the values behind a picture into a text key, and looks that key up in a map of shared
 * pointers. On a miss the caller's function runs and fills the new slot; on a hit it is not
 * called. Sprites and textures have separate maps, so one key text can name one of each.
 */
#include "content/art/PaintCache.h"

#include <charconv>
#include <cstdint>

namespace content::art {

ArtKey& ArtKey::Add(float value) {
  char buffer[32];
  // The shortest form of a float fits easily in 32 characters. No terminating zero is written,
  // hence the append up to result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_ += '|';
  text_.append(buffer, result.ptr);
  return *this;
}

ArtKey& ArtKey::Add(int value) {
  text_ += '|';
  text_ += std::to_string(value);
  return *this;
}

ArtKey& ArtKey::Add(engine::Color color) { return Add(color.r).Add(color.g).Add(color.b).Add(color.a); }

ArtKey& ArtKey::Add(std::string_view text) {
  // The length first, so that a text holding the separator cannot stand for two values.
  text_ += '|';
  // For example, "a|b" is added as "|3:a|b".
  text_ += std::to_string(text.size());
  text_ += ':';
  text_ += text;
  return *this;
}

ArtKey& ArtKey::Add(void (*paint)(engine::PixelCanvas&)) {
  text_ += "|fn";
  text_ += std::to_string(reinterpret_cast<std::uintptr_t>(paint));
  return *this;
}

const std::shared_ptr<engine::Sprite>& PaintCache::Sprite(const ArtKey& key,
                                                          const std::function<std::shared_ptr<engine::Sprite>()>& make) {
  // The slot exists, still null, before make runs, so make must not ask for its own key.
  auto [it, inserted] = sprites_.try_emplace(key.str());
  // A reference, not the iterator: painting may ask the cache for other pictures and rehash it.
  std::shared_ptr<engine::Sprite>& slot = it->second;
  if (inserted) {
    slot = make();
    ++paintCount_;
  }
  return slot;
}

const std::shared_ptr<engine::Sprite>& PaintCache::Canvas(const ArtKey& key,
                                                          const std::function<engine::PixelCanvas()>& paint) {
  return Sprite(key, [&] { return engine::Sprite::FromCanvas(paint()); });
}

const std::shared_ptr<engine::Texture>& PaintCache::Texture(const ArtKey& key,
                                                            const std::function<engine::PixelCanvas()>& paint) {
  auto [it, inserted] = textures_.try_emplace(key.str());
  std::shared_ptr<engine::Texture>& slot = it->second;
  if (inserted) {
    slot = engine::Texture::Create(paint());
    ++paintCount_;
  }
  return slot;
}

}  // namespace content::art
