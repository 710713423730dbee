/*
 * Turns pending SDL events into engine calls and steps the engine from a blocking loop. A pass
 * pumps the events, measures the time since the pass before, steps, then sleeps until a deadline.
 * A quit, whether it comes from an event or from a step, shows in the engine's quit flag and ends
 * the loop, after which the window is closed.
 */
#include "engine/input/WindowLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

void PumpWindowEvents(Engine& engine) {
  InputSystem& input = engine.GetService<InputSystem>();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        engine.RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.SendApplicationPause(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) engine.SendApplicationPause(false);
        break;
      default:
        input.HandleSdlEvent(ev);
        break;
    }
  }
}

int RunWindowed(Engine& engine, long long frames, const WindowOptions& options) {
  Renderer& renderer = engine.GetService<Renderer>();
  engine.GetService<InputSystem>();
  int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) {
    h = 960;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_DisplayMode mode;
      // Unless the minimum is larger, a display 1080 high gives h = 1080 * 85 / 100 = 918, then w
      // = 918 * 9 / 16 = 516.
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) h = std::max(Renderer::kMinimumWindowHeight, mode.h * 85 / 100);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    w = h * 9 / 16;
  }
  if (!renderer.OpenWindow(options.title, w, h)) return 1;

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  auto deadline = last;
  for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
    PumpWindowEvents(engine);
    if (engine.quitRequested()) break;
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Step(std::clamp(dt, 0.0f, Time::kMaximumDeltaTime));
    int fps = engine.targetFrameRate;
    if (fps > 0) {
      auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
      // Counted from the last deadline, not from now, so that delays do not add up: at 50 fps a
      // frame of 25 ms leaves the next one 15 ms.
      deadline += period;
      auto after = clock::now();
      if (deadline < after - period) deadline = after;  // fell behind: do not rush to catch up
      std::this_thread::sleep_until(deadline);
    } else {
      deadline = clock::now();
    }
  }
  renderer.CloseWindow();
  return 0;
}

}  // namespace engine
