// What a frame of the board game costs to draw: a 28 × 28 battle (the largest board) shown in a
// window of the size the game opens by default, through SDL's software renderer (as on a machine
// without a GPU driver), through SDL's GL renderer and through the renderer the game takes, against
// the same window showing an empty frame (the clear and the present alone) and the board game's home
// screen, all in one run. Heap allocations per frame are
// counted by replacing the global operator new (SDL's own allocations go through malloc and are not
// counted). Needs a display: run it under `xvfb-run -s "-screen 0 1920x1080x24"`.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <stdlib.h>

#include "bench/support/ScratchPrefs.h"
#include "bench/support/AllocationCounter.h"
#include "battle/BattleDriver.h"
#include "battle/GuideController.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Driver.h"
#include "engine/render/Renderer.h"
#include "engine/store/Prefs.h"

namespace {

using bench::ScratchPrefs;

// The window size the game opens with when none is asked for (as RunWindowed chooses it).
void DefaultWindowSize(int& w, int& h) {
  h = 960;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
      h = std::max(engine::Renderer::kMinimumWindowHeight, mode.h * 85 / 100);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  w = h * 9 / 16;
}

enum class Scene { Empty, Home, Battle28 };

// `driver`: the SDL render driver to ask for, or empty for the one the game takes.
void RenderFrames(benchmark::State& state, Scene scene, const char* driver) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
  ScratchPrefs prefs;
  engine::Engine engine;
  content::RegisterAll();
  Zenmoor::Game::Battle::RegisterDriverCommands();
  if (scene != Scene::Empty) {
    // A player who has seen the rules: the battle opens without them over the board.
    engine::Prefs::SetInt(Zenmoor::Game::Battle::GuideController::kPlayKey, 1);
    engine::SceneManager::LoadScene("BattleMain");  // the board game's home
    engine.RunFrames(3);
  }
  if (scene == Scene::Battle28) {
    std::string reply = engine::Driver::Execute(R"({"cmd":"battle.start","mode":"CHALLENGE","level":60})");
    if (reply.find("\"col_count\":28") == std::string::npos) {
      state.SkipWithError(("no 28 x 28 battle: " + reply).c_str());
      return;
    }
  }
  int w = 0, h = 0;
  DefaultWindowSize(w, h);
  engine::Renderer& renderer = engine::Renderer::Get();
  if (!renderer.OpenWindow("bench", w, h)) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(SDL_GetRenderer(renderer.window()), &info);
  engine.RunFrames(60);  // the battle's opening animations settle; textures are uploaded
  long long frames = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    renderer.Present();
    ++frames;
  }
  const long long allocations = bench::Allocations() - before;
  // A whole frame in the window: the updates, the physics and the present.
  const long long stepBefore = bench::Allocations();
  constexpr int kSteps = 30;
  for (int i = 0; i < kSteps; ++i) engine.Step(1 / 60.f);
  const long long stepAllocations = bench::Allocations() - stepBefore;
  state.counters["allocs_per_present"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["allocs_per_step"] = static_cast<double>(stepAllocations) / kSteps;
  state.counters["window_w"] = w;
  state.counters["window_h"] = h;
  state.SetLabel(info.name ? info.name : "?");
  renderer.CloseWindow();
}

void BM_Present_Empty_Software(benchmark::State& s) { RenderFrames(s, Scene::Empty, "software"); }
void BM_Present_Home_Software(benchmark::State& s) { RenderFrames(s, Scene::Home, "software"); }
void BM_Present_Battle28_Software(benchmark::State& s) { RenderFrames(s, Scene::Battle28, "software"); }
void BM_Present_Empty_OpenGL(benchmark::State& s) { RenderFrames(s, Scene::Empty, "opengl"); }
void BM_Present_Battle28_OpenGL(benchmark::State& s) { RenderFrames(s, Scene::Battle28, "opengl"); }
void BM_Present_Battle28_AsTheGameOpens(benchmark::State& s) { RenderFrames(s, Scene::Battle28, ""); }

BENCHMARK(BM_Present_Empty_Software)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Present_Home_Software)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Present_Battle28_Software)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Present_Empty_OpenGL)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Present_Battle28_OpenGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Present_Battle28_AsTheGameOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
