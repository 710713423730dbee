// BalloonAnimation: three balloons drifting to new random places when it starts and every 15 s.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Base {

class BalloonAnimation : public engine::Behaviour {
 public:
  static constexpr float kPeriod = 15;
  engine::Ref<engine::GameObject> balloonBlue, balloonRed, balloonBrown;
  float attackTimer = kPeriod;

  void Start() override;
  void Update() override;
  // Sends each balloon to a random local place with integer coordinates.
  void MoveBalloons();
};

}  // namespace Zenmoor::Game::Base
