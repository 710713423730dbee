// The shooting game's game-over record, submitted when a finished game set a new best.
#pragma once

#include <functional>

#include "account/GameOverBase.h"

namespace Zenmoor::Game::Shoot {

class GameOver : public GameOverBase {
 public:
  int coin = 0;
  int stars = 0;
  int ss_level = 0;
  int bp_level = 0;

  using Callback = std::function<void(GameOver*)>;
  // Submits the shared shooting record's result; with type 0 only when it set a new best. The
  // record carries `type`.
  static void SendGameOver(Callback callback, int type);
  static GameOver FromUser(int type);
  static void create(const GameOver&) {}
};

}  // namespace Zenmoor::Game::Shoot

template <>
const engine::json::Schema<Zenmoor::Game::Shoot::GameOver>& engine::json::SchemaOf<Zenmoor::Game::Shoot::GameOver>();
