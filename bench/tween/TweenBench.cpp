// What playing tweens costs per frame, against the same animation written by hand in Update, and
// how many heap allocations a warm frame of tweens makes (counted by replacing operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace engine;

// Baseline: the breathing pulse done by hand, a yoyo between two scales with linear easing.
struct HandPulse : Behaviour {
  float elapsed = 0;
  void Update() override {
    elapsed += Time::deltaTime();
    float phase = std::fmod(elapsed, 1.0f) * 2;
    float t = phase <= 1 ? phase : 2 - phase;
    transform()->setLocalScale(Vector3::LerpUnclamped({1.05f, 0.95f, 1}, {0.95f, 1.05f, 1}, t));
  }
};

constexpr int kWarmFrames = 10;

void Measure(benchmark::State& state, Engine& engine) {
  engine.RunFrames(kWarmFrames);
  long long before = bench::Allocations();
  for (auto _ : state) engine.Step(1 / 60.f);
  long long made = bench::Allocations() - before;
  state.counters["allocs/frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(state.range(0));
}

void BM_HandWrittenPulse(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) GameObject::Create("ball")->AddComponent<HandPulse>();
  Measure(state, engine);
}
BENCHMARK(BM_HandWrittenPulse)->Arg(1000)->Arg(10'000);

void BM_TweenPulse(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) {
    Transform* t = GameObject::Create("ball")->transform();
    Tweens::Scale(t, {0.95f, 1.05f, 1}, 0.5f)
        .From(Vector3{1.05f, 0.95f, 1})
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
  }
  Measure(state, engine);
}
BENCHMARK(BM_TweenPulse)->Arg(1000)->Arg(10'000);

// Looping sequences of a move, a joined scale, an interval and a callback.
void BM_TweenSequences(benchmark::State& state) {
  Engine engine;
  long long calls = 0;
  for (int i = 0; i < state.range(0); ++i) {
    Transform* t = GameObject::Create("banner")->transform();
    Tweens::NewSequence()
        .Append(Tweens::LocalMove(t, {1, 2, 0}, 0.3f))
        .Join(Tweens::Scale(t, 2.0f, 0.2f).SetEase(Ease::InOutQuad))
        .AppendInterval(0.1f)
        .AppendCallback([&calls] { ++calls; })
        .SetLoops(-1, LoopType::Yoyo);
  }
  Measure(state, engine);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TweenSequences)->Arg(1000);

// Tweens that finish and are made again every frame reuse their slots once warm.
void BM_TweenChurn(benchmark::State& state) {
  Engine engine;
  std::vector<Transform*> targets;
  for (int i = 0; i < state.range(0); ++i) targets.push_back(GameObject::Create("seed")->transform());
  auto refill = [&] {
    for (Transform* t : targets) {
      if (!Tweens::IsTweening(t)) Tweens::LocalMove(t, {3, 0, 0}, 0.05f);
    }
  };
  int hook = engine.AddHook(Phase::Render, refill);
  Measure(state, engine);
  engine.RemoveHook(hook);
}
BENCHMARK(BM_TweenChurn)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
