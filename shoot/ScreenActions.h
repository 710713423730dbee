// What several of the shooter's buttons do alike: the delayed scene switch, the boost launched from
// the player, and the two sound switches of the pause and exchange panels.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "shoot/ShootTypes.h"

namespace engine {
class Behaviour;
}

namespace Zenmoor::Game::Shoot {

// Opens the scene `sceneName` after `delay` seconds of game time, through the game controller's
// delayed switch; in a scene without one, through a routine of `host`.
void LoadSceneAfter(engine::Behaviour& host, std::string sceneName, float delay);

// Launches a boost of the inventory at the player's position (nothing without a player or game).
void LaunchBoost(BoostUpType type);

// The switches: on when it was 0 or less, else off; the record is saved at once. The music starts
// (`music`, looping) or stops at once; sound effects follow User().sound as they play.
void ToggleMusic(const engine::AudioClipPtr& music);
void ToggleSound();
// "  user.music = {0} ,user.Sound = {1} " of the shooting record, written to the log.
void LogSwitches();

}  // namespace Zenmoor::Game::Shoot
