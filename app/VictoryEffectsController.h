// VictoryEffectsController: the crystals and confetti of a won battle, made from the template
// "Prefab/_HELP/VictoryEffects" when a scene with a "Canvas" asks for it. Each showing removes itself
// after 10 seconds.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace Zenmoor::Base {

class VictoryEffectsController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Prefab/_HELP/VictoryEffects";
  static constexpr float kLifetime = 10;
  static constexpr float kPositionedPlay = 2;

  engine::Ref<engine::GameObject> particleShockCrystal;
  engine::Ref<engine::GameObject> particleLightCrystal;
  engine::Ref<engine::ParticleSystem> confettiBlastParticle;

  // The effect, made when there is none and the scene has a "Canvas"; otherwise null.
  static VictoryEffectsController* Get();
  static VictoryEffectsController* instance() { return instance_.get(); }

  void Awake() override;
  void OnDestroy() override;

  // Plays the particles for 10 s, then removes the effect.
  void Show();
  // At a world position: particles for 2 s, removal after 10 s.
  void Show(engine::Vector3 pos);
  static void PlayBlastParticle(float delaySeconds);
  void _playBlastParticle(float delaySeconds);

 private:
  void Play();
  static engine::Ref<VictoryEffectsController> instance_;
};

}  // namespace Zenmoor::Base
