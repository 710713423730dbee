/*
 * Keeps the scene's controller reachable and starts battles by setting the shared state before the
 * room builds its board.
 */
#include "battle/GameController.h"

#include "battle/BattleDriver.h"
#include "battle/BattleRoom.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Battle {

engine::Ref<GameController> GameController::instance_;

void GameController::Awake() {
  instance_ = this;
  // The battle's driver commands exist from the first battle scene on.
  static const bool registered = (RegisterDriverCommands(), true);
  (void)registered;
}

void GameController::OnDestroy() {
  // A controller destroyed after its successor woke must not clear the successor's reference.
  if (instance_ == this) instance_.reset();
}

void GameController::StartGame() {
  // Set before InitData, since CellView::SetState ignores changes in other states.
  state = GameState::Playing;
  if (BattleRoom* room = BattleRoom::instance()) {
    room->InitData();
  } else {
    engine::Debug::LogError("StartGame: the scene has no battle room");
  }
}

}  // namespace Zenmoor::Game::Battle
