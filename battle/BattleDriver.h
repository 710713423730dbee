// Driver commands of the battle: "battle.start" starts a battle as the home screen's mode buttons
// do, "battle.state" reports the position, the input step and the record's battle fields.
#pragma once

namespace Zenmoor::Game::Battle {

void RegisterDriverCommands();

}  // namespace Zenmoor::Game::Battle
