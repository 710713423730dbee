// Physics2DRaycaster: put on a camera's object so that presses the UI does not take reach the 2D
// colliders this camera shows (see Input.h for the routing).
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {

class Camera;
class GameObject;
struct Vector2;

class Physics2DRaycaster : public Behaviour {
 public:
  Physics2DRaycaster();
  ~Physics2DRaycaster() override;
  uint32_t eventMask = 0xFFFFFFFFu;  // layers whose colliders take presses

  // The camera on the same object (null when there is none).
  Camera* eventCamera() const;
  // The nearest collider's object under the screen point, or null; none for points off the screen.
  GameObject* RaycastTop(Vector2 screen) const;
};

}  // namespace engine
