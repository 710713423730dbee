// Starting a battle: what the home screen's mode buttons, its replay and the driver's battle.start
// all do, in one place.
#pragma once

#include "battle/rules/BattleTypes.h"

namespace Zenmoor::Game::Battle {

struct BattleSetup {
  GAME_MODEL model = GAME_MODEL::CHALLENGE;
  int level = 1;
  bool winding = false;  // the score mode's wind run: strong winds, breeding, three wind uses
};

// A battle of a newly chosen mode: writes `setup` into the shared record with three fresh undo
// uses (a winding battle also three wind uses and, in the score mode, the sub-id "Wind"), then
// starts it as StartBattle does.
void StartMode(const BattleSetup& setup);

// A battle of the record's mode at `level`: score and move count 0, the battle panel shown, the
// board built and the player to move, the camera framing it and the display up to date. The
// screens' parts are skipped in a scene without them.
void StartBattle(int level);

}  // namespace Zenmoor::Game::Battle
