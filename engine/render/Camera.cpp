/*
 * Converts points between world, viewport and screen space for one camera, and builds picking
 * rays. World points are first turned into the camera's own axes and then projected, and the way
 * back undoes these steps in reverse order. Screen conversions go through viewport space, so the
 * projection math sits in two methods that must stay exact inverses. A camera registers with
 * RenderWorld when constructed and leaves it when destroyed.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

Camera::Camera() { RenderWorld::Get().AddCamera(this); }

// The engine or its RenderWorld may already be gone here, so both are looked up in a way that can
// yield null; then there is no list to leave.
Camera::~Camera() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* w = e->FindService<RenderWorld>()) w->RemoveCamera(this);
  }
}

Camera* Camera::main() {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  auto* world = e->FindService<RenderWorld>();
  return world ? world->MainCamera() : nullptr;
}

int Camera::pixelWidth() const { return Renderer::Get().screenWidth(); }
int Camera::pixelHeight() const { return Renderer::Get().screenHeight(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Vector3 Camera::WorldToCameraSpace(Vector3 world) const {
  const Transform* t = transform();
  return t->rotation().Inverse() * (world - t->position());
}

Vector3 Camera::CameraToWorldSpace(Vector3 view) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * view;
}

namespace {
// A zero or negative size or angle would divide by zero: keep them in a range that projects.
float SafeSize(float size) { return std::fabs(size) < 1e-6f ? 1e-6f : size; }
// Half the view's height at distance 1: for 60 degrees, tan(30) is about 0.577.
float SafeTan(float fov) { return std::tan(std::clamp(fov, 1e-3f, 179.0f) * kDeg2Rad / 2); }
}  // namespace

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = WorldToCameraSpace(world);
  float a = aspect();
  if (orthographic) {
    float h = SafeSize(orthographicSize);
    // With size 5 and aspect 0.5625 the half width is 2.8125, so v.x = 2.8125 lands at 1, the
    // right edge.
    return {v.x / (2 * h * a) + 0.5f, v.y / (2 * h) + 0.5f, v.z};
  }
  float t = SafeTan(fieldOfView);
  // A point in the camera's own plane has no projection; keep it finite and far outside the view.
  float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  // Returns the unadjusted v.z, so a negative z still tells callers that the point lies behind the
  // camera.
  return {v.x / (z * t * a) * 0.5f + 0.5f, v.y / (z * t) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float a = aspect();
  Vector3 v;
  if (orthographic) {
    float h = SafeSize(orthographicSize);
    v = {(vp.x - 0.5f) * 2 * h * a, (vp.y - 0.5f) * 2 * h, vp.z};
  } else {
    float t = SafeTan(fieldOfView);
    // The offset grows with vp.z; at vp.z = 0 every viewport point collapses onto the camera's
    // position.
    v = {(vp.x - 0.5f) * 2 * t * a * vp.z, (vp.y - 0.5f) * 2 * t * vp.z, vp.z};
  }
  return CameraToWorldSpace(v);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
  return {vp.x * static_cast<float>(pixelWidth()), vp.y * static_cast<float>(pixelHeight()), vp.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// The z of `screen` has no effect, as the near plane's distance replaces it. Orthographic rays are
// parallel; perspective rays fan out from the camera's position, so nearClipPlane must not be 0
// there.
Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 vp = ScreenToViewportPoint(screen);
  Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
  Vector3 dir;
  if (orthographic) {
    dir = transform()->rotation() * Vector3::forward();
  } else {
    dir = (nearPoint - transform()->position()).normalized();
  }
  return {nearPoint, dir.normalized()};
}

}  // namespace engine
