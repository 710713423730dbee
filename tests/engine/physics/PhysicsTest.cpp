#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

namespace engine {
namespace {

std::vector<std::string> g_log;

class TriggerRecorder : public Behaviour {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name() + "<" + other->gameObject()->name());
  }
};

// The L of a 2 x 2 square without its top-right quarter.
const std::vector<Vector2> kL{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  template <class C>
  C* Make(const char* name, Vector3 pos, bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    o->transform()->setPosition(pos);
    auto* c = o->AddComponent<C>();
    c->isTrigger = trigger;
    o->AddComponent<TriggerRecorder>();
    return c;
  }
  void Frame() { engine.Step(1 / 60.f); }
  Engine engine;
};

TEST_F(PhysicsTest, CircleAndConcavePolygonTriggerBothSidesOncePerEntry) {
  auto* poly = Make<PolygonCollider2D>("poly", {0, 0, 0});
  poly->setPoints(kL);
  auto* ball = Make<CircleCollider2D>("ball", {5, 5, 0}, /*trigger=*/true);
  ball->radius = 0.2f;
  Frame();
  EXPECT_TRUE(g_log.empty());

  ball->transform()->setPosition({1.6f, 1.6f, 0});  // in the missing quarter: no touch
  Frame();
  EXPECT_TRUE(g_log.empty());

  ball->transform()->setPosition({0.5f, 1.6f, 5});  // on the upper arm (z plays no part)
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"poly<ball", "ball<poly"}));
  for (int i = 0; i < 5; ++i) Frame();  // staying inside, across the arm's pieces
  ball->transform()->setPosition({1.5f, 0.5f, 0});
  Frame();
  EXPECT_EQ(g_log.size(), 2u);

  ball->transform()->setPosition({5, 5, 0});
  Frame();
  ball->transform()->setPosition({0.5f, 0.5f, 0});
  Frame();
  EXPECT_EQ(g_log.size(), 4u);  // out and in again: a second entry
}

TEST_F(PhysicsTest, EventsComeInCreationOrderAndOnlyWithATrigger) {
  auto* a = Make<BoxCollider2D>("a", {0, 0, 0});
  auto* b = Make<CircleCollider2D>("b", {10, 0, 0}, true);
  auto* c = Make<CircleCollider2D>("c", {30, 0, 0});
  auto* d = Make<BoxCollider2D>("d", {20, 0, 0});
  (void)a;
  Frame();
  g_log.clear();
  // All at once: c and b over a; d over c too (neither a trigger: no event for c-d).
  c->transform()->setPosition({0.2f, 0, 0});
  b->transform()->setPosition({-0.2f, 0, 0});
  d->transform()->setPosition({0.3f, 0, 0});
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a<b", "b<a", "b<c", "c<b", "b<d", "d<b"}));
}

TEST_F(PhysicsTest, DisabledCollidersInactiveObjectsAndPausedTimeMakeNoEvents) {
  auto* box = Make<BoxCollider2D>("box", {0, 0, 0});
  auto* ball = Make<CircleCollider2D>("ball", {0, 0, 0}, true);
  ball->setEnabled(false);
  Frame();
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);  // a disabled collider is not found either

  box->gameObject()->SetActive(false);
  ball->setEnabled(true);
  Frame();
  EXPECT_TRUE(g_log.empty());

  Time::setTimeScale(0);
  box->gameObject()->SetActive(true);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(g_log.empty());
  Time::setTimeScale(1);
  Frame();
  EXPECT_EQ(g_log.size(), 2u);  // switched back on while overlapping: it enters now
}

class Destroyer : public Behaviour {
 public:
  void OnTriggerEnter2D(Collider2D* other) override { other->gameObject()->SetActive(false); }
};

TEST_F(PhysicsTest, AHandlerThatRemovesTheOtherStopsItsLaterEvents) {
  auto* bullet = Make<CircleCollider2D>("bullet", {5, 0, 0}, true);
  bullet->gameObject()->AddComponent<Destroyer>();
  Make<BoxCollider2D>("x", {0, 0, 0});
  Make<BoxCollider2D>("y", {0, 0, 0});
  Frame();
  bullet->transform()->setPosition({0, 0, 0});
  Frame();
  // The bullet hears of x first and turns it off, so x hears nothing; then the same with y.
  EXPECT_EQ(g_log, (std::vector<std::string>{"bullet<x", "bullet<y"}));
}

// Each object has an Actor then a TriggerRecorder; the Actor's object names itself with a digit (a1, a2).
class Actor : public Behaviour {
 public:
  std::function<void(Actor&, Collider2D* other)> act;
  void OnTriggerEnter2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name() + "1<" + other->gameObject()->name());
    if (auto f = std::exchange(act, nullptr)) f(*this, other);  // once (a moved-from function need not be empty)
  }
};

class Second : public Behaviour {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name() + "2<" + other->gameObject()->name());
  }
};

class Third : public Behaviour {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name() + "3<" + other->gameObject()->name());
  }
};

TEST_F(PhysicsTest, HandlersThatTurnEitherSideOffStopOnlyWhatFollows) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* actor;  // whose Actor acts on its first event
    std::function<void(Actor&, Collider2D* other)> act;
    Log expected;
  };
  // Three overlapping triggers made a, b, c: the pairs go (a,b), (a,c), (b,c), the older side first.
  const Case cases[] = {
      {"nothing", "a", nullptr,
       {"a1<b", "a2<b", "b1<a", "b2<a", "a1<c", "a2<c", "c1<a", "c2<a", "b1<c", "b2<c", "c1<b", "c2<b"}},
      {"a turns its own object off", "a", [](Actor& self, Collider2D*) { self.gameObject()->SetActive(false); },
       {"a1<b", "b1<c", "b2<c", "c1<b", "c2<b"}},
      {"a turns the other object off", "a", [](Actor&, Collider2D* other) { other->gameObject()->SetActive(false); },
       {"a1<b", "a1<c", "a2<c", "c1<a", "c2<a"}},
      {"b, hearing second, disables its collider", "b",
       [](Actor& self, Collider2D*) { self.GetComponent<Collider2D>()->setEnabled(false); },
       {"a1<b", "a2<b", "b1<a", "a1<c", "a2<c", "c1<a", "c2<a"}},
      {"c destroys a after the first pair", "c", [](Actor&, Collider2D* other) { Destroy(other->gameObject()); },
       {"a1<b", "a2<b", "b1<a", "b2<a", "a1<c", "a2<c", "c1<a", "b1<c", "b2<c", "c1<b", "c2<b"}},
      // A behaviour added while its object hears is not told of the pair at hand, only of later ones.
      {"a adds a behaviour to itself", "a", [](Actor& self, Collider2D*) { self.gameObject()->AddComponent<Third>(); },
       {"a1<b", "a2<b", "b1<a", "b2<a", "a1<c", "a2<c", "a3<c", "c1<a", "c2<a", "b1<c", "b2<c", "c1<b", "c2<b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine local;
    g_log.clear();
    std::vector<CircleCollider2D*> made;
    for (const char* name : {"a", "b", "c"}) {
      GameObject* o = GameObject::Create(name);
      o->transform()->setPosition({10.f * static_cast<float>(made.size() + 1), 0, 0});
      auto* circle = o->AddComponent<CircleCollider2D>();
      circle->isTrigger = true;
      auto* actor = o->AddComponent<Actor>();
      if (std::string(name) == c.actor) actor->act = c.act;
      o->AddComponent<Second>();
      made.push_back(circle);
    }
    local.Step(1 / 60.f);
    EXPECT_TRUE(g_log.empty());
    for (auto* circle : made) circle->transform()->setPosition({0, 0, 0});
    local.Step(1 / 60.f);
    EXPECT_EQ(g_log, c.expected);
  }
}

TEST_F(PhysicsTest, APairThatPartsAndMeetsAgainEntersAgain) {
  struct Case {
    const char* name;
    std::function<void(CircleCollider2D*)> part, meet;
    size_t entries;
  };
  const Case cases[] = {
      {"moved away and back", [](CircleCollider2D* c) { c->transform()->setPosition({9, 0, 0}); },
       [](CircleCollider2D* c) { c->transform()->setPosition({0.8f, 0, 0}); }, 2},
      {"collider disabled and enabled", [](CircleCollider2D* c) { c->setEnabled(false); },
       [](CircleCollider2D* c) { c->setEnabled(true); }, 2},
      {"object deactivated and activated", [](CircleCollider2D* c) { c->gameObject()->SetActive(false); },
       [](CircleCollider2D* c) { c->gameObject()->SetActive(true); }, 2},
      {"shrunk apart and grown back", [](CircleCollider2D* c) { c->transform()->setLocalScale({0.2f, 0.2f, 1}); },
       [](CircleCollider2D* c) { c->transform()->setLocalScale({1, 1, 1}); }, 2},
      {"radius cut and restored", [](CircleCollider2D* c) { c->radius = 0.1f; },
       [](CircleCollider2D* c) { c->radius = 0.5f; }, 2},
      // Still touching all along: a shape that grows or shrinks is not a new entry.
      {"grown and shrunk while touching", [](CircleCollider2D* c) { c->transform()->setLocalScale({3, 3, 1}); },
       [](CircleCollider2D* c) { c->transform()->setLocalScale({1, 1, 1}); }, 1},
      {"turned and moved while touching", [](CircleCollider2D* c) { c->transform()->setPosition({0.5f, 0.2f, 0}); },
       [](CircleCollider2D* c) { c->transform()->setEulerAngles({0, 0, 40}); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    Engine local;
    auto* box = Make<BoxCollider2D>("box", {0, 0, 0});
    auto* ball = Make<CircleCollider2D>("ball", {9, 0, 0}, /*trigger=*/true);
    (void)box;
    local.Step(1 / 60.f);
    ball->transform()->setPosition({0.8f, 0, 0});  // radius 0.5 over the box's edge at 0.5
    local.Step(1 / 60.f);
    ASSERT_EQ(g_log, (std::vector<std::string>{"box<ball", "ball<box"}));
    c.part(ball);
    local.Step(1 / 60.f);
    local.Step(1 / 60.f);
    c.meet(ball);
    local.Step(1 / 60.f);
    local.Step(1 / 60.f);
    EXPECT_EQ(g_log.size(), 2 * c.entries);
    if (g_log.size() == 4) {
      EXPECT_EQ(g_log[2] + " " + g_log[3], "box<ball ball<box");
    }
  }
}

TEST_F(PhysicsTest, OverlapCircleFindsTheFirstMadeThatOverlapsInTheMask) {
  // Many circles crowded together, on three layers, some taking no part; the tree's order is not the
  // creation order, so the first made must be picked, not the first found.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> pos(-3, 3), size(0.2f, 1.2f);
  struct Disc {
    Collider2D* collider;
    float x, y, r;
    int layer;
    bool takesPart;
  };
  std::vector<Disc> discs;
  for (int i = 0; i < 60; ++i) {
    auto* c = Make<CircleCollider2D>("d", {pos(rng), pos(rng), 0}, i % 2 == 0);
    c->radius = size(rng);
    const int layer = i % 3 == 0 ? 8 : i % 3 == 1 ? 0 : 2;
    c->gameObject()->setLayer(layer);
    bool takesPart = true;
    if (i % 7 == 3) {
      c->setEnabled(false);
      takesPart = false;
    } else if (i % 11 == 5) {
      c->gameObject()->SetActive(false);
      takesPart = false;
    }
    Vector3 p = c->transform()->position();
    discs.push_back({c, p.x, p.y, c->radius, layer, takesPart});
  }
  Frame();
  const uint32_t masks[] = {Physics2D::kAllLayers, Physics2D::kDefaultRaycastLayers, 1u << 8, (1u << 0) | (1u << 2), 0};
  int checked = 0, found = 0;
  for (int q = 0; q < 400; ++q) {
    const Vector2 p{pos(rng) * 1.3f, pos(rng) * 1.3f};
    const float radius = q % 4 == 0 ? 0 : size(rng) / 2;
    bool nearAnEdge = false;
    for (const Disc& d : discs) {
      const float gap = std::hypot(d.x - p.x, d.y - p.y) - (d.r + std::max(radius, 1e-6f));
      nearAnEdge = nearAnEdge || std::fabs(gap) < 1e-3f;
    }
    if (nearAnEdge) continue;
    for (uint32_t mask : masks) {
      Collider2D* expected = nullptr;
      for (const Disc& d : discs) {  // creation order
        if (d.takesPart && LayerMask::Contains(mask, d.layer) &&
            std::hypot(d.x - p.x, d.y - p.y) < d.r + std::max(radius, 1e-6f)) {
          expected = d.collider;
          break;
        }
      }
      ASSERT_EQ(Physics2D::OverlapCircle(p, radius, mask), expected) << "query " << q << " mask " << mask;
      const auto all = Physics2D::OverlapCircleAll(p, radius, mask);
      ASSERT_EQ(all.empty() ? nullptr : all.front(), expected);
      ++checked;
      found += expected != nullptr;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(found, checked / 4);  // the crowd is dense: the test sees many hits and many misses
  EXPECT_LT(found, checked * 3 / 4);
}

TEST_F(PhysicsTest, OverlapCircleHonoursMaskScaleAndTriggers) {
  int plane = LayerMask::NameToLayer("Plane");
  ASSERT_EQ(plane, 8);
  EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
  EXPECT_EQ(LayerMask::GetMask({"Plane", "Default", "nope"}), (1u << 8) | 1u);

  auto* onPlane = Make<CircleCollider2D>("plane", {0, 0, 0}, true);
  onPlane->gameObject()->setLayer(plane);
  auto* other = Make<CircleCollider2D>("other", {0.5f, 0, 0});
  other->radius = 0.1f;
  uint32_t planeMask = LayerMask::GetMask({"Plane"});
  EXPECT_EQ(Physics2D::OverlapCircle({0.5f, 0}, 0.05f, planeMask), onPlane);  // radius 0.5: touching at the edge
  EXPECT_EQ(Physics2D::OverlapCircle({0.5f, 0}, 0.05f, LayerMask::GetMask({"Default"})), other);
  EXPECT_EQ(Physics2D::OverlapCircle({0.5f, 0}, 0.05f, 0), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircleAll({0.5f, 0}, 0.05f, Physics2D::kAllLayers).size(), 2u);
  EXPECT_EQ(Physics2D::OverlapCircle({1.2f, 0}, 0.1f, planeMask), nullptr);

  // Scale grows the world shape; the radius the game reads stays as set.
  onPlane->transform()->setLocalScale({3, 3, 1});
  EXPECT_EQ(Physics2D::OverlapCircle({1.2f, 0}, 0.1f, planeMask), onPlane);
  EXPECT_FLOAT_EQ(onPlane->radius, 0.5f);
  EXPECT_NEAR(onPlane->bounds().size.x, 3, 1e-3f);
  EXPECT_NEAR(onPlane->bounds().center.x, 0, 1e-3f);
  // Moved by script this frame: the query sees it there.
  onPlane->transform()->setPosition({10, 0, 0});
  EXPECT_EQ(Physics2D::OverlapCircle({1.2f, 0}, 0.1f, planeMask), nullptr);
  EXPECT_TRUE(onPlane->OverlapPoint({11, 0}));
  // Bad input finds nothing rather than failing.
  EXPECT_EQ(Physics2D::OverlapCircle({NAN, 0}, 1, Physics2D::kAllLayers), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, -1, Physics2D::kAllLayers), nullptr);
}

TEST_F(PhysicsTest, PolygonTakesAnotherCollidersPointsAndFollowsRotation) {
  auto* source = Make<PolygonCollider2D>("source", {100, 0, 0});
  source->setPoints(kL);
  auto* copy = Make<PolygonCollider2D>("copy", {0, 0, 0});
  copy->setPoints(source->points());
  EXPECT_TRUE(copy->OverlapPoint({0.5f, 1.5f}));
  EXPECT_FALSE(copy->OverlapPoint({1.5f, 1.5f}));
  copy->transform()->setEulerAngles({0, 0, 90});  // the upper arm now points to -x
  EXPECT_TRUE(copy->OverlapPoint({-1.5f, 0.5f}));
  EXPECT_FALSE(copy->OverlapPoint({0.5f, 1.5f}));
}

TEST(ConvexPieces, SplitsWhatBox2DCannotTake) {
  struct Case {
    std::vector<Vector2> points;
    size_t pieces;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},          // convex stays whole
      {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},          // clockwise too
      {kL, 4},                                        // concave: triangles
      {{{0, 0}, {1, 1}, {2, 2}}, 0},                  // no area
      {{{0, 0}, {1, 0}}, 0},                          // too few points
  };
  for (const Case& c : cases) EXPECT_EQ(ConvexPieces(c.points).size(), c.pieces);
  // Ten points on a circle: convex but more than a Box2D polygon holds.
  std::vector<Vector2> ring;
  for (int i = 0; i < 10; ++i) ring.push_back({std::cos(i * 0.628f), std::sin(i * 0.628f)});
  EXPECT_EQ(ConvexPieces(ring).size(), 8u);
}

}  // namespace
}  // namespace engine
