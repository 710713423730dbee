#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextTextureId{1};
}

std::shared_ptr<Texture> Texture::Create(PixelCanvas pixels) { return std::make_shared<Texture>(std::move(pixels)); }

Texture::Texture(PixelCanvas pixels) : pixels_(std::move(pixels)), id_(nextTextureId++) {}

void Texture::Update(PixelCanvas pixels) {
  pixels_ = std::move(pixels);
  ++version_;
}

}  // namespace engine
