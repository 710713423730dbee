// Put on the battle scene: the battle runs at 60 frames a second.
#pragma once

#include "engine/core/Behaviour.h"

namespace Zenmoor::Game::Battle {

class CellMagager : public engine::Behaviour {
 public:
  static constexpr int kFrameRate = 60;
  void Awake() override;
};

}  // namespace Zenmoor::Game::Battle
