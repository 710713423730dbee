/*
 * Gathers the engine's touches, mouse and wheel into one PinchZoomInput per call, marking what
 * belongs to the UI. The PinchZoomGestures service remembers between calls which fingers went down
 * over a control. That memory changes only as touches pass through TouchBeganOverUI(), so it
 * relies on seeing each finger's beginning and end.
 */
#include "app/RBCameraPinchZoom.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace Zenmoor::Base {

bool PinchZoomGestures::uiCompatibility() {
  return engine::Engine::Current().GetService<PinchZoomGestures>().uiCompatibility_;
}

void PinchZoomGestures::setUICompatibility(bool value) {
  engine::Engine::Current().GetService<PinchZoomGestures>().uiCompatibility_ = value;
}

// The answer is decided when the finger goes down and repeated until it lifts: a touch that starts
// on a button and slides off still counts as over the UI.
bool PinchZoomGestures::TouchBeganOverUI(int fingerId, bool began, bool ended, engine::Vector2 position) {
  auto known = std::find(fingersOverUI_.begin(), fingersOverUI_.end(), fingerId);
  if (began) {
    // A scene without UI has no event system, and nothing of it under any touch.
    auto* events = engine::Engine::Current().FindService<engine::ui::EventSystem>();
    const bool overUI = events && events->RaycastTop(position);
    if (overUI && known == fingersOverUI_.end()) known = fingersOverUI_.insert(fingersOverUI_.end(), fingerId);
    // A finger id can come back with an old entry still listed; a new touch that begins off the UI
    // clears it.
    if (!overUI && known != fingersOverUI_.end()) {
      fingersOverUI_.erase(known);
      known = fingersOverUI_.end();
    }
  }
  const bool overUI = known != fingersOverUI_.end();
  // The result was taken before this erase, so the finger's last frame still reports true.
  if (ended && overUI) fingersOverUI_.erase(known);
  return overUI;
}

// CurrentPinchZoomInput() casts the phase by its number, so the build stops if these values differ
// between the two enums.
static_assert(static_cast<int>(engine::TouchPhase::Canceled) == static_cast<int>(PinchZoomInput::Phase::Canceled) &&
              static_cast<int>(engine::TouchPhase::Moved) == static_cast<int>(PinchZoomInput::Phase::Moved));

PinchZoomInput CurrentPinchZoomInput() {
  const auto& input = engine::InputSystem::Get();
  auto& gestures = engine::Engine::Current().GetService<PinchZoomGestures>();
  PinchZoomInput frame;
  for (const engine::Touch& t : input.touches()) {
    PinchZoomInput::Touch touch;
    touch.position = t.position;
    touch.deltaPosition = t.deltaPosition;
    touch.deltaTime = t.deltaTime;
    touch.phase = static_cast<PinchZoomInput::Phase>(t.phase);
    const bool ended = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    touch.beganOverUI = gestures.TouchBeganOverUI(t.fingerId, t.phase == engine::TouchPhase::Began, ended, t.position);
    frame.touches.push_back(touch);
  }
  frame.mouseButtonDown = input.GetMouseButtonDown(0);
  frame.mouseButton = input.GetMouseButton(0);
  frame.mousePressOverUI = input.pressClaimed();
  frame.mousePosition = input.mousePosition();
  frame.wheel = input.mouseScrollDelta().y;
  // The raycast is made only in frames where the wheel moved.
  if (frame.wheel != 0) {
    auto* events = engine::Engine::Current().FindService<engine::ui::EventSystem>();
    frame.wheelOverUI = events && events->RaycastTop(frame.mousePosition);
  }
  return frame;
}

}  // namespace Zenmoor::Base
