#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

namespace engine {
namespace {

std::vector<std::string> g_log;

class Recorder : public Behaviour {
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
    o->AddComponent<Recorder>();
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
