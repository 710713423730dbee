// The frame loop's own cost: updates of many objects, routine resumption, and heap allocations per
// frame once a scene is warm (counted by replacing the global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"

// The replaced operator new hands out malloc memory, so free() is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

struct Spinner : Behaviour {
  float angle = 0;
  void Update() override {
    angle += 90 * Time::deltaTime();
    transform()->setLocalEulerAngles({0, 0, angle});
  }
};

struct Idle : Behaviour {};

struct Waiter : Behaviour {
  int ticks = 0;
  Routine Tick() {
    while (true) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Routine Timed() {
    while (true) {
      co_await WaitForSeconds(0.05f);
      ++ticks;
    }
  }
};

// Baseline: the same per-object work as a plain loop over an array, without the engine.
void BM_PlainLoop10k(benchmark::State& state) {
  std::vector<float> angles(10'000);
  std::vector<Quaternion> rotations(10'000);
  for (auto _ : state) {
    for (size_t i = 0; i < angles.size(); ++i) {
      angles[i] += 90 * (1 / 60.f);
      rotations[i] = Quaternion::Euler({0, 0, angles[i]});
    }
    benchmark::DoNotOptimize(rotations.data());
  }
}
BENCHMARK(BM_PlainLoop10k);

void BM_Frame10kUpdatingObjects(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10'000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
  engine.RunFrames(2);
  for (auto _ : state) engine.Step(1 / 60.f);
  state.counters["objects"] = 10'000;
}
BENCHMARK(BM_Frame10kUpdatingObjects);

void BM_Frame10kIdleObjects(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10'000; ++i) GameObject::Create("o")->AddComponent<Idle>();
  engine.RunFrames(2);
  for (auto _ : state) engine.Step(1 / 60.f);
}
BENCHMARK(BM_Frame10kIdleObjects);

void BM_RoutineResume(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartRoutine(w->Tick());
  }
  engine.RunFrames(2);
  for (auto _ : state) engine.Step(1 / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10'000);

void BM_AllocationsPerWarmFrame(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 2'000; ++i) {
    auto* o = GameObject::Create("o");
    o->AddComponent<Spinner>();
    auto* w = o->AddComponent<Waiter>();
    w->StartRoutine(w->Tick());
    w->StartRoutine(w->Timed());
  }
  engine.RunFrames(10);
  long long frames = 0;
  long long before = g_allocations.load();
  for (auto _ : state) {
    engine.Step(1 / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AllocationsPerWarmFrame);

}  // namespace

BENCHMARK_MAIN();
