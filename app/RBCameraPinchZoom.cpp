/*
 * Turns each frame's pointer input into a camera pan or zoom. Update hands the input to Step,
 * which reads mouse and wheel only when no finger is down, and otherwise a one-finger drag or a
 * two-finger pinch. Drags pass through Pan, which applies the position limits, while zooms set the
 * orthographic size or field of view directly. startDrag holds the last drag position between
 * frames.
 */
#include "app/RBCameraPinchZoom.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Zenmoor::Base {
namespace {

// Crossed bounds are allowed and the lower one wins: Clamp(5, 10, 3) gives 10, where std::clamp
// would be undefined.
float Clamp(float value, float lower, float upper) { return std::max(lower, std::min(value, upper)); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Pixels per second; a touch that changed in no time moves infinitely fast, as a division by zero
// gives in floating point (and not at all when it did not move).
float TouchSpeed(const PinchZoomInput::Touch& t) {
  const float moved = t.deltaPosition.magnitude();
  if (t.deltaTime > 0) return moved / t.deltaTime;
  return moved > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace

// The camera moves against the drag, so the view follows the pointer: x 50 with d.x 10 becomes 40.
// The axis outside the chosen plane is neither moved nor limited.
engine::Vector3 RBCameraPinchZoom::PannedPosition(engine::Vector3 p, engine::Vector2 d, PanType plane,
                                                  engine::Vector3 minLimit, engine::Vector3 maxLimit) {
  p.x = Clamp(p.x - d.x, minLimit.x, maxLimit.x);
  if (plane == PanType::XZ) {
    p.z = Clamp(p.z - d.y, minLimit.z, maxLimit.z);
  } else {
    p.y = Clamp(p.y - d.y, minLimit.y, maxLimit.y);
  }
  return p;
}

// The lookup repeats on each call until a camera is found, and again if the selected one is
// destroyed.
engine::Camera* RBCameraPinchZoom::camera() {
  if (!selectedCamera) {
    if (auto* own = gameObject()->GetComponent<engine::Camera>()) selectedCamera = own;
  }
  return selectedCamera.get();
}

void RBCameraPinchZoom::Start() {
  camera();
  engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void RBCameraPinchZoom::Update() { Step(CurrentPinchZoomInput()); }

void RBCameraPinchZoom::Pan(engine::Vector2 d) {
  engine::Camera* cam = camera();
  if (!cam) return;
  engine::Transform* t = cam->transform();
  t->setPosition(PannedPosition(t->position(), d, panMovement, minLimit, maxLimit));
}

// A zero pan still clamps, so call this after changing the limits.
void RBCameraPinchZoom::Refresh() { Pan({0, 0}); }

void RBCameraPinchZoom::Step(const PinchZoomInput& input) {
  engine::Camera* cam = camera();
  if (!cam) return;
  using Phase = PinchZoomInput::Phase;
  const auto& touches = input.touches;
  const bool leaveToUI = PinchZoomGestures::uiCompatibility();
  if (touches.empty()) {
    if (!(leaveToUI && input.mousePressOverUI)) {
      if (input.mouseButtonDown) startDrag = engine::Vector3(input.mousePosition);
      if (input.mouseButton) {
        // On the frame of the press startDrag was set just above, so delta is zero and the camera
        // does not jump.
        delta = engine::Vector3(input.mousePosition) - startDrag;
        Pan(engine::Vector2(delta) * panScale);
        startDrag = engine::Vector3(input.mousePosition);
      }
    }
    if (wheelZoom && !(leaveToUI && input.wheelOverUI)) {
      if (cam->orthographic) {
        // A wheel value of 0.1 takes 2 off the size, so 5 becomes 3.
        cam->orthographicSize = Clamp(cam->orthographicSize - 20 * input.wheel, MINSCALE, MAXSCALE);
      } else {
        // A notch away from the player zooms in by one pinch step.
        cam->fieldOfView = Clamp(cam->fieldOfView - speed * input.wheel, minFieldOfView, maxFieldOfView);
      }
    }
    return;
  }
  if (leaveToUI) {
    for (const auto& touch : touches) {
      // One finger that began on a control is enough to drop the whole gesture, a pinch included.
      if (touch.beganOverUI) return;
    }
  }
  if (touches.size() == 1) {
    const auto& touch = touches[0];
    if (touch.phase == Phase::Began) {
      startDrag = engine::Vector3(touch.position.x, touch.position.y, 0);
    } else if (touch.phase == Phase::Moved) {
      delta = engine::Vector3(touch.position) - startDrag;
      Pan(engine::Vector2(delta) * panScale);
      startDrag = engine::Vector3(touch.position);
    }
    return;
  }
  if (touches.size() != 2 || touches[0].phase != Phase::Moved || touches[1].phase != Phase::Moved) return;
  const auto& t0 = touches[0];
  const auto& t1 = touches[1];
  curDist = t0.position - t1.position;
  // Subtracting each finger's own movement restores its earlier position. If the distance goes
  // from 200 to 190, touchDelta is -10, which passes the default vDist of 5 and zooms out.
  prevDist = (t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition);
  touchDelta = curDist.magnitude() - prevDist.magnitude();
  spT0 = TouchSpeed(t0);
  spT1 = TouchSpeed(t1);
  const bool fastEnough = spT0 > minPinchSpeed && spT1 > minPinchSpeed;
  if (!fastEnough) return;
  if (touchDelta <= -vDist) {  // fingers closing: zoom out
    // orthoPinch, not the camera's own mode, picks the value to change, so it has to match the
    // camera.
    if (orthoPinch) {
      const float size = cam->orthographicSize;
      // With speed 4 the goal is 0.4 away and 0.3 of that is applied, so a size of 3 becomes 3.12.
      // The size only grows here, so only the upper bound is checked.
      cam->orthographicSize = std::min(Lerp(size, size + speed * 0.1f, 0.3f), MAXSCALE);
    } else {
      cam->fieldOfView = Clamp(cam->fieldOfView + speed, minFieldOfView, maxFieldOfView);
    }
  } else if (touchDelta >= vDist) {  // fingers opening: zoom in
    if (orthoPinch) {
      const float size = cam->orthographicSize;
      cam->orthographicSize = std::max(Lerp(size, size - speed * 0.1f, 0.3f), MINSCALE);
    } else {
      // Here the full speed is applied on each qualifying frame: 60 degrees becomes 56.
      cam->fieldOfView = Clamp(cam->fieldOfView - speed, minFieldOfView, maxFieldOfView);
    }
  }
}

}  // namespace Zenmoor::Base
