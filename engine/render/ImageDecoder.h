// Decodes a picture file held in memory (PNG, JPEG, GIF, BMP...) into an RGBA canvas, for pictures
// downloaded at run time. The bytes come from outside: their size and the picture's dimensions are
// bounded, and anything SDL_image cannot read gives no canvas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/PixelCanvas.h"

namespace engine {

struct ImageLimits {
  size_t maxBytes = 16u << 20;
  int maxSide = 4096;
};

std::optional<PixelCanvas> DecodeImage(std::string_view bytes, std::string* error = nullptr, ImageLimits limits = {});

}  // namespace engine
