// The battle scene's lightning: a strike with its crack, used when the computer's cells are cleared
// after a won battle.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObjectTemplate;
}

namespace Zenmoor::Game::Battle {

class Effect : public engine::Behaviour {
 public:
  static Effect* instance() { return instance_.get(); }

  // Effect templates set on the scene object; the strike uses the first.
  std::vector<const engine::GameObjectTemplate*> effect;

  // Seconds a strike stays before it is destroyed.
  static constexpr float kLifetime = 1.0f;
  // The strike sits this far in front of the cell (towards the camera).
  static constexpr float kDepth = -4.5f;

  void Awake() override;
  void OnDestroy() override;

  // The crack, and a strike at `position` moved towards the camera, gone after a second. Without a
  // scene instance or a template only the sound plays (if a sound player is there).
  static void ColumnLighting(engine::Vector3 position);

 private:
  static engine::Ref<Effect> instance_;
};

}  // namespace Zenmoor::Game::Battle
