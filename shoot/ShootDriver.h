// Driver commands of the shooter: "shoot.state" reports the game (state, score, speed, player,
// balls, items, projectiles, inventory, pools), "shoot.play" starts play as the main screen does,
// "shoot.boost" launches a boost from the player as its button does.
#pragma once

namespace Zenmoor::Game::Shoot {
void RegisterDriverCommands();
}  // namespace Zenmoor::Game::Shoot
