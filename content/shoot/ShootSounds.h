// The shooter's sounds, synthesised once per engine: a button tap, the pick-up of an item, the
// snap of a bullet on a ball, the burst of a ball, the game-over fall, the carousel's tick, a
// reward jingle, the unlock chime and the looping shooter tune.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace content::shoot {

class ShootSounds : public engine::Service {
 public:
  ShootSounds();
  static ShootSounds& Get() { return engine::Engine::Current().GetService<ShootSounds>(); }

  engine::AudioClipPtr button, item, bulletExplore, ballExplore, gameOver, tick, rewarded, unlock, music;
};

}  // namespace content::shoot
