#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

// The SDL textures one SDL renderer made from our textures, uploaded again when a texture changes and
// dropped once the texture is gone.
struct Renderer::GpuCache {
  struct Entry {
    std::weak_ptr<const Texture> source;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
  };
  SDL_Renderer* renderer;
  std::map<uint64_t, Entry> entries;

  explicit GpuCache(SDL_Renderer* r) : renderer(r) {}
  ~GpuCache() {
    for (auto& [id, e] : entries) SDL_DestroyTexture(e.texture);
  }
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  SDL_Texture* Get(const std::shared_ptr<const Texture>& t) {
    if (t->width() == 0 || t->height() == 0) return nullptr;
    Entry& e = entries[t->id()];
    if (e.texture && e.version == t->version()) return e.texture;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.source = t;
    e.version = t->version();
    e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    if (!e.texture) {
      Debug::LogError(std::string("render: cannot make a texture: ") + SDL_GetError());
      entries.erase(t->id());
      return nullptr;
    }
    SDL_UpdateTexture(e.texture, nullptr, t->pixels().pixels().data(), t->width() * 4);
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    return e.texture;
  }

  void DropExpired() {
    std::erase_if(entries, [](auto& kv) {
      if (!kv.second.source.expired()) return false;
      SDL_DestroyTexture(kv.second.texture);
      return true;
    });
  }
};

namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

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

// Draws the sorted list, batching neighbouring quads that share texture and clip.
void DrawQuads(SDL_Renderer* r, const DrawList& list, Renderer::GpuCache& cache, int screenHeight) {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  const DrawQuad* batchStart = nullptr;
  SDL_Texture* batchTexture = nullptr;
  auto flush = [&] {
    if (!batchStart || indices.empty()) return;
    SetClip(r, batchStart->clip, screenHeight);
    SDL_RenderGeometry(r, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    vertices.clear();
    indices.clear();
  };
  for (const DrawQuad& q : list.quads()) {
    // The rasteriser works in fixed point: corners that are not numbers or lie absurdly far out of
    // the screen are not drawable.
    bool drawable = true;
    for (const Vector2& c : q.corners) drawable = drawable && std::fabs(c.x) < 1e6f && std::fabs(c.y) < 1e6f;
    if (!drawable) continue;
    SDL_Texture* tex = nullptr;
    if (q.texture) {
      tex = cache.Get(q.texture);
      if (!tex) continue;
    }
    if (q.color.a <= 0) continue;
    if (!batchStart || tex != batchTexture || q.clip != batchStart->clip) {
      flush();
      batchStart = &q;
      batchTexture = tex;
    }
    SDL_Color c{ToByte(q.color.r), ToByte(q.color.g), ToByte(q.color.b), ToByte(q.color.a)};
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 4; ++i) {
      vertices.push_back(SDL_Vertex{SDL_FPoint{q.corners[i].x, screenHeight - q.corners[i].y}, c,
                                    SDL_FPoint{q.uv[i].x, q.uv[i].y}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }
  flush();
  SDL_RenderSetClipRect(r, nullptr);
}

void PaintFrame(SDL_Renderer* r, const DrawList& list, Renderer::GpuCache& cache, int w, int h, Color clear) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);  // also the letter-box bars
  SDL_SetRenderDrawColor(r, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
  SDL_Rect all{0, 0, w, h};
  SDL_RenderFillRect(r, &all);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  DrawQuads(r, list, cache, h);
}

}  // namespace

Renderer::Renderer() {
  hook_ = Engine::Current().AddHook(Phase::Render, [this] { OnRenderPhase(); });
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
  sources_.push_back({id, std::move(source)});
  return id;
}

void Renderer::RemoveDrawSource(SourceId id) {
  std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

void Renderer::BuildFrame(DrawList& out) {
  out.Clear();
  // A source may add or remove sources while it runs: iterate over a copy of the ids.
  std::vector<SourceId> ids;
  ids.reserve(sources_.size());
  for (const Source& s : sources_) ids.push_back(s.id);
  for (SourceId id : ids) {
    auto it = std::find_if(sources_.begin(), sources_.end(), [id](const Source& s) { return s.id == id; });
    if (it == sources_.end()) continue;
    auto fn = it->fn;
    fn(out);
  }
  out.Sort();
}

bool Renderer::CaptureFrame(PixelCanvas& out) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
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
  BuildFrame(frame_);
  {
    GpuCache cache(r);
    PaintFrame(r, frame_, cache, width_, height_, clearColor);
    SDL_RenderFlush(r);
  }
  frame_.Clear();
  SDL_DestroyRenderer(r);
  out = PixelCanvas(width_, height_);
  auto& px = out.mutablePixels();
  SDL_LockSurface(surface);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&px[static_cast<size_t>(y) * width_ * 4], static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                static_cast<size_t>(width_) * 4);
  }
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
  windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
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
