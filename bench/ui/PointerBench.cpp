// What routing the pointer costs on a built screen (the board game's home with its dialogs built
// and hidden, as the game runs it): the pointer moving over the screen with nothing else changing,
// with one picture moving between presses (as a tween moves it), and, in the same run, with the UI
// laid out and ordered whole again before every press (a canvas's sorting changed each time), which
// is what every press cost before the order was kept. Heap allocations per press are counted; run a
// Release build.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/ScratchPrefs.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace {

enum class Between { Nothing, OneMove, WholeLayout };

void RoutePointer(benchmark::State& state, Between between) {
  bench::ScratchPrefs prefs;
  engine::Engine engine;
  content::RegisterAll();
  engine::SceneManager::LoadScene("BattleMain");
  engine.RunFrames(30);
  auto& ui = engine::ui::UISystem::Get();
  auto& events = engine::ui::EventSystem::Get();
  const auto& order = ui.DrawOrder();
  if (order.empty() || ui.canvases().empty()) {
    state.SkipWithError("the screen has no UI");
    return;
  }
  engine::Transform* moving = order[order.size() / 2].graphic->transform();
  const engine::Vector3 home = moving->localPosition();
  engine::ui::Canvas* canvas = ui.canvases().front();
  // Points spread over the screen, on controls and between them.
  std::vector<engine::Vector2> points;
  for (int i = 0; i < 64; ++i) points.push_back({(i * 137) % 1080 + 0.5f, (i * 293) % 1920 + 0.5f});
  long long presses = 0;
  long long allocations = bench::Allocations();
  size_t i = 0;
  for (auto _ : state) {
    if (between == Between::OneMove) moving->setLocalPosition(home + engine::Vector3{static_cast<float>(i & 1), 0, 0});
    if (between == Between::WholeLayout) canvas->sortingOrder = static_cast<int>(i & 1);
    benchmark::DoNotOptimize(events.ProcessPointer({points[i % points.size()], false, false, false, {}}));
    ++i;
    ++presses;
  }
  state.counters["graphics"] = static_cast<double>(order.size());
  state.counters["allocs/press"] = static_cast<double>(bench::Allocations() - allocations) / static_cast<double>(presses);
}

void BM_Pointer_NothingChanged(benchmark::State& state) { RoutePointer(state, Between::Nothing); }
void BM_Pointer_OnePictureMoved(benchmark::State& state) { RoutePointer(state, Between::OneMove); }
void BM_Pointer_WholeLayoutEachPress(benchmark::State& state) { RoutePointer(state, Between::WholeLayout); }

BENCHMARK(BM_Pointer_NothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pointer_OnePictureMoved)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pointer_WholeLayoutEachPress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
