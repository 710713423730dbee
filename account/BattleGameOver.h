// The battle game's game-over record, submitted when a finished battle set a new best.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/GameOverBase.h"
#include "account/BattleGameModel.h"

namespace Zenmoor::Game::Battle {

class GameOver : public GameOverPassBase {
 public:
  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  int cur_level = 0;
  std::optional<std::string> honor;
  int round = 0;
  int wind = 0;
  GAME_MODEL model = GAME_MODEL::CHALLENGE;
  std::optional<std::string> subid;
  std::optional<std::string> name;

  // The callback receives the parsed reply, or nullptr: at once when there is nothing to submit,
  // later (on the main thread) when the request fails.
  using Callback = std::function<void(GameOver*)>;
  // Submits the shared battle record's result; with type 0 only when it set a new best (action > 0).
  static void SendGameOver(Callback callback, int type);
  // The record SendGameOver would send now (signed).
  static GameOver FromUser();
  static void create(const GameOver&) {}
};

}  // namespace Zenmoor::Game::Battle

template <>
const engine::json::Schema<Zenmoor::Game::Battle::GameOver>& engine::json::SchemaOf<Zenmoor::Game::Battle::GameOver>();
