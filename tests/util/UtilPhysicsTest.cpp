/*
 * Checks the presets that set the fixed time step and gravity, first as stored settings and then
 * by their effect on a moving body. The first test runs every preset from known starting values;
 * the second steps the engine for a second without and then with 2D gravity.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "util/Util.h"

using engine::Vector2;
using engine::Vector3;

TEST(UtilPhysicsTest, EachPresetSetsTheStepAndItsGravityAndLeavesTheOther) {
  struct Case {
    const char* name;
    void (*preset)();
    float step;
    std::optional<Vector3> gravity3D;  // none: left as it was
    std::optional<Vector2> gravity2D;
  };
  const Case cases[] = {
      {"TimePhysics50", Util::TimePhysics50, 0.01f, Vector3{0, -50, 0}, std::nullopt},
      {"TimePhysics10", Util::TimePhysics10, 0.01f, Vector3{0, -9.81f, 0}, std::nullopt},
      {"TimePhysicsZero", Util::TimePhysicsZero, 0.01f, Vector3{0, 0, 0}, std::nullopt},
      {"TimePhysicsDefault", Util::TimePhysicsDefault, 0.02f, Vector3{0, -9.81f, 0}, std::nullopt},
      {"TimePhysics2DZero", Util::TimePhysics2DZero, 0.02f, std::nullopt, Vector2{0, 0}},
      {"TimePhysics2DDefault", Util::TimePhysics2DDefault, 0.02f, std::nullopt, Vector2{0, -9.81f}},
  };
  // No preset uses these vectors or the 0.05 step below, so a value that was skipped or wrongly
  // overwritten shows up.
  const Vector3 before3D{1, 2, 3};
  const Vector2 before2D{4, 5};
  for (const Case& c : cases) {
    // A fresh engine for each case, with all three settings written again before the preset runs.
    engine::Engine engine;
    engine::Time::setFixedDeltaTime(0.05f);
    engine::Physics::setGravity(before3D);
    engine::Physics2D::setGravity(before2D);
    c.preset();
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), c.step) << c.name;
    EXPECT_EQ(engine::Physics::gravity(), c.gravity3D.value_or(before3D)) << c.name;
    EXPECT_EQ(engine::Physics2D::gravity(), c.gravity2D.value_or(before2D)) << c.name;
  }
}

TEST(UtilPhysicsTest, ABodyFallsUnderTheDefault2DGravityAndRestsWithout) {
  engine::Engine engine;
  auto body = [](const char* name, float x) {
    auto* obj = engine::GameObject::Create(name);
    // Different x positions keep the two bodies apart.
    obj->transform()->setPosition({x, 10, 0});
    auto* c = obj->AddComponent<engine::CircleCollider2D>();
    c->gravityScale = 1;
    return c;
  };
  Util::TimePhysics2DZero();
  auto* resting = body("resting", 0);
  for (int i = 0; i < 60; ++i) engine.Step(1 / 60.f);
  EXPECT_EQ(resting->transform()->position(), (Vector3{0, 10, 0}));

  Util::TimePhysics2DDefault();
  auto* falling = body("falling", 5);
  for (int i = 0; i < 60; ++i) engine.Step(1 / 60.f);
  // One second: fifty steps of 0.02 s, each adding 9.81 x 0.02 to the speed and then moving by it.
  const double h = 0.02, g = 9.81;
  // Speed after step k is g x h x k, so the drop is g x h x h x (1 + ... + 50) = 9.81 x 0.0004 x
  // 1275 = 5.0031, leaving y near 4.9969. The speed itself reaches 50 x 0.02 x 9.81 = 9.81.
  EXPECT_NEAR(falling->transform()->position().y, 10 - g * h * h * 50 * 51 / 2, 1e-4);
  EXPECT_NEAR(falling->velocity.y, -g, 1e-4);
  EXPECT_EQ(falling->transform()->position().x, 5);
  EXPECT_LT(resting->transform()->position().y, 10);  // the same gravity takes it too now
}
