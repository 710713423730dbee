/*
 * Requests 60 frames a second as the battle scene's object wakes.
 */
#include "battle/CellMagager.h"

#include "engine/core/Time.h"

namespace Zenmoor::Game::Battle {

void CellMagager::Awake() { engine::Application::setTargetFrameRate(kFrameRate); }

}  // namespace Zenmoor::Game::Battle
