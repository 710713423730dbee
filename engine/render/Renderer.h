// Renderer: the per-engine drawing service. It owns the SDL window and renderer when the game runs in
// a window; headless it opens nothing and draws into an offscreen software renderer only when a
// screenshot or a captured frame is asked for. Either way one frame is: run the draw sources in the
// order they were added, sort the list, clear to clearColor, draw the quads. The window shows the
// logical screen letter-boxed at its aspect ratio.
//
// A module draws by adding a draw source once (the UI's EventSystem or Canvas, the world renderers):
//   auto id = Renderer::Get().AddDrawSource([this](DrawList& list) { ...list.AddImage(...)... });
//   ...
//   Renderer::Get().RemoveDrawSource(id);   // before the source's owner dies
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelCanvas.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Renderer : public Service {
 public:
  Renderer();
  ~Renderer() override;
  static Renderer& Get() { return Engine::Current().GetService<Renderer>(); }

  // The logical screen in pixels (the space of the draw list and of pointer positions).
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Sizes below 1 are refused (false).
  bool SetScreenSize(int width, int height);
  Color clearColor = Color::black();

  using SourceId = int;
  SourceId AddDrawSource(std::function<void(DrawList&)> source);
  void RemoveDrawSource(SourceId id);

  // Runs every draw source into `out` (cleared first) and sorts it.
  void BuildFrame(DrawList& out);
  // Renders a frame offscreen into `out` (top row first), at the screen size or scaled to
  // `outputWidth` x `outputHeight` as a window of that size shows it. False when the software
  // renderer fails.
  bool CaptureFrame(PixelCanvas& out, int outputWidth = 0, int outputHeight = 0);
  // Writes a PNG of the frame; on failure returns false and says why in `error`.
  bool WriteScreenshot(const std::string& path, std::string* error = nullptr);

  // Opens the game window (resizable, letter-boxed). False, logged, when no display can be had.
  bool OpenWindow(const std::string& title, int windowWidth, int windowHeight);
  // The smallest window the player can size it to (9:16).
  static constexpr int kMinimumWindowWidth = 360;
  static constexpr int kMinimumWindowHeight = 640;
  void CloseWindow();
  bool hasWindow() const { return window_ != nullptr; }
  // Draws the frame into the window and shows it (done by the Render phase while a window is open).
  void Present();
  // Draws the frame into the window and reads back what it shows (letter-box bars included, top
  // row first), without presenting. False without a window.
  bool CaptureWindow(PixelCanvas& out);
  // A window pixel (origin top-left) as a logical screen point (origin bottom-left); points in the
  // letter-box bars land outside 0..screen size.
  Vector2 WindowToScreen(float windowX, float windowY) const;
  SDL_Window* window() const { return window_; }
  uint64_t framesPresented() const { return framesPresented_; }
  int sleepTimeout() const { return sleepTimeout_; }
  void setSleepTimeout(int timeout);

  struct GpuCache;  // SDL textures made for one SDL renderer

 private:
  struct Source {
    SourceId id;
    std::function<void(DrawList&)> fn;
    bool removed = false;
  };
  void OnRenderPhase();

  int width_ = 1080;
  int height_ = 1920;
  std::vector<std::unique_ptr<Source>> sources_;
  bool building_ = false;
  SourceId nextSource_ = 1;
  Engine::HookId hook_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* windowRenderer_ = nullptr;
  bool videoStarted_ = false;
  uint64_t framesPresented_ = 0;
  int sleepTimeout_ = SleepTimeout::SystemSetting;
  void ApplySleepTimeout();
  DrawList frame_;
  std::unique_ptr<GpuCache> windowTextures_;
};

namespace Screen {
int width();
int height();
// NeverSleep keeps the display from dimming while the game's window is open.
int sleepTimeout();
void setSleepTimeout(int timeout);
}  // namespace Screen

}  // namespace engine

namespace engine {
// A PNG of what the current engine's frame shows (the window's picture without its bars).
bool WriteScreenshot(const std::string& path, std::string* error = nullptr);
}  // namespace engine
