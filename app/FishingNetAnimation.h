// FishingNetAnimation: a net thrown into the water: it flies off, turns and fades, the splash
// shows, and a second later the caller hears that the catch is done.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Base {

class FishingNetAnimation : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> waterSplash;
  bool isMoving = false;

  void Start() override;
  // Ignored while a throw is under way.
  void catchingAnimation(std::function<void(bool)> callback);
};

}  // namespace Zenmoor::Game::Base
