// The frame loop's own cost: updates of many objects, routine resumption, and heap allocations per
// frame once a scene is warm (counted by replacing the global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <coroutine>
#include <cstdlib>
#include <new>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Engine.h"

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
  long long before = bench::Allocations();
  for (auto _ : state) {
    engine.Step(1 / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AllocationsPerWarmFrame);

// Short routines restarted as they end, as pooled bullets and items do: a few frames of waiting,
// then the behaviour starts the next one from its Update.
struct Restarter : Behaviour {
  RoutineHandle routine;
  int laps = 0;
  Routine Flash() {
    co_await NextFrame();
    co_await WaitForSeconds(0.03f);
    co_await NextFrame();
    ++laps;
  }
  void Update() override {
    if (!routine.running()) routine = StartRoutine(Flash());
  }
};

// Baseline for Restarter: the same waits and the same Update in one routine that never ends, plus
// the frame a Restarter spends between one routine's end and the next one's start.
struct Looper : Behaviour {
  RoutineHandle routine;
  int laps = 0;
  Routine Flash() {
    while (true) {
      co_await NextFrame();
      co_await WaitForSeconds(0.03f);
      co_await NextFrame();
      ++laps;
      co_await NextFrame();
    }
  }
  void Update() override {
    if (!routine.running()) routine = StartRoutine(Flash());
  }
};

template <class B>
void RunRoutineLaps(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  std::vector<B*> hosts;
  for (int i = 0; i < n; ++i) hosts.push_back(GameObject::Create("h")->AddComponent<B>());
  engine.RunFrames(30);  // several laps: the pools and the scheduler's lists are warm
  long long frames = 0;
  long long lapsBefore = 0;
  for (auto* h : hosts) lapsBefore += h->laps;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    engine.Step(1 / 60.f);
    ++frames;
  }
  const long long allocations = bench::Allocations() - before;
  long long laps = -lapsBefore;
  for (auto* h : hosts) laps += h->laps;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["laps_per_frame"] = static_cast<double>(laps) / static_cast<double>(frames);
  state.counters["objects"] = n;
}

void BM_RoutineLapsSteady(benchmark::State& state) { RunRoutineLaps<Looper>(state); }
BENCHMARK(BM_RoutineLapsSteady)->Arg(100)->Arg(500)->Arg(2000);

void BM_RoutineLapsRestarted(benchmark::State& state) { RunRoutineLaps<Restarter>(state); }
BENCHMARK(BM_RoutineLapsRestarted)->Arg(100)->Arg(500)->Arg(2000);

// Making and destroying a frame: the engine's pooled routine against the same coroutine body with
// the default heap allocation.
struct HeapTask {
  struct promise_type {
    HeapTask get_return_object() { return HeapTask{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  explicit HeapTask(std::coroutine_handle<promise_type> h) : h_(h) {}
  HeapTask(HeapTask&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  ~HeapTask() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> h_;
};

int g_sink = 0;

HeapTask HeapBody(int frames) {
  for (int i = 0; i < frames; ++i) {
    ++g_sink;
    co_await std::suspend_always{};
  }
}

Routine PooledBody(int frames) {
  for (int i = 0; i < frames; ++i) {
    ++g_sink;
    co_await NextFrame();
  }
}

template <class MakeFrame>
void RunFrameMaking(benchmark::State& state, MakeFrame make) {
  const int batch = static_cast<int>(state.range(0));
  const long long before = bench::Allocations();
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      auto frame = make(i);
      benchmark::DoNotOptimize(&frame);
    }
  }
  state.counters["allocs_per_frame_made"] = static_cast<double>(bench::Allocations() - before) /
                                            static_cast<double>(state.iterations() * batch);
  state.SetItemsProcessed(state.iterations() * batch);
}

void BM_MakeFrameHeap(benchmark::State& state) { RunFrameMaking(state, [](int i) { return HeapBody(i); }); }
BENCHMARK(BM_MakeFrameHeap)->Arg(1)->Arg(100);

void BM_MakeFramePooled(benchmark::State& state) { RunFrameMaking(state, [](int i) { return PooledBody(i); }); }
BENCHMARK(BM_MakeFramePooled)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
