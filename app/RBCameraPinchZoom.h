// RBCameraPinchZoom: pans a camera by mouse drag or one finger and zooms it by two-finger pinch or
// the mouse wheel, keeping its position within minLimit .. maxLimit. The board game's camera uses
// it, with RBCameraPinchZoomFit keeping the board fitted and the limits on it. A drag or pinch that
// begins on a UI control is left to the control while PinchZoomGestures' UI compatibility is set.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

namespace Zenmoor::Base {

enum class PanType { XZ = 0, XY = 1 };

// One frame of pointer input as the camera reads it (screen pixels).
struct PinchZoomInput {
  enum class Phase { Began, Moved, Stationary, Ended, Canceled };
  struct Touch {
    engine::Vector2 position;
    engine::Vector2 deltaPosition;  // since the touch's last change
    float deltaTime = 0;            // seconds since the touch's last change
    Phase phase = Phase::Stationary;
    bool beganOverUI = false;       // the touch began on a UI control
  };
  std::vector<Touch> touches;
  bool mouseButtonDown = false;  // the left button went down this frame
  bool mouseButton = false;      // the left button is held
  bool mousePressOverUI = false;  // the press held (or released this frame) began on a UI control
  engine::Vector2 mousePosition;
  float wheel = 0;           // wheel axis this frame
  bool wheelOverUI = false;  // the pointer is over a UI control as the wheel turns (a list scrolls)
};

class RBCameraPinchZoom : public engine::Behaviour {
 public:
  int speed = 4;
  engine::Ref<engine::Camera> selectedCamera;  // the camera on this object when not set
  float MINSCALE = 2;
  float MAXSCALE = 5;
  float minPinchSpeed = 5;
  float vDist = 5;
  float panScale = 1;
  PanType panMovement = PanType::XZ;
  bool orthoPinch = false;
  bool wheelZoom = false;  // also steps the field of view by `speed` a notch on a perspective camera
  float minFieldOfView = 15;  // bounds of the field of view (degrees)
  float maxFieldOfView = 90;
  engine::Vector3 minLimit{0, 0, 0};
  engine::Vector3 maxLimit{100, 100, 100};

  // Working values of the last frame.
  float touchDelta = 0;
  engine::Vector2 prevDist, curDist;
  float spT0 = 0, spT1 = 0;
  engine::Vector3 startDrag, delta;

  void Start() override;
  void Update() override;
  // Applies one frame of input to the camera.
  void Step(const PinchZoomInput& input);
  // Re-applies the position limits without moving.
  void Refresh();

  // The camera position after panning by `d` pixels; each bound is max(lower, min(value, upper)).
  static engine::Vector3 PannedPosition(engine::Vector3 position, engine::Vector2 d, PanType plane,
                                        engine::Vector3 minLimit, engine::Vector3 maxLimit);

 private:
  engine::Camera* camera();
  void Pan(engine::Vector2 d);
};

// The pinch-zoom input's setting for gestures that begin over the UI, one per engine. Set (the
// default): a drag or pinch that begins on a UI control, or the wheel turned over one, is left to the
// control, and the camera does not move by it, wherever the finger goes. Clear: the camera takes it
// like any other.
class PinchZoomGestures : public engine::Service {
 public:
  static bool uiCompatibility();
  static void setUICompatibility(bool value);

  // Internal (CurrentPinchZoomInput): notes at a touch's start whether it began on a UI control,
  // and forgets the finger when the touch ends.
  bool TouchBeganOverUI(int fingerId, bool began, bool ended, engine::Vector2 position);

 private:
  bool uiCompatibility_ = true;
  std::vector<int> fingersOverUI_;
};

// The frame's input from the engine's pointer and touch state; a press counts as on a UI control
// when the UI took it (a touch: when a UI graphic that takes presses was under it as it began).
PinchZoomInput CurrentPinchZoomInput();

}  // namespace Zenmoor::Base
