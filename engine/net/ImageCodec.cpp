/*
 * Converts between encoded image bytes and PixelCanvas, with SDL_image doing the format work.
 * Decoding brings each picture to one 32-bit layout and copies it into a canvas; encoding wraps
 * the canvas's pixels in a surface and lets VectorSink collect the JPEG. Failures give nullopt or
 * an empty vector.
 */
#include "engine/net/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace engine::net {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// An SDL write stream that appends to a vector.
struct VectorSink {
  static size_t Write(SDL_RWops* ctx, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
  }
  static Sint64 Size(SDL_RWops* ctx) {
    return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(ctx->hidden.unknown.data1)->size());
  }
  // Moves nothing and reports the end as the position, because Write can only append.
  static Sint64 Seek(SDL_RWops* ctx, Sint64, int) { return Size(ctx); }
  static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static int Close(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
  }
};

}  // namespace

std::optional<PixelCanvas> DecodeImage(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  // The 1 hands the stream over: SDL_image closes it even when loading fails.
  Surface loaded(IMG_Load_RW(rw, 1));
  if (!loaded) return std::nullopt;
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  if (!rgba || rgba->w > PixelCanvas::kMaxSide || rgba->h > PixelCanvas::kMaxSide) return std::nullopt;
  PixelCanvas canvas(rgba->w, rgba->h);
  auto& out = canvas.mutablePixels();
  SDL_LockSurface(rgba.get());
  // Rows are copied one by one because a surface row may be padded: with a width of 3, 12 bytes
  // are copied, but the next row starts pitch bytes on.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba.get());
  return canvas;
}

std::vector<std::uint8_t> EncodeJpeg(const PixelCanvas& pixels, int quality) {
  std::vector<std::uint8_t> out;
  if (pixels.empty()) return out;
  // The surface borrows the canvas's pixels without copying or freeing them, so the canvas must
  // outlive it.
  Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.pixels().data()), pixels.width(),
                                                     pixels.height(), 32, pixels.width() * 4, SDL_PIXELFORMAT_ABGR8888));
  if (!surface) return out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return out;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->write = &VectorSink::Write;
  rw->read = &VectorSink::Read;
  rw->seek = &VectorSink::Seek;
  rw->size = &VectorSink::Size;
  rw->close = &VectorSink::Close;
  // Closing goes through VectorSink::Close, which frees rw. A failed save may leave partial data,
  // hence the clear.
  if (IMG_SaveJPG_RW(surface.get(), rw, 1, quality) != 0) out.clear();
  return out;
}

}  // namespace engine::net
