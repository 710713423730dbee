// The window's loop in a browser: frames come from requestAnimationFrame through
// emscripten_set_main_loop_arg instead of a loop of our own.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/BrowserLoop.h"
#include "engine/input/Input.h"
#include "engine/input/WindowLoop.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

struct BrowserState {
  std::unique_ptr<Engine> engine;
  std::function<void(Engine&)> onQuit;
  double lastMs = 0;
};

// The one loop a page runs; it owns the engine, so it is the program's and not a test's.
std::unique_ptr<BrowserState>& State() {
  static std::unique_ptr<BrowserState> state;
  return state;
}

void Finish() {
  emscripten_cancel_main_loop();
  std::unique_ptr<BrowserState> state = std::move(State());
  if (!state) return;
  state->engine->GetService<Renderer>().CloseWindow();
  if (state->onQuit) state->onQuit(*state->engine);
  state->engine.reset();
}

void Frame(void*) {
  BrowserState* s = State().get();
  if (!s) return;
  Engine& engine = *s->engine;
  PumpWindowEvents(engine);
  if (!engine.quitRequested()) {
    double now = emscripten_get_now();
    float dt = s->lastMs > 0 ? static_cast<float>((now - s->lastMs) / 1000.0) : Time::kFixedStep;
    s->lastMs = now;
    engine.Step(std::clamp(dt, 0.0f, Time::kMaximumDeltaTime));
  }
  if (engine.quitRequested()) Finish();
}

bool OpenCanvasWindow(Engine& engine, const WindowOptions& options) {
  // The page gives the canvas its letter-boxed size through CSS; SDL follows that size.
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  int w = options.width > 0 ? options.width : static_cast<int>(cssW);
  int h = options.height > 0 ? options.height : static_cast<int>(cssH);
  if (w <= 0 || h <= 0) {
    h = 960;
    w = 540;
  }
  // Keys reach SDL only while the canvas has the focus, so that the page's text box (Chinese typing)
  // gets its keys untouched.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  return engine.GetService<Renderer>().OpenWindow(options.title, w, h);
}

}  // namespace

void PumpWindowEvents(Engine& engine) {
  InputSystem& input = engine.GetService<InputSystem>();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        engine.RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        // A hidden tab gets no frames: the game pauses as when minimised.
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN)
          engine.SendApplicationPause(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN)
          engine.SendApplicationPause(false);
        break;
      default:
        input.HandleSdlEvent(ev);
        break;
    }
  }
}

bool RunInBrowser(std::unique_ptr<Engine> engine, std::function<void(Engine&)> onQuit) {
  if (State()) {
    Debug::LogError("the page runs one game loop at a time");
    return false;
  }
  engine->GetService<InputSystem>();
  if (!OpenCanvasWindow(*engine, {})) return false;
  auto state = std::make_unique<BrowserState>();
  state->engine = std::move(engine);
  state->onQuit = std::move(onQuit);
  State() = std::move(state);
  emscripten_set_main_loop_arg(&Frame, nullptr, 0, 0);
  return true;
}

Engine* BrowserEngine() { return State() ? State()->engine.get() : nullptr; }

int RunWindowed(Engine&, long long, const WindowOptions&) {
  // A page cannot block in a loop of its own: the engine has to outlive main (RunInBrowser).
  Debug::LogError("a browser page runs its frames through RunInBrowser");
  return 1;
}

}  // namespace engine
