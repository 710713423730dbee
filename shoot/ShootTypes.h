// The shooter's enumerations and the row of its number table.
#pragma once

#include <cstdint>

namespace Zenmoor::Game::Shoot {

enum class GameState : int32_t { Prepare = 0, Playing = 1, Revive = 2, GameOver = 3 };
enum class PlayerState : int32_t { Prepare = 0, Living = 1, Die = 2 };
enum class ItemType : int32_t { COIN = 0, HIDDEN_GUNS = 1, MISSILE = 2, BOMB = 3, LASER = 4 };
enum class BoostUpType : int32_t { MISSILE = 0, BOMB = 1, LASER = 2 };

// One row of the number table: balls of a scale in [MinScale, MaxScale) carry a number in
// [MinNumber, MaxNumber).
struct BallNumberConfig {
  float MinScale = 0;
  float MaxScale = 0;
  int32_t MinNumber = 1;
  int32_t MaxNumber = 2;
};

const char* ToString(GameState s);
const char* ToString(PlayerState s);
const char* ToString(ItemType t);
const char* ToString(BoostUpType t);

}  // namespace Zenmoor::Game::Shoot
