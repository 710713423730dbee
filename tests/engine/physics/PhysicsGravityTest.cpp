/*
 * Checks how gravity moves 2D bodies: fixed-step accumulation, gravity scale, pausing, and
 * triggers met while falling. Each test places circles through the fixture's Ball, advances the
 * engine with Frames in 1/60 s frames, and compares positions with Dropped, which repeats the
 * expected integration step by step. Enter events reach the tests through the shared g_enters
 * list, which SetUp empties so that one test's events don't show up in the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

namespace engine {
namespace {

std::vector<std::string> g_enters;

class Recorder : public Behaviour {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    // The hearer's name comes first, so "floor<ball" means the floor was told about the ball.
    g_enters.push_back(gameObject()->name() + "<" + other->gameObject()->name());
  }
};

// Where a body dropped from rest is after n fixed steps of h under gravity g (velocity first, then
// position, step by step).
double Dropped(int n, double h, double g) {
  double v = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    // Updating velocity before position makes the sum g*h*h*n(n+1)/2: 50 steps of 0.02 at -9.81
    // give about -5.003, not the -4.905 of the continuous formula, a gap far wider than the tests'
    // tolerances.
    v += g * h;
    y += v * h;
  }
  return y;
}

class PhysicsGravityTest : public ::testing::Test {
 protected:
  void SetUp() override { g_enters.clear(); }
  CircleCollider2D* Ball(const char* name, Vector3 pos, float gravityScale) {
    GameObject* o = GameObject::Create(name);
    o->transform()->setPosition(pos);
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = 0.25f;
    c->gravityScale = gravityScale;
    o->AddComponent<Recorder>();
    return c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1 / 60.f);
  }
  Engine engine;
};

TEST_F(PhysicsGravityTest, DefaultsAreTheUsualOnes) {
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(Physics2D::gravity(), (Vector2{0, -9.81f}));
  EXPECT_EQ(Physics::gravity(), (Vector3{0, -9.81f, 0}));
  // A valid value other than the default goes in first, so a bad value that reset the step to 0.02
  // would fail as well.
  Time::setFixedDeltaTime(0.01f);
  for (float bad : {0.0f, -0.02f, 0.00005f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    Time::setFixedDeltaTime(bad);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f) << bad;
  }
}

TEST_F(PhysicsGravityTest, OnlyABodyWithAGravityScaleFallsAndByWholeFixedSteps) {
  auto* still = Ball("still", {0, 0, 0}, 0);
  auto* falling = Ball("falling", {3, 0, 2}, 1);
  auto* twice = Ball("twice", {6, 0, 0}, 2);
  auto* up = Ball("up", {9, 0, 0}, -1);

  Frames(1);  // 1/60 s: less than one step of 0.02
  EXPECT_EQ(falling->transform()->position(), (Vector3{3, 0, 2}));
  Frames(1);  // 2/60 s: one step
  EXPECT_NEAR(falling->transform()->position().y, Dropped(1, 0.02, -9.81), 1e-6);
  Frames(58);  // one second in all: fifty steps
  EXPECT_NEAR(falling->transform()->position().y, Dropped(50, 0.02, -9.81), 1e-4);
  EXPECT_NEAR(falling->velocity.y, -9.81f, 1e-4);
  EXPECT_NEAR(twice->transform()->position().y, Dropped(50, 0.02, -19.62), 1e-4);
  EXPECT_EQ(falling->transform()->position().x, 3);
  EXPECT_EQ(falling->transform()->position().z, 2);
  EXPECT_EQ(still->transform()->position(), (Vector3{0, 0, 0}));
  EXPECT_EQ(up->transform()->position(), (Vector3{9, 0, 0}));  // a scale below 0 is no scale
  EXPECT_EQ(still->velocity, (Vector2{0, 0}));

  // Sideways gravity and a finer step.
  Physics2D::setGravity({2, 0});
  Time::setFixedDeltaTime(0.01f);
  // Without this reset the fall speed of about -9.81 would carry on and y would drift, though
  // gravity now points sideways.
  falling->velocity = {};
  const Vector3 from = falling->transform()->position();
  Frames(3);  // 0.05 s: five steps
  EXPECT_NEAR(falling->transform()->position().x - from.x, Dropped(5, 0.01, 2), 1e-5);
  EXPECT_NEAR(falling->transform()->position().y, from.y, 1e-6);
}

TEST_F(PhysicsGravityTest, NothingFallsWhilePausedOrOutOfPlay) {
  auto* paused = Ball("paused", {0, 0, 0}, 1);
  auto* off = Ball("off", {3, 0, 0}, 1);
  auto* hidden = Ball("hidden", {6, 0, 0}, 1);
  // One body loses only its collider, the other its whole object; both are checked after time runs
  // again, since during the pause nothing would move anyway.
  off->setEnabled(false);
  hidden->gameObject()->SetActive(false);
  Time::setTimeScale(0);
  Frames(30);
  EXPECT_EQ(paused->transform()->position(), (Vector3{0, 0, 0}));
  Time::setTimeScale(1);
  Frames(30);
  EXPECT_LT(paused->transform()->position().y, -1);
  EXPECT_EQ(off->transform()->position(), (Vector3{3, 0, 0}));
  EXPECT_EQ(hidden->transform()->position(), (Vector3{6, 0, 0}));
}

TEST_F(PhysicsGravityTest, AFallingBodyEntersATriggerBelowIt) {
  GameObject* floor = GameObject::Create("floor");
  floor->transform()->setPosition({0, -2, 0});
  auto* box = floor->AddComponent<BoxCollider2D>();
  box->size = {4, 0.5f};
  // Ball doesn't set isTrigger, so the floor brings the trigger that the events need.
  box->isTrigger = true;
  floor->AddComponent<Recorder>();
  Ball("ball", {0, 0, 0}, 1);
  Frames(30);  // half a second: 1.3 units down, still above the floor's top at -1.75 less the radius
  EXPECT_TRUE(g_enters.empty());
  // By one second the ball is near -5, right through the floor, yet each side has heard exactly
  // one enter.
  Frames(30);
  EXPECT_EQ(g_enters, (std::vector<std::string>{"floor<ball", "ball<floor"}));
}

}  // namespace
}  // namespace engine
