// The battle scene's controller: the state of the battle in progress and its start.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Game::Battle {

enum class GameState : int { Prepare = 0, Playing = 1, Paused = 2, PreGameOver = 3, GameOver = 4 };

class GameController : public engine::Behaviour {
 public:
  static GameController* instance() { return instance_.get(); }
  // Kept across scene reloads, as the views read it to decide whether to change their look.
  static inline GameState state = GameState::Prepare;

  void Awake() override;
  void OnDestroy() override;

  // A battle of the record's mode and level: Playing, and the room builds the board.
  void StartGame();

 private:
  static engine::Ref<GameController> instance_;
};

}  // namespace Zenmoor::Game::Battle
