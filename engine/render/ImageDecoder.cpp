/*
 * Takes encoded picture bytes through SDL_image to a surface, converts that to RGBA and copies it
 * into a PixelCanvas. Every failure leaves through one lambda, which writes the reason when the
 * caller passed an error string and returns no canvas.
 */
#include "engine/render/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

std::optional<PixelCanvas> DecodeImage(std::string_view bytes, std::string* error, ImageLimits limits) {
  auto fail = [error](std::string why) -> std::optional<PixelCanvas> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (bytes.empty()) return fail("no picture data");
  if (bytes.size() > limits.maxBytes) return fail("the picture is larger than " + std::to_string(limits.maxBytes) + " bytes");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  // The 1 hands rw over: SDL_image closes it whether or not the load succeeds.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return fail(std::string("not a picture: ") + IMG_GetError());
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > limits.maxSide || loaded->h > limits.maxSide) {
    SDL_FreeSurface(loaded);
    return fail("the picture's size is out of range");
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return fail(SDL_GetError());
  PixelCanvas canvas(rgba->w, rgba->h);
  auto& out = canvas.mutablePixels();
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // SDL may pad its rows, so the source advances by pitch while the canvas advances by exactly
    // width * 4 bytes.
    std::memcpy(out.data() + y * row, static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return canvas;
}

}  // namespace engine
