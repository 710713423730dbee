// ParticlesLight: a glowing orb with a trail, played when it starts and on demand.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Base {

class ParticlesLight : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> particleArcaneOrb;
  engine::Ref<engine::GameObject> particleArcaneTrail;

  void Start() override { play(); }
  // With a trail set: shows the trail and plays the orb's particles.
  void play();
  void stop();
};

}  // namespace Zenmoor::Game::Base
