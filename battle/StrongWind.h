// The gale's display: a banner that drops in and shakes, a dust puff, then a particle storm during
// which the game runs five times faster for 10 s of game time. Wind swells and fades a particle
// system and then removes its object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace Zenmoor::Game::Battle {

class StrongWind : public engine::Behaviour {
 public:
  static constexpr float SPEED_UP = 5;
  static constexpr float SPEED_UP_SECONDS = 10;  // of game time
  static constexpr float BANNER_SECONDS = 2.5f;  // the banner's drop, shake and pause before the storm

  engine::Ref<engine::GameObject> pass;  // the banner

  // The overlay on screen, created under the scene's "Canvas" on first use; null without a Canvas.
  static StrongWind* Instance();
  static StrongWind* current() { return _instance.get(); }

  void Display();
  void Show() { Display(); }
  void Play() {}
  void PlayDust();
  void PlayParticle();

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<StrongWind> _instance;
};

class Wind : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> particle;
  void Start() override;
  void Play() {}

 private:
  engine::Routine Swell();
};

}  // namespace Zenmoor::Game::Battle
