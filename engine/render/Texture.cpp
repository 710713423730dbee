/*
 * Builds textures from painted pixels and replaces them in place: on Update the id stays, the
 * version goes up and opacity is worked out again.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextTextureId{1};

bool AllOpaque(const PixelCanvas& pixels) {
  if (pixels.empty()) return false;
  const auto& bytes = pixels.pixels();
  // The opacity byte is the fourth of a pixel, so the scan visits offsets 3, 7, 11 and so on.
  for (size_t i = 3; i < bytes.size(); i += 4) {
    if (bytes[i] != 255) return false;
  }
  return true;
}
}  // namespace

std::shared_ptr<Texture> Texture::Create(PixelCanvas pixels) { return std::make_shared<Texture>(std::move(pixels)); }

Texture::Texture(PixelCanvas pixels)
    : pixels_(std::move(pixels)), id_(nextTextureId++), opaque_(AllOpaque(pixels_)) {}

void Texture::Update(PixelCanvas pixels) {
  pixels_ = std::move(pixels);
  opaque_ = AllOpaque(pixels_);
  ++version_;
}

}  // namespace engine
