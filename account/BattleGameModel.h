// The battle game's two modes, as the battle record keeps them and the battle rules play them:
// the level mode and the score mode.
#pragma once

namespace Zenmoor::Game::Battle {

enum class GAME_MODEL : int { CHALLENGE = 0, CLASSICS = 1 };

}  // namespace Zenmoor::Game::Battle
