// One frame of the shooter in steady play (updates, routines, physics step, contacts; no drawing)
// with N live objects: balls spread over the field, the player firing three guns at the top gun
// level, bullets, hit sparks, bursts and falling items. Heap allocations per frame are counted by
// replacing the global operator new. The baseline is the same number of objects moved by plain
// behaviours on the same engine, without the game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "bench/support/AllocationCounter.h"
#include "bench/shoot/ShootWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "shoot/BallController.h"
#include "shoot/BulletController.h"
#include "shoot/ItemController.h"
#include "shoot/GameController.h"
#include "shoot/PlayerController.h"

namespace {

using namespace Zenmoor::Game::Shoot;

int LiveObjects(const GameController& game);
int PoolMembers(const GameController& game);

// Tops the live objects up to `target` with balls spread over the view and above it, kept apart as
// the spawner keeps them (a field as dense as play makes it, taller for more balls), each with a
// count large enough to outlive the run, falling slowly.
void FillBalls(GameController& game, int target, std::mt19937& rng) {
  int alive = LiveObjects(game);
  const float height = 6.0f + 3.0f * static_cast<float>(target) / 5.0f;
  std::uniform_real_distribution<float> x(game.leftPoint, game.rightPoint), y(-6, -6 + height), s(0.45f, 1);
  const uint32_t plane = engine::LayerMask::GetMask({"Plane"});
  for (; alive < target; ++alive) {
    BallController* ball = game.GetBallControl();
    const float scale = s(rng);
    engine::Vector2 at{x(rng), y(rng)};
    for (int tries = 0; tries < 20 && engine::Physics2D::OverlapCircle(at, 1.3f, plane); ++tries) at = {x(rng), y(rng)};
    ball->transform()->setPosition({at.x, at.y, 0});
    ball->transform()->setLocalScale({scale, scale, 1});
    ball->number = 1'000'000;
    ball->fallingSpeed = 0.05f;
    ball->gameObject()->SetActive(true);
    ball->MoveBall();
  }
}

int PoolMembers(const GameController& game) {
  return static_cast<int>(game.listBallControl.size() + game.listBulletControl.size() + game.listBulletExplode.size() +
                          game.listBallExplodeParticle.size() + game.listCoin.size() + game.listHiddenGunsItem.size() +
                          game.listMissileItem.size() + game.listBombItem.size() + game.listLaserItem.size());
}

int LiveObjects(const GameController& game) {
  int n = 0;
  auto count = [&n](const auto& pool) {
    for (const auto& m : pool) n += m && m->gameObject()->activeSelf() ? 1 : 0;
  };
  count(game.listBallControl);
  count(game.listBulletControl);
  count(game.listBulletExplode);
  count(game.listBallExplodeParticle);
  count(game.listCoin);
  count(game.listHiddenGunsItem);
  count(game.listMissileItem);
  count(game.listBombItem);
  count(game.listLaserItem);
  return n;
}

void BM_ShootFrame(benchmark::State& state) {
  const int target = static_cast<int>(state.range(0));
  shoot_bench::ShootWorld world("frame" + std::to_string(target));
  world.SetLevels(50, 50);
  world.NewGame(7);
  GameController& game = *GameController::Instance();
  // A slow field: the speed steps leave it alone, and what the first frames spawned slows down too.
  game.maxBallFallingSpeed = 0.05f;
  game.currentBallFallingSpeed = 0.05f;
  for (auto& b : game.listBallControl) b->fallingSpeed = 0.05f;
  for (auto& c : game.listCoin) c->fallingSpeed = 0.05f;
  game.coinFequency = 0.3f;
  game.boostUpFrequency = 0.5f;
  PlayerController::Instance()->gunCount = 3;
  std::mt19937 rng(11);
  // Warm every pool and recycled store (50 s of play): bullets in flight, sparks and bursts, then the balls.
  for (int i = 0; i < 3000; ++i) {
    PlayerController::Instance()->gunCount = 3;
    FillBalls(game, target, rng);
    world.Frame(false);
  }
  // A pool that still meets a new high-water mark grows by one member (a new object: allocations by
  // design). Frames in which no pool grew are the steady ones, counted apart.
  const long long allocBefore = bench::Allocations();
  const int poolBefore = PoolMembers(game);
  long long frames = 0, live = 0, steadyFrames = 0, steadyAllocs = 0;
  for (auto _ : state) {
    const long long a = bench::Allocations();
    const int members = PoolMembers(game);
    PlayerController::Instance()->gunCount = 3;
    FillBalls(game, target, rng);
    world.Frame(false);
    ++frames;
    live += LiveObjects(game);
    if (PoolMembers(game) == members) {
      ++steadyFrames;
      steadyAllocs += bench::Allocations() - a;
    }
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - allocBefore) / static_cast<double>(frames));
  state.counters["allocs/steady_frame"] =
      benchmark::Counter(static_cast<double>(steadyAllocs) / static_cast<double>(std::max(1LL, steadyFrames)));
  state.counters["pool_growth"] = PoolMembers(game) - poolBefore;
  state.counters["live"] = benchmark::Counter(static_cast<double>(live) / static_cast<double>(frames));
  state.counters["playing"] = world.playing() ? 1 : 0;
}
BENCHMARK(BM_ShootFrame)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same number of objects moved by plain behaviours: the engine's own floor.
struct Faller : engine::Behaviour {
  float speed = 0.05f;
  void Update() override {
    engine::Vector3 p = transform()->position();
    p.y -= speed * engine::Time::deltaTime();
    transform()->setPosition(p);
  }
};

void BM_BareFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shoot_bench::ShootWorld world("bare" + std::to_string(n));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-6, 6), y(-12, 30);
  for (int i = 0; i < n; ++i) {
    auto* obj = engine::GameObject::Create("faller");
    obj->transform()->setPosition({x(rng), y(rng), 0});
    obj->AddComponent<Faller>();
  }
  for (int i = 0; i < 60; ++i) world.Frame(false);
  for (auto _ : state) world.Frame(false);
}
BENCHMARK(BM_BareFrame)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
