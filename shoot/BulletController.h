// One bullet: it flies along its direction (not normalised: the bomb's diagonals fly faster) until
// it leaves the screen by a tenth of its size, or until it hits a visible ball.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace Zenmoor::Game::Shoot {

class BallController;

class BulletController : public engine::Behaviour {
 public:
  engine::Vector2 movingDirection;
  float movingSpeed = 0;

  void MoveBullet();
  engine::Routine Moving();
  void OnTriggerEnter2D(engine::Collider2D* other) override;

  // Hit a ball this frame: the bullet is gone at the end of the frame.
  bool spent() const { return spent_; }
  // The ball it hit (null while it flies).
  const BallController* spentOn() const { return spentOn_; }

 private:
  engine::Routine Retire();
  bool spent_ = false;
  const BallController* spentOn_ = nullptr;
};

}  // namespace Zenmoor::Game::Shoot
