// A boost projectile rising from the player: the missile and the laser sweep straight up (balls
// they touch burst on their own side of the contact), the bomb climbs slowly, spinning, and sprays
// bullets in seven directions.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "shoot/ShootTypes.h"

namespace engine {
class SpriteRenderer;
}

namespace Zenmoor::Game::Shoot {

class BoostUpController : public engine::Behaviour {
 public:
  BoostUpType boostUpType = BoostUpType::BOMB;
  engine::SpriteRenderer* spRender = nullptr;
  std::vector<engine::Vector2> listDirection;

  void MoveUp();
  engine::Routine Moving();
  engine::Routine Fire();
  engine::Routine Rotate();
};

}  // namespace Zenmoor::Game::Shoot
