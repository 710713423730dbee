// Pictures that arrive over the network: decoding (PNG, JPEG, ... through SDL_image) into RGBA
// pixels, JPEG encoding and Base64, for avatars and other remote pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/PixelCanvas.h"

namespace engine::net {

// The picture in `bytes`, or nothing when it is not a picture SDL_image can read (or it is larger
// than PixelCanvas::kMaxSide on a side).
std::optional<PixelCanvas> DecodeImage(std::string_view bytes);
// JPEG bytes of the pixels (alpha dropped); empty when encoding fails.
std::vector<std::uint8_t> EncodeJpeg(const PixelCanvas& pixels, int quality = 75);
std::string Base64(const std::vector<std::uint8_t>& bytes);

}  // namespace engine::net
