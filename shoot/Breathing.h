// The breathing of a picture: its local scale runs linearly from `from` to `to` in `halfPeriod`
// seconds and back, endlessly, on game time. Restarting it begins a fresh cycle, so a picture
// re-used from a pool never piles up animations.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace Zenmoor::Game::Shoot {

class Breathing : public engine::Behaviour {
 public:
  engine::Vector3 from{1.05f, 0.95f, 1};
  engine::Vector3 to{0.95f, 1.05f, 1};
  float halfPeriod = 0.5f;

  void Restart();
  bool running() const { return running_; }
  float elapsed() const { return elapsed_; }

  void Update() override;
  void OnDisable() override { running_ = false; }

 private:
  void Apply();
  float elapsed_ = 0;
  bool running_ = false;
};

}  // namespace Zenmoor::Game::Shoot
