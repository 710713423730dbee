// A falling item: a coin, hidden guns or a boost item. It falls at the game's speed until the
// player catches it or it passes the bottom line; a caught coin flies to the in-game screen's coin
// icon (to the top-left corner of the view in a scene without that screen).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "shoot/ShootTypes.h"

namespace engine {
class SpriteRenderer;
}

namespace Zenmoor::Game::Shoot {

class ItemController : public engine::Behaviour {
 public:
  ItemType itemType = ItemType::COIN;
  float fallingSpeed = 0;
  engine::SpriteRenderer* spRender = nullptr;
  bool stopFalling = false;

  void MoveDown();
  engine::Routine Falling();
  engine::Routine MoveToCoinImg();
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace Zenmoor::Game::Shoot
