/*
 * Writes the chosen mode into the shared user record and resets its counters before the controller
 * builds the board, so StartGame already finds the new mode, level and zero round.
 */
#include "battle/BattleSetup.h"

#include "account/BattleGameUser.h"
#include "battle/GameController.h"
#include "battle/UIController.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Battle {

void StartMode(const BattleSetup& setup) {
  GameUser& user = GameUser::User();
  user.model = setup.model;
  GameUser::winding = setup.winding;
  if (setup.winding && setup.model == GAME_MODEL::CLASSICS) user.subid = "Wind";
  // Sets the undo uses that OnReturn later spends one at a time.
  GameUser::Backtrack(3);
  if (setup.winding) GameUser::Wind(3);
  StartBattle(setup.level);
}

void StartBattle(int level) {
  GameUser& user = GameUser::User();
  user.score = 0;
  user.round = 0;
  user.cur_level = level;
  UIController* ui = UIController::instance();
  if (ui) ui->ShowMainUI();
  if (GameController* game = GameController::instance()) {
    game->StartGame();
  } else {
    engine::Debug::LogError("no battle controller in this scene: the battle cannot start");
  }
  // The camera and display follow StartGame because they present the board it has just built.
  if (ui) {
    ui->ResetCamera();
    // The heads-up display shows the new battle's level and powers at once, not at the next tick.
    ui->RefreshDisplay();
  }
}

}  // namespace Zenmoor::Game::Battle
