// Rotate and RotateZ: decorative spins at `speed` degrees per second of game time, about the
// downward axis (Rotate) or the view axis (RotateZ), while enabled.
#pragma once

#include "engine/core/Behaviour.h"

namespace Zenmoor::Base {

class Rotate : public engine::Behaviour {
 public:
  float speed = 32;
  bool isEnabled = true;
  void SetRotation(bool opt) { isEnabled = opt; }
  void Update() override;
};

class RotateZ : public engine::Behaviour {
 public:
  float speed = 32;
  bool isEnabled = true;
  void SetRotation(bool opt) { isEnabled = opt; }
  void Update() override;
};

}  // namespace Zenmoor::Base
