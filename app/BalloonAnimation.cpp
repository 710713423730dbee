/*
 * Sends three balloons towards random local positions by tween, at the start and again whenever a
 * countdown runs out. The moves last 100 to 180 seconds against a period of 15, so a balloon gets
 * a new goal long before it arrives.
 */
#include "app/BalloonAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Zenmoor::Game::Base {
namespace {

void Drift(engine::GameObject* balloon, int yMin, int yMax, float seconds) {
  if (!balloon) return;
  // Upper bounds are exclusive: x is -30 to 39 and z is 80 to 249.
  const engine::Vector3 to(static_cast<float>(engine::Random::Range(-30, 40)),
                           static_cast<float>(engine::Random::Range(yMin, yMax)),
                           static_cast<float>(engine::Random::Range(80, 250)));
  engine::Tweens::LocalMove(balloon->transform(), to, seconds);
}

}  // namespace

void BalloonAnimation::Start() {
  MoveBalloons();
  attackTimer = kPeriod;
}

void BalloonAnimation::Update() {
  attackTimer -= engine::Engine::Current().time().deltaTime;
  if (attackTimer <= 0) {
    MoveBalloons();
    // Restarting from the full period drops any overshoot, so one long frame causes one move, not
    // several.
    attackTimer = kPeriod;
  }
}

void BalloonAnimation::MoveBalloons() {
  Drift(balloonBlue.get(), 26, 30, 100);
  Drift(balloonRed.get(), 60, 65, 150);
  Drift(balloonBrown.get(), 40, 45, 180);
}

}  // namespace Zenmoor::Game::Base
