// Texture: pixels that code painted, shared by the sprites and quads that show them. The pixels stay
// in memory; each SDL renderer that draws the texture uploads it on first use and again after Update.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/PixelCanvas.h"

namespace engine {

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  static std::shared_ptr<Texture> Create(PixelCanvas pixels);
  explicit Texture(PixelCanvas pixels);  // use Create: renderers need the shared handle

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  const PixelCanvas& pixels() const { return pixels_; }
  // Replaces the pixels; renderers upload them again before the next draw.
  void Update(PixelCanvas pixels);
  // Every pixel fully opaque (known when the pixels are set): drawn over, it hides what lies below.
  bool opaque() const { return opaque_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  PixelCanvas pixels_;
  uint64_t id_;
  uint64_t version_ = 1;
  bool opaque_ = false;
};

}  // namespace engine
