// The battle's sounds, synthesised once per engine: a button tap, a soft click for a cell, a pop
// when the player takes a cell, a smash when the computer does, the lightning crack, the game-over
// fall, the success jingle and the looping background tune.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace content::battle {

class BattleSounds : public engine::Service {
 public:
  BattleSounds();
  static BattleSounds& Get() { return engine::Engine::Current().GetService<BattleSounds>(); }

  engine::AudioClipPtr button, click, pop, smash, lightning, gameOver, success, music;
};

}  // namespace content::battle
