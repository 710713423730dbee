// UICompatibility: a button target that sets the pinch-zoom input's setting for gestures that begin
// over the UI (PinchZoomGestures::setUICompatibility).
#pragma once

#include "engine/core/Behaviour.h"

namespace Zenmoor::Base {

class UICompatibility : public engine::Behaviour {
 public:
  // true: a drag or pinch that begins on a control is left to the control; false: the camera takes it.
  void SetCompatibility(bool value);
};

}  // namespace Zenmoor::Base
