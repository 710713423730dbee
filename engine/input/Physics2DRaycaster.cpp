/*
 * Registers each raycaster with the input system for its lifetime and answers which object lies
 * under a screen point, by casting a ray from the camera on the same object into the 2D physics.
 */
#include "engine/input/Physics2DRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

Physics2DRaycaster::Physics2DRaycaster() { InputSystem::Get().AddRaycaster(this); }

Physics2DRaycaster::~Physics2DRaycaster() {
  // At teardown the engine or its input service may be gone, so both lookups are checked for null.
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* input = e->FindService<InputSystem>()) input->RemoveRaycaster(this);
  }
}

Camera* Physics2DRaycaster::eventCamera() const { return GetComponent<Camera>(); }

GameObject* Physics2DRaycaster::RaycastTop(Vector2 screen) const {
  Camera* cam = eventCamera();
  if (!cam || !cam->isActiveAndEnabled()) return nullptr;
  Renderer& r = Renderer::Get();
  if (screen.x < 0 || screen.y < 0 || screen.x > r.screenWidth() || screen.y > r.screenHeight()) return nullptr;
  Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  // A layer must be in both masks: 0b0110 & 0b0011 leaves only 0b0010.
  auto hits = Physics2D::GetRayIntersectionAll(ray.origin, ray.direction, cam->farClipPlane, eventMask & cam->cullingMask);
  return hits.empty() ? nullptr : hits.front().collider->gameObject();
}

}  // namespace engine
