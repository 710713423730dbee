#include "app/RBCameraPinchZoom.h"

#include "engine/input/Input.h"

namespace Zenmoor::Base {

static_assert(static_cast<int>(engine::TouchPhase::Canceled) == static_cast<int>(PinchZoomInput::Phase::Canceled) &&
              static_cast<int>(engine::TouchPhase::Moved) == static_cast<int>(PinchZoomInput::Phase::Moved));

PinchZoomInput CurrentPinchZoomInput() {
  const auto& input = engine::InputSystem::Get();
  PinchZoomInput frame;
  for (const engine::Touch& t : input.touches()) {
    PinchZoomInput::Touch touch;
    touch.position = t.position;
    touch.deltaPosition = t.deltaPosition;
    touch.deltaTime = t.deltaTime;
    touch.phase = static_cast<PinchZoomInput::Phase>(t.phase);
    frame.touches.push_back(touch);
  }
  frame.mouseButtonDown = input.GetMouseButtonDown(0);
  frame.mouseButton = input.GetMouseButton(0);
  frame.mousePosition = input.mousePosition();
  frame.wheel = input.mouseScrollDelta().y;
  return frame;
}

}  // namespace Zenmoor::Base
