#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

// The SDL textures one SDL renderer made from our textures, uploaded again when a texture changes and
// dropped once the texture is gone; and the vertex and index buffers of its frames, kept between
// frames so that drawing allocates nothing once warm.
struct Renderer::GpuCache {
  struct Entry {
    std::weak_ptr<const Texture> source;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    bool opaque = false;
  };
  // A texture rectangle scaled once to the whole output pixels it is drawn at (software renderer
  // only): drawn again at that size it is a plain blit, where SDL would scale it into a temporary
  // image on every draw. Dropped when unused for a while or when its texture changes.
  struct ScaledKey {
    uint64_t id, version;
    int x, y, w, h, outW, outH;
    auto operator<=>(const ScaledKey&) const = default;
  };
  // Kept in a fixed table (open addressing), so that making and dropping copies allocates nothing.
  struct Scaled {
    ScaledKey key{};
    SDL_Texture* texture = nullptr;
    uint64_t lastFrame = 0;
  };
  static constexpr size_t kScaledSlots = 512;
  static constexpr size_t kProbes = 8;
  SDL_Renderer* renderer;
  bool software = false;
  uint64_t frame = 0;
  std::map<uint64_t, Entry> entries;
  std::array<Scaled, kScaledSlots> scaled{};
  struct Candidate {
    ScaledKey key{};
    uint64_t frame = 0;
  };
  std::array<Candidate, 1024> candidates{};
  // About two full screens of a large window.
  static constexpr long long kScaledPixelBudget = 8ll << 20;
  long long scaledPixels = 0;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<uint8_t> upload;

  explicit GpuCache(SDL_Renderer* r) : renderer(r) {
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  ~GpuCache() {
    for (auto& [id, e] : entries) SDL_DestroyTexture(e.texture);
    for (auto& e : scaled) {
      if (e.texture) SDL_DestroyTexture(e.texture);
    }
  }
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  const Entry* Get(const std::shared_ptr<const Texture>& t) {
    if (t->width() == 0 || t->height() == 0) return nullptr;
    Entry& e = entries[t->id()];
    if (e.texture && e.version == t->version()) return &e;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.source = t;
    e.version = t->version();
    e.opaque = t->opaque();
    // ARGB8888 is the format of the window's surface, for which SDL's software blitters have their
    // fast paths (from RGBA bytes they take a per-pixel path several times slower).
    e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    if (!e.texture) {
      Debug::LogError(std::string("render: cannot make a texture: ") + SDL_GetError());
      entries.erase(t->id());
      return nullptr;
    }
    upload.resize(static_cast<size_t>(t->width()) * t->height() * 4);
    SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, t->pixels().pixels().data(), t->width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, upload.data(), t->width() * 4);
    SDL_UpdateTexture(e.texture, nullptr, upload.data(), t->width() * 4);
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    return &e;
  }

  static size_t Hash(const ScaledKey& k) {
    uint64_t h = k.id * 0x9E3779B97F4A7C15ull;
    for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29) ^ k.version);
  }

  // Null when there is no copy: the caller scales while drawing instead. A copy is made for a size
  // asked for in two frames in a row, so that an image whose size is animated makes none.
  SDL_Texture* GetScaled(const Texture& t, const SDL_Rect& src, int outW, int outH) {
    const ScaledKey key{t.id(), t.version(), src.x, src.y, src.w, src.h, outW, outH};
    const size_t hash = Hash(key);
    Scaled* free = nullptr;
    for (size_t i = 0; i < kProbes; ++i) {
      Scaled& e = scaled[(hash + i) % kScaledSlots];
      if (e.texture && e.key == key) {
        e.lastFrame = frame;
        return e.texture;
      }
      if (!free || (free->texture && (!e.texture || e.lastFrame < free->lastFrame))) free = &e;
    }
    Candidate& seen = candidates[hash % candidates.size()];
    if (!(seen.key == key) || seen.frame + 1 != frame) {
      seen = {key, frame};
      return nullptr;
    }
    if (free->texture) Forget(*free);
    KeepWithin(kScaledPixelBudget - static_cast<long long>(outW) * outH);
    SDL_Texture* made = MakeScaled(t, src, outW, outH);
    if (!made) return nullptr;
    *free = {key, made, frame};
    scaledPixels += static_cast<long long>(outW) * outH;
    return made;
  }

  // Drops the least recently drawn copies until at most `pixels` are kept.
  void KeepWithin(long long pixels) {
    while (scaledPixels > pixels) {
      Scaled* oldest = nullptr;
      for (Scaled& e : scaled) {
        if (e.texture && (!oldest || e.lastFrame < oldest->lastFrame)) oldest = &e;
      }
      if (!oldest) return;
      Forget(*oldest);
    }
  }

  void Forget(Scaled& e) {
    SDL_DestroyTexture(e.texture);
    scaledPixels -= static_cast<long long>(e.key.outW) * e.key.outH;
    e = {};
  }

  SDL_Texture* MakeScaled(const Texture& t, const SDL_Rect& src, int outW, int outH) {
    upload.resize(static_cast<size_t>(t.width()) * t.height() * 4);
    SDL_ConvertPixels(t.width(), t.height(), SDL_PIXELFORMAT_RGBA32, t.pixels().pixels().data(), t.width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, upload.data(), t.width() * 4);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(upload.data(), t.width(), t.height(), 32, t.width() * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* made = nullptr;
    SDL_Rect whole{0, 0, outW, outH};
    if (from && to && SDL_SoftStretchLinear(from, &src, to, &whole) == 0) {
      made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, outW, outH);
      if (made) SDL_UpdateTexture(made, nullptr, to->pixels, to->pitch);
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return made;
  }

  void DropExpired() {
    std::erase_if(entries, [](auto& kv) {
      if (!kv.second.source.expired()) return false;
      SDL_DestroyTexture(kv.second.texture);
      return true;
    });
    // Sizes not drawn for two seconds are let go, and so are copies of changed or dropped textures.
    constexpr uint64_t kKeepFrames = 120;
    for (Scaled& s : scaled) {
      if (!s.texture) continue;
      auto e = entries.find(s.key.id);
      const bool current = e != entries.end() && e->second.version == s.key.version;
      if (!current || frame - s.lastFrame > kKeepFrames) Forget(s);
    }
  }
};

namespace {

Uint8 ColorByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void SetClip(SDL_Renderer* r, const std::optional<Rect>& clip, int screenHeight) {
  if (!clip) {
    SDL_RenderSetClipRect(r, nullptr);
    return;
  }
  auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
  int x0 = static_cast<int>(std::floor(bound(clip->x))), x1 = static_cast<int>(std::ceil(bound(clip->xMax())));
  int y0 = static_cast<int>(std::floor(bound(screenHeight - clip->yMax())));
  int y1 = static_cast<int>(std::ceil(bound(screenHeight - clip->y)));
  SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (rect.w == 0 || rect.h == 0) rect = {-2, -2, 1, 1};  // an empty clip shows nothing
  SDL_RenderSetClipRect(r, &rect);
}

}  // namespace

namespace {
// Corners this close to an upright rectangle's (in pixels) are taken as that rectangle.
constexpr float kUprightTolerance = 1.0f / 64;
// Added to an output pixel edge before the renderer truncates it, against rounding below it.
constexpr float kSnapMargin = 1.0f / 64;
bool Same(float a, float b) { return std::fabs(a - b) <= kUprightTolerance; }
}  // namespace

bool IsUpright(const DrawQuad& q) {
  const auto& c = q.corners;
  const auto& uv = q.uv;
  return Same(c[0].y, c[1].y) && Same(c[2].y, c[3].y) && Same(c[0].x, c[3].x) && Same(c[1].x, c[2].x) &&
         !Same(c[0].x, c[1].x) && !Same(c[0].y, c[3].y) && uv[0].y == uv[1].y && uv[2].y == uv[3].y &&
         uv[0].x == uv[3].x && uv[1].x == uv[2].x;
}

namespace {

// One axis of an upright quad: from position a (texture coordinate ta) to b (tb), cut to lo..hi;
// with `texels` > 0 the cut is moved out to whole texels (never past the quad's own ends).
void ClipAxis(float& a, float& b, float& ta, float& tb, float lo, float hi, float texels) {
  const float a0 = a, b0 = b, ta0 = ta, tb0 = tb;
  auto t = [&](float x) { return ta0 + (tb0 - ta0) * ((x - a0) / (b0 - a0)); };
  auto x = [&](float tex) { return a0 + (b0 - a0) * ((tex - ta0) / (tb0 - ta0)); };
  const bool forward = a0 < b0;
  float na = forward ? std::max(a0, lo) : std::min(a0, hi);
  float nb = forward ? std::min(b0, hi) : std::max(b0, lo);
  float nta = na == a0 ? ta0 : t(na), ntb = nb == b0 ? tb0 : t(nb);
  if (texels > 0 && ta0 != tb0) {
    const bool up = ta0 < tb0;
    if (na != a0) {
      float snapped = (up ? std::floor(nta * texels) : std::ceil(nta * texels)) / texels;
      snapped = up ? std::max(snapped, ta0) : std::min(snapped, ta0);
      nta = snapped;
      na = snapped == ta0 ? a0 : x(snapped);
    }
    if (nb != b0) {
      float snapped = (up ? std::ceil(ntb * texels) : std::floor(ntb * texels)) / texels;
      snapped = up ? std::min(snapped, tb0) : std::max(snapped, tb0);
      ntb = snapped;
      nb = snapped == tb0 ? b0 : x(snapped);
    }
  }
  a = na;
  b = nb;
  ta = nta;
  tb = ntb;
}

}  // namespace

bool ClipUpright(DrawQuad& q, const Rect& bounds, Vector2 texels) {
  if (!IsUpright(q)) return true;
  auto& c = q.corners;
  auto& uv = q.uv;
  // Corners 0 and 2 are opposite; the texture coordinates run linearly between them on each axis.
  float x0 = c[0].x, x1 = c[2].x, y0 = c[0].y, y1 = c[2].y;
  if (std::max(x0, x1) <= bounds.x || std::min(x0, x1) >= bounds.xMax() || std::max(y0, y1) <= bounds.y ||
      std::min(y0, y1) >= bounds.yMax()) {
    return false;
  }
  float u0 = uv[0].x, u1 = uv[2].x, v0 = uv[0].y, v1 = uv[2].y;
  ClipAxis(x0, x1, u0, u1, bounds.x, bounds.xMax(), texels.x);
  ClipAxis(y0, y1, v0, v1, bounds.y, bounds.yMax(), texels.y);
  c = {Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}, Vector2{x0, y1}};
  uv = {Vector2{u0, v0}, Vector2{u1, v0}, Vector2{u1, v1}, Vector2{u0, v1}};
  return true;
}

namespace {

bool CoversOpaquely(const DrawQuad& q, Renderer::GpuCache& cache, float w, float h) {
  if (q.clip && !(q.clip->x <= 0 && q.clip->y <= 0 && q.clip->xMax() >= w && q.clip->yMax() >= h)) return false;
  if (ColorByte(q.color.a) != 255 || !IsUpright(q)) return false;
  if (std::min(q.corners[0].x, q.corners[2].x) > 0 || std::max(q.corners[0].x, q.corners[2].x) < w) return false;
  if (std::min(q.corners[0].y, q.corners[2].y) > 0 || std::max(q.corners[0].y, q.corners[2].y) < h) return false;
  if (!q.texture) return true;
  const auto* e = cache.Get(q.texture);
  return e && e->opaque;
}

// Draws the sorted list, batching neighbouring quads that share texture, clip and blending. Quads
// wholly under a later one that covers the screen opaquely are not drawn, nor is the clear colour.
void PaintFrame(SDL_Renderer* r, const DrawList& list, Renderer::GpuCache& cache, int w, int h, Color clear) {
  ++cache.frame;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);  // also the letter-box bars
  const auto& quads = list.quads();
  size_t first = quads.size();
  while (first > 0 && !CoversOpaquely(quads[first - 1], cache, static_cast<float>(w), static_cast<float>(h))) --first;
  if (first == 0) {
    SDL_SetRenderDrawColor(r, ColorByte(clear.r), ColorByte(clear.g), ColorByte(clear.b), ColorByte(clear.a));
    SDL_Rect all{0, 0, w, h};
    SDL_RenderFillRect(r, &all);
  } else {
    --first;
  }
  const Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(r, &scaleX, &scaleY);
  if (!(scaleX > 0) || !(scaleY > 0)) scaleX = scaleY = 1;
  auto& vertices = cache.vertices;
  auto& indices = cache.indices;
  vertices.clear();
  indices.clear();
  const DrawQuad* batchStart = nullptr;
  SDL_Texture* batchTexture = nullptr;
  bool batchOpaque = false;
  auto flush = [&] {
    if (!batchStart || indices.empty()) return;
    SetClip(r, batchStart->clip, h);
    const SDL_BlendMode mode = batchOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (batchTexture) {
      SDL_SetTextureBlendMode(batchTexture, mode);
    } else {
      SDL_SetRenderDrawBlendMode(r, mode);
    }
    SDL_RenderGeometry(r, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    vertices.clear();
    indices.clear();
  };
  // The software renderer truncates the scaled position and size of a copy or a fill apart, and
  // rounds the corners of triangles its own way, which opens seams or paints a line twice between
  // neighbours: upright quads get their edges on whole output pixels, as rasterising would.
  auto snap = [](float a, float b, float scale, float& at, float& size, int& pixels) {
    const float lo = std::round(a * scale), hi = std::round(b * scale);
    at = (lo + kSnapMargin) / scale;
    size = (hi - lo + kSnapMargin) / scale;
    pixels = static_cast<int>(hi - lo);
  };
  for (size_t i = first; i < quads.size(); ++i) {
    DrawQuad q = quads[i];
    // The rasteriser works in fixed point: corners that are not numbers or lie absurdly far out of
    // the screen are not drawable.
    bool drawable = true;
    for (const Vector2& c : q.corners) drawable = drawable && std::fabs(c.x) < 1e6f && std::fabs(c.y) < 1e6f;
    if (!drawable) continue;
    const Renderer::GpuCache::Entry* entry = nullptr;
    if (q.texture) {
      entry = cache.Get(q.texture);
      if (!entry) continue;
    }
    // The software rasteriser pays for the parts of a quad outside the screen too. A copy takes
    // whole texels: the cut stays on texel edges so that the picture does not shift.
    const Vector2 texels = q.texture ? Vector2{static_cast<float>(q.texture->width()), static_cast<float>(q.texture->height())}
                                     : Vector2{};
    if (!ClipUpright(q, screen, texels)) continue;
    SDL_Color c{ColorByte(q.color.r), ColorByte(q.color.g), ColorByte(q.color.b), ColorByte(q.color.a)};
    if (c.a == 0) continue;
    SDL_Texture* tex = entry ? entry->texture : nullptr;
    const bool opaque = c.a == 255 && (!entry || entry->opaque);
    if (tex && cache.software && IsUpright(q)) {
      // An upright image is a copy of a texture rectangle: SDL's software renderer takes two
      // triangles that form one for a copy anyway, but guesses its direction, and a copy it takes
      // for a flipped one is scaled and rotated through a temporary image the size of the quad.
      // (GPU renderers draw batches of triangles faster than one copy after another.)
      flush();
      batchStart = nullptr;
      SetClip(r, q.clip, h);
      const float tw = static_cast<float>(q.texture->width()), th = static_cast<float>(q.texture->height());
      // Corner 3 is the top-left of the image, corner 1 its bottom-right.
      const float u0 = q.uv[3].x, u1 = q.uv[1].x, v0 = q.uv[3].y, v1 = q.uv[1].y;
      const float x0 = std::min(q.corners[0].x, q.corners[1].x), x1 = std::max(q.corners[0].x, q.corners[1].x);
      const float yTop = std::max(q.corners[0].y, q.corners[3].y), yBottom = std::min(q.corners[0].y, q.corners[3].y);
      int flip = SDL_FLIP_NONE;
      if ((u0 > u1) != (q.corners[3].x > q.corners[1].x)) flip |= SDL_FLIP_HORIZONTAL;
      if ((v0 > v1) != (q.corners[3].y < q.corners[1].y)) flip |= SDL_FLIP_VERTICAL;
      const int sx0 = static_cast<int>(std::lround(std::min(u0, u1) * tw)), sx1 = static_cast<int>(std::lround(std::max(u0, u1) * tw));
      const int sy0 = static_cast<int>(std::lround(std::min(v0, v1) * th)), sy1 = static_cast<int>(std::lround(std::max(v0, v1) * th));
      SDL_Rect src{sx0, sy0, std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
      int outW = 0, outH = 0;
      SDL_FRect dst;
      snap(x0, x1, scaleX, dst.x, dst.w, outW);
      snap(h - yTop, h - yBottom, scaleY, dst.y, dst.h, outH);
      if (outW < 1 || outH < 1) continue;
      SDL_Texture* drawn = tex;
      const SDL_Rect* from = &src;
      constexpr int kMostScaledPixels = 1 << 21;
      if (flip == SDL_FLIP_NONE && (outW != src.w || outH != src.h) && outW * outH <= kMostScaledPixels) {
        if (SDL_Texture* ready = cache.GetScaled(*q.texture, src, outW, outH)) {
          drawn = ready;
          from = nullptr;
        }
      }
      SDL_SetTextureBlendMode(drawn, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(drawn, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(drawn, c.a);
      if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(r, drawn, from, &dst);
      } else {
        SDL_RenderCopyExF(r, drawn, from, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
      }
      if (drawn == tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
      }
      continue;
    }
    if (!tex && cache.software && IsUpright(q)) {
      // A plain upright rectangle: a fill.
      const float x0 = std::min(q.corners[0].x, q.corners[1].x), x1 = std::max(q.corners[0].x, q.corners[1].x);
      const float yTop = std::max(q.corners[0].y, q.corners[3].y), yBottom = std::min(q.corners[0].y, q.corners[3].y);
      SDL_FRect dst;
      int outW = 0, outH = 0;
      snap(x0, x1, scaleX, dst.x, dst.w, outW);
      snap(h - yTop, h - yBottom, scaleY, dst.y, dst.h, outH);
      if (outW < 1 || outH < 1) continue;
      flush();
      batchStart = nullptr;
      SetClip(r, q.clip, h);
      SDL_SetRenderDrawBlendMode(r, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(r, &dst);
      continue;
    }
    if (!batchStart || tex != batchTexture || q.clip != batchStart->clip || opaque != batchOpaque) {
      flush();
      batchStart = &quads[i];
      batchTexture = tex;
      batchOpaque = opaque;
    }
    int base = static_cast<int>(vertices.size());
    for (int k = 0; k < 4; ++k) {
      vertices.push_back(SDL_Vertex{SDL_FPoint{q.corners[k].x, h - q.corners[k].y}, c, SDL_FPoint{q.uv[k].x, q.uv[k].y}});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
  }
  flush();
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

}  // namespace

namespace {

// Whether an "accelerated" renderer is GL over a CPU rasteriser (Mesa's llvmpipe or softpipe).
bool DrawsOnTheCpu(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, cpu)) return true;
  }
  return false;
}

}  // namespace

Renderer::Renderer() {
  hook_ = Engine::Current().AddHook(Phase::Render, [this] { OnRenderPhase(); }, HookOrder::Draw);
}

Renderer::~Renderer() {
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
  CloseWindow();
}

bool Renderer::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Debug::LogError("render: refused screen size " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  width_ = width;
  height_ = height;
  if (windowRenderer_) SDL_RenderSetLogicalSize(windowRenderer_, width_, height_);
  return true;
}

Renderer::SourceId Renderer::AddDrawSource(std::function<void(DrawList&)> source) {
  SourceId id = nextSource_++;
  sources_.push_back(std::make_unique<Source>(Source{id, std::move(source)}));
  return id;
}

void Renderer::RemoveDrawSource(SourceId id) {
  if (building_) {
    // The running source may be this one: it is dropped once the frame is built.
    for (auto& s : sources_) {
      if (s && s->id == id) s->removed = true;
    }
    return;
  }
  std::erase_if(sources_, [id](const std::unique_ptr<Source>& s) { return s->id == id; });
}

void Renderer::BuildFrame(DrawList& out) {
  out.Clear();
  // A source may add or remove sources while it runs: the ones added run from the next frame, the
  // ones removed stay alive (unrun) until the loop is over.
  const size_t count = sources_.size();
  building_ = true;
  for (size_t i = 0; i < count; ++i) {
    Source* s = sources_[i].get();
    if (!s->removed) s->fn(out);
  }
  building_ = false;
  std::erase_if(sources_, [](const std::unique_ptr<Source>& s) { return s->removed; });
  out.Sort();
}

bool Renderer::CaptureFrame(PixelCanvas& out, int outputWidth, int outputHeight) {
  const int outW = outputWidth > 0 ? outputWidth : width_, outH = outputHeight > 0 ? outputHeight : height_;
  // The window's format (see GpuCache), so that the capture draws as the window does.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    Debug::LogError(std::string("render: no offscreen image: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    Debug::LogError(std::string("render: no software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return false;
  }
  if (outW != width_ || outH != height_) SDL_RenderSetLogicalSize(r, width_, height_);
  BuildFrame(frame_);
  {
    auto cache = std::make_unique<GpuCache>(r);  // large for the stack
    PaintFrame(r, frame_, *cache, width_, height_, clearColor);
    SDL_RenderFlush(r);
  }
  frame_.Clear();
  SDL_DestroyRenderer(r);
  out = PixelCanvas(outW, outH);
  auto& px = out.mutablePixels();
  SDL_LockSurface(surface);
  SDL_ConvertPixels(outW, outH, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGBA32,
                    px.data(), outW * 4);
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return true;
}

bool Renderer::WriteScreenshot(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) {
    Debug::LogError("screenshot " + path + " not written: " + why);
    if (error) *error = std::move(why);
    return false;
  };
  if (path.empty()) return fail("no file name");
  PixelCanvas frame;
  if (!CaptureFrame(frame)) return fail("the frame could not be drawn");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(frame.mutablePixels().data(), frame.width(), frame.height(),
                                                            32, frame.width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return fail(SDL_GetError());
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) return fail(IMG_GetError());
  return true;
}

bool Renderer::OpenWindow(const std::string& title, int windowWidth, int windowHeight) {
  if (window_) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Debug::LogError(std::string("render: no video: ") + SDL_GetError());
    return false;
  }
  videoStarted_ = true;
  // Without a display SDL falls back to a driver whose windows nobody sees: say so rather than run
  // invisibly, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* askedDriver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(askedDriver && std::strcmp(askedDriver, driver) == 0)) {
    Debug::LogError("render: no display to open a window on (set DISPLAY or WAYLAND_DISPLAY, or run with --headless)");
    CloseWindow();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Debug::LogError(std::string("render: no window: ") + SDL_GetError());
    CloseWindow();
    return false;
  }
  // Below this the phone-sized type of the screens can no longer be read.
  SDL_SetWindowMinimumSize(window_, kMinimumWindowWidth, kMinimumWindowHeight);
  // The software renderer draws into the window's surface; unless told otherwise SDL would show that
  // surface through a GL texture, which on a machine without a GPU costs more than the plain copy.
  // (GPU renderers do not use the surface.)
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (windowRenderer_ && !(asked && *asked) && DrawsOnTheCpu(windowRenderer_)) {
    // A GL driver that rasterises on the CPU draws our frames slower than SDL's own software
    // renderer does: take the GPU renderer only when there is a GPU behind it.
    SDL_DestroyRenderer(windowRenderer_);
    windowRenderer_ = nullptr;
  }
  if (!windowRenderer_) windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!windowRenderer_) {
    Debug::LogError(std::string("render: no renderer for the window: ") + SDL_GetError());
    CloseWindow();
    return false;
  }
  SDL_RenderSetLogicalSize(windowRenderer_, width_, height_);
  windowTextures_ = std::make_unique<GpuCache>(windowRenderer_);
  ApplySleepTimeout();
  return true;
}

void Renderer::setSleepTimeout(int timeout) {
  sleepTimeout_ = timeout;
  ApplySleepTimeout();
}

void Renderer::ApplySleepTimeout() {
  if (!window_) return;
  if (sleepTimeout_ == SleepTimeout::NeverSleep) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void Renderer::CloseWindow() {
  windowTextures_.reset();
  if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
  windowRenderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

void Renderer::Present() {
  if (!windowRenderer_) return;
  BuildFrame(frame_);
  PaintFrame(windowRenderer_, frame_, *windowTextures_, width_, height_, clearColor);
  SDL_RenderPresent(windowRenderer_);
  frame_.Clear();
  windowTextures_->DropExpired();
  ++framesPresented_;
}

bool Renderer::CaptureWindow(PixelCanvas& out) {
  if (!windowRenderer_) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(windowRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  BuildFrame(frame_);
  PaintFrame(windowRenderer_, frame_, *windowTextures_, width_, height_, clearColor);
  frame_.Clear();
  out = PixelCanvas(w, h);
  // Read the whole output, not the logical viewport (no logical size: full viewport, scale 1).
  SDL_RenderSetLogicalSize(windowRenderer_, 0, 0);
  int rc = SDL_RenderReadPixels(windowRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.mutablePixels().data(), w * 4);
  SDL_RenderSetLogicalSize(windowRenderer_, width_, height_);
  if (rc != 0) Debug::LogError(std::string("render: cannot read the window back: ") + SDL_GetError());
  return rc == 0;
}

Vector2 Renderer::WindowToScreen(float windowX, float windowY) const {
  float lx = windowX, ly = windowY;
  if (windowRenderer_) SDL_RenderWindowToLogical(windowRenderer_, static_cast<int>(windowX), static_cast<int>(windowY), &lx, &ly);
  return {lx, height_ - ly};
}

void Renderer::OnRenderPhase() {
  if (window_) Present();
  Engine& e = Engine::Current();
  if (e.time().frameCount % 120 == 0) e.GetService<TextCache>().Trim(600);
}

namespace Screen {
int width() { return Renderer::Get().screenWidth(); }
int height() { return Renderer::Get().screenHeight(); }
int sleepTimeout() { return Renderer::Get().sleepTimeout(); }
void setSleepTimeout(int timeout) { Renderer::Get().setSleepTimeout(timeout); }
}  // namespace Screen

}  // namespace engine

namespace engine {
bool WriteScreenshot(const std::string& path, std::string* error) {
  Engine* e = Engine::TryCurrent();
  if (!e) {
    if (error) *error = "no engine is running";
    return false;
  }
  return e->GetService<Renderer>().WriteScreenshot(path, error);
}
}  // namespace engine
