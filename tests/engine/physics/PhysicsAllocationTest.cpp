// Heap use of the physics in steady play, counted by replacing the global operator new of this
// test program (each form that has a matching delete here, so every pair stays malloc/free).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_news{0};

void* Counted(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine {
namespace {

struct Hits : Behaviour {
  int hits = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++hits; }
};

// Triggers sweeping back and forth over a row of boxes on a fixed 120-frame cycle, growing and
// shrinking as they go: pairs begin and end every few frames. The second cycle must allocate
// nothing, placement queries and shape changes included.
TEST(PhysicsAllocation, ASteadyCycleOfContactsAndQueriesAllocatesNothing) {
  Engine engine;
  constexpr int kMovers = 40;
  std::vector<CircleCollider2D*> movers;
  std::vector<Hits*> hits;
  for (int i = 0; i < kMovers; ++i) {
    GameObject* o = GameObject::Create("mover");
    auto* c = o->AddComponent<CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 0.3f;
    hits.push_back(o->AddComponent<Hits>());
    movers.push_back(c);
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* o = GameObject::Create("box");
    o->transform()->setPosition({static_cast<float>(i) * 2, 0, 0});
    o->setLayer(8);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = {0.5f, 3};
    if (i % 2) o->transform()->setEulerAngles({0, 0, 30});
  }
  auto frame = [&](int f) {
    const float phase = static_cast<float>(f % 120) / 120 * 6.2831853f;
    for (int i = 0; i < kMovers; ++i) {
      const float x = 20 + 22 * std::sin(phase + static_cast<float>(i) * 0.7f);
      const float y = static_cast<float>(i % 5) - 2;
      movers[static_cast<size_t>(i)]->transform()->setPosition({x, y, 0});
      const float s = 1 + 0.3f * std::sin(phase * 2 + static_cast<float>(i));
      movers[static_cast<size_t>(i)]->transform()->setLocalScale({s, s, 1});
    }
    int found = 0;
    for (int q = 0; q < 4; ++q) {
      const Vector2 p{static_cast<float>((f * 7 + q * 13) % 40), static_cast<float>(q) - 1.5f};
      found += Physics2D::OverlapCircle(p, 0.4f, 1u << 8) != nullptr;
      found += Physics2D::OverlapPoint(p) != nullptr;
      found += movers[static_cast<size_t>(q)]->OverlapPoint(p);
    }
    engine.Step(1 / 60.f);
    return found;
  };
  for (int f = 0; f < 120; ++f) frame(f);
  int heard = 0, found = 0;
  for (Hits* h : hits) heard -= h->hits;
  const long long before = g_news.load();
  for (int f = 120; f < 240; ++f) found += frame(f);
  const long long allocations = g_news.load() - before;
  for (Hits* h : hits) heard += h->hits;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(heard, 100);  // the cycle really makes and ends contacts
  EXPECT_GT(found, 20);
}

}  // namespace
}  // namespace engine
