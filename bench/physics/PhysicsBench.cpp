// The 2D physics in a shooter-like field: hundreds to thousands of trigger circles and boxes moved by
// script every frame, most apart and some pairs touching, a pool of inactive ones, and a placement
// query per frame. The baselines are the same field moved without colliders, and the same field with
// the physics' resting switched off (every body awake and tested each step, as before bodies rested):
// here nearly everything moves every frame, so resting must cost nothing where it cannot help. Heap use per frame is
// counted twice: operator new (the engine's own allocations) and every malloc of the process, which
// also sees Box2D's (its block and stack allocators take their memory from malloc).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

// The replaced operator new hands out malloc memory, so free() is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_news{0};
std::atomic<long long> g_mallocs{0};
}  // namespace

// glibc's own entry points, so that the process's malloc can be counted and passed on.
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);
void __libc_free(void* p);

void* malloc(std::size_t n) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
}

void* operator new(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

constexpr int kPlaneLayer = 8;

// Moves its object by a constant velocity, wrapping around the field as pooled objects come back.
struct Mover : Behaviour {
  Vector2 velocity;
  float halfW = 1, halfH = 1;
  void Update() override {
    Vector3 p = transform()->localPosition();
    const float dt = Time::deltaTime();
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;
    if (p.y < -halfH) p.y += 2 * halfH;
    if (p.y > halfH) p.y -= 2 * halfH;
    if (p.x < -halfW) p.x += 2 * halfW;
    if (p.x > halfW) p.x -= 2 * halfW;
    transform()->setLocalPosition(p);
  }
};

struct Hits : Behaviour {
  long long hits = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++hits; }
};

// The spawner's placement test: one circle at a fresh random spot each frame, after the moves.
struct Placer : Behaviour {
  std::mt19937 rng{7};
  float halfW = 1, halfH = 1;
  long long taken = 0;
  void Update() override {
    std::uniform_real_distribution<float> x(-halfW, halfW), y(-halfH, halfH);
    if (Physics2D::OverlapCircle({x(rng), y(rng)}, 0.5f, 1u << kPlaneLayer)) ++taken;
  }
};

struct Field {
  float halfW = 1, halfH = 1;
};

// n live objects (six in ten falling balls, three bullets, one turned box), and n/4 inactive ones
// waiting in a pool. About ten square units per object: most are apart, some overlap.
Field Populate(int n, bool colliders, uint32_t seed) {
  std::mt19937 rng(seed);
  Field f;
  const float w = std::sqrt(static_cast<float>(n) * 10 * 9 / 16);
  f.halfW = w / 2;
  f.halfH = w * 16 / 9 / 2;
  std::uniform_real_distribution<float> px(-f.halfW, f.halfW), py(-f.halfH, f.halfH), unit(0, 1);
  const int pooled = n / 4;
  for (int i = 0; i < n + pooled; ++i) {
    GameObject* o = GameObject::Create("o");
    o->transform()->setPosition({px(rng), py(rng), 0});
    auto* m = o->AddComponent<Mover>();
    m->halfW = f.halfW;
    m->halfH = f.halfH;
    const int kind = i % 10;
    if (kind < 6) {
      const float s = 0.6f + 0.4f * unit(rng);
      o->transform()->setLocalScale({s, s, 1});
      o->setLayer(kPlaneLayer);
      m->velocity = {0, -(1 + 2 * unit(rng))};
      if (colliders) {
        auto* c = o->AddComponent<CircleCollider2D>();
        c->isTrigger = true;
        c->radius = 0.3f + 0.3f * unit(rng);
      }
    } else if (kind < 9) {
      m->velocity = {0, 8 + 6 * unit(rng)};
      if (colliders) {
        auto* c = o->AddComponent<CircleCollider2D>();
        c->isTrigger = true;
        c->radius = 0.12f;
      }
    } else {
      o->transform()->setEulerAngles({0, 0, 360 * unit(rng)});
      m->velocity = {4 * unit(rng) - 2, 5 + 3 * unit(rng)};
      if (colliders) {
        auto* c = o->AddComponent<BoxCollider2D>();
        c->isTrigger = true;
        c->size = {0.3f, 0.9f};
      }
    }
    if (colliders) o->AddComponent<Hits>();
    if (i >= n) o->SetActive(false);
  }
  if (colliders) {
    auto* p = GameObject::Create("placer")->AddComponent<Placer>();
    p->halfW = f.halfW;
    p->halfH = f.halfH;
  }
  return f;
}

void RunField(benchmark::State& state, bool colliders, bool resting = true) {
  Engine engine;
  PhysicsWorld2D::Get().setResting(resting);
  const int n = static_cast<int>(state.range(0));
  Populate(n, colliders, 12345u + static_cast<uint32_t>(n));
  engine.RunFrames(300);  // five seconds of play: contacts have come and gone, buffers are warm
  const uint64_t entersBefore = colliders ? PhysicsWorld2D::Get().triggerEnters() : 0;
  const long long news = g_news.load(), mallocs = g_mallocs.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.Step(1 / 60.f);
    ++frames;
  }
  const auto perFrame = [&](long long v) { return static_cast<double>(v) / static_cast<double>(frames); };
  state.counters["news_per_frame"] = perFrame(g_news.load() - news);
  state.counters["mallocs_per_frame"] = perFrame(g_mallocs.load() - mallocs);
  if (colliders) {
    state.counters["enters_per_frame"] =
        perFrame(static_cast<long long>(PhysicsWorld2D::Get().triggerEnters() - entersBefore));
  }
  state.counters["live"] = n;
}

// Baseline: the same objects moved the same way, with no colliders and no physics.
void BM_FrameMoveOnly(benchmark::State& state) { RunField(state, false); }
BENCHMARK(BM_FrameMoveOnly)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_FrameMoveWithPhysics(benchmark::State& state) { RunField(state, true); }
BENCHMARK(BM_FrameMoveWithPhysics)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_FrameMoveWithPhysicsNoResting(benchmark::State& state) { RunField(state, true, false); }
BENCHMARK(BM_FrameMoveWithPhysicsNoResting)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

std::vector<Vector2> QueryPoints(const Field& f, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> px(-f.halfW, f.halfW), py(-f.halfH, f.halfH);
  std::vector<Vector2> points(1024);
  for (Vector2& p : points) p = {px(rng), py(rng)};
  return points;
}

// One placement query in a still field (nothing moved since the last query), at varied spots.
void BM_OverlapCircle(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  const Field f = Populate(n, true, 999u + static_cast<uint32_t>(n));
  engine.RunFrames(10);
  const std::vector<Vector2> points = QueryPoints(f, 5);
  for (int i = 0; i < 64; ++i) Physics2D::OverlapCircle(points[static_cast<size_t>(i)], 0.5f, 1u << kPlaneLayer);
  const long long news = g_news.load(), mallocs = g_mallocs.load();
  size_t i = 0;
  long long found = 0;
  for (auto _ : state) {
    if (Physics2D::OverlapCircle(points[i++ & 1023], 0.5f, 1u << kPlaneLayer)) ++found;
  }
  benchmark::DoNotOptimize(found);
  const auto perCall = [&](long long v) { return static_cast<double>(v) / static_cast<double>(state.iterations()); };
  state.counters["news_per_call"] = perCall(g_news.load() - news);
  state.counters["mallocs_per_call"] = perCall(g_mallocs.load() - mallocs);
  state.counters["hit_rate"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapCircle)->Arg(500)->Arg(2000);

// Baseline for the query: the same circles in a plain array, scanned for the first that overlaps.
void BM_OverlapCircleLinearScan(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  const Field f = Populate(n, true, 999u + static_cast<uint32_t>(n));
  struct Disc {
    float x, y, r;
  };
  std::vector<Disc> discs;
  for (Collider2D* c : PhysicsWorld2D::Get().colliders()) {
    auto* circle = dynamic_cast<CircleCollider2D*>(c);
    if (!circle || !c->isActiveInPhysics() || c->gameObject()->layer() != kPlaneLayer) continue;
    Vector3 p = c->transform()->position();
    discs.push_back({p.x, p.y, circle->radius * c->transform()->lossyScale().x});
  }
  const std::vector<Vector2> points = QueryPoints(f, 5);
  size_t i = 0;
  long long found = 0;
  for (auto _ : state) {
    const Vector2 q = points[i++ & 1023];
    for (const Disc& d : discs) {
      const float dx = d.x - q.x, dy = d.y - q.y, r = d.r + 0.5f;
      if (dx * dx + dy * dy < r * r) {
        ++found;
        break;
      }
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["hit_rate"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapCircleLinearScan)->Arg(500)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
