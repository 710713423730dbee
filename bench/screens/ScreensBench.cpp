// Building the board game's scene over and over, as a player does who replays or comes back home:
// with the run's painted pictures reused (the game as it runs) against the same build with every
// picture painted again (the cache emptied before each build), in the same run. The ratio of the
// two times is the figure to watch; run a Release build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "bench/support/ScratchPrefs.h"
#include "content/Content.h"
#include "content/art/PaintCache.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/store/Prefs.h"

namespace {

using bench::ScratchPrefs;

void BuildBattleMain(benchmark::State& state, bool repaint) {
  ScratchPrefs prefs;
  engine::Engine engine;
  content::RegisterAll();
  engine::SceneManager::LoadScene("BattleMain");
  engine.RunFrames(2);
  auto& cache = content::art::PaintCache::Get();
  for (auto _ : state) {
    if (repaint) cache.Clear();
    engine::SceneManager::LoadScene("BattleMain");
    engine.Step(1 / 60.f);
  }
  state.counters["paints"] = static_cast<double>(cache.paintCount());
}

void BM_BattleMain_PaintedEveryBuild(benchmark::State& state) { BuildBattleMain(state, true); }
void BM_BattleMain_PaintedOncePerRun(benchmark::State& state) { BuildBattleMain(state, false); }

BENCHMARK(BM_BattleMain_PaintedEveryBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleMain_PaintedOncePerRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
