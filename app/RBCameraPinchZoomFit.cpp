/*
 * Works out how far a perspective camera must stand from a flat area, and keeps the pinch-zoom
 * component supplied with a matching zoom range, pan limits and drag scale. Each LateUpdate()
 * either refits through Fit() or, when nothing has changed, only calls Limit() for the current
 * zoom. A successful Fit() records the area, pixel size and distance that later frames compare
 * against, and ends in Limit() itself.
 */
#include "app/RBCameraPinchZoomFit.h"

#include <algorithm>
#include <cmath>

#include "app/RBCameraPinchZoom.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Zenmoor::Base {

namespace {

float TanHalf(float fieldOfView) { return std::tan(0.5f * fieldOfView * engine::kDeg2Rad); }

float FieldOfViewFor(float tanHalf) { return 2.0f * std::atan(tanHalf) * engine::kRad2Deg; }

bool Usable(const RBCameraPinchZoomFit::Area& a) { return a.halfSize.x > 0 && a.halfSize.y > 0; }

}  // namespace

RBCameraPinchZoomFit::Placement RBCameraPinchZoomFit::PlacementFor(Area area, float margin, float aspect,
                                                                   float fieldOfView, float closestView) {
  Placement p;
  // Keeps the half angle below 90 degrees and above zero, so its tangent stays finite and positive
  // for the divisions below.
  fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
  // Written as a negation so that a NaN aspect is rejected too. The returned distance of 0 tells
  // Fit() there is nothing to place.
  if (!Usable(area) || !(aspect > 0)) return p;
  const float halfHeight = area.halfSize.y + std::max(margin, 0.0f);
  const float halfWidth = area.halfSize.x + std::max(margin, 0.0f);
  // The view's half height at the distance must cover the area's half height and, through the
  // aspect, its half width: whichever needs the camera farther decides.
  const float neededHalfHeight = std::max(halfHeight, halfWidth / aspect);
  // With a half size of 4 x 3, margin 0.5, aspect 0.5 and 60 degrees, the half height needed is
  // max(3.5, 4.5 / 0.5) = 9, and the distance is 9 / 0.577, about 15.6.
  p.distance = neededHalfHeight / TanHalf(fieldOfView);
  p.position = {area.center.x, area.center.y, -p.distance};
  p.fieldOfView = fieldOfView;
  // Closest: `closestView` across the narrower side of the view, never wider than the fitted view.
  const float closestHalf = 0.5f * std::max(closestView, 0.01f);
  // On a portrait view the width is the narrower side, so it is converted to a height: a
  // closestView of 5 at aspect 0.5 gives 2.5 / 0.5 = 5.
  const float closestHalfHeight = aspect < 1 ? closestHalf / aspect : closestHalf;
  p.minFieldOfView = std::min(FieldOfViewFor(closestHalfHeight / p.distance), fieldOfView);
  return p;
}

void RBCameraPinchZoomFit::PanLimitsFor(Area area, float distance, float fieldOfView, float aspect,
                                        engine::Vector3& minLimit, engine::Vector3& maxLimit) {
  const float viewHalfHeight = distance * TanHalf(fieldOfView);
  const float viewHalfWidth = viewHalfHeight * aspect;
  // An area half width of 4 under a view half width of 3 leaves the camera 1 unit to either side
  // of the centre.
  const float slackX = std::max(0.0f, area.halfSize.x - viewHalfWidth);
  const float slackY = std::max(0.0f, area.halfSize.y - viewHalfHeight);
  minLimit = {area.center.x - slackX, area.center.y - slackY, -distance};
  maxLimit = {area.center.x + slackX, area.center.y + slackY, -distance};
}

RBCameraPinchZoom* RBCameraPinchZoomFit::zoom() { return gameObject()->GetComponent<RBCameraPinchZoom>(); }

engine::Camera* RBCameraPinchZoomFit::camera() {
  RBCameraPinchZoom* z = zoom();
  if (z && z->selectedCamera) return z->selectedCamera.get();
  return gameObject()->GetComponent<engine::Camera>();
}

void RBCameraPinchZoomFit::Fit() {
  RBCameraPinchZoom* z = zoom();
  engine::Camera* cam = camera();
  if (!z || !cam || !area) return;
  const Area a = area();
  fittedWidth_ = cam->pixelWidth();
  fittedHeight_ = cam->pixelHeight();
  const Placement p = PlacementFor(a, margin, cam->aspect(), fieldOfView, closestView);
  // Leaves the camera and the zoom range as they are. Until a first fit succeeds fitted_ stays
  // false, so LateUpdate() tries again every frame.
  if (p.distance <= 0) return;
  fitted_ = true;
  fittedArea_ = a;
  distance_ = p.distance;
  cam->orthographic = false;
  cam->fieldOfView = p.fieldOfView;
  z->orthoPinch = false;
  z->panMovement = PanType::XY;
  z->minFieldOfView = p.minFieldOfView;
  z->maxFieldOfView = p.fieldOfView;
  cam->transform()->setPosition(p.position);
  // Must come last: it reads the field of view, fittedArea_ and distance_ set above.
  Limit();
}

void RBCameraPinchZoomFit::Limit() {
  RBCameraPinchZoom* z = zoom();
  engine::Camera* cam = camera();
  if (!z || !cam) return;
  PanLimitsFor(fittedArea_, distance_, cam->fieldOfView, cam->aspect(), z->minLimit, z->maxLimit);
  // A drag of one pixel moves the area under the pointer by one pixel.
  z->panScale = 2.0f * distance_ * TanHalf(cam->fieldOfView) / static_cast<float>(std::max(cam->pixelHeight(), 1));
  z->Refresh();
}

void RBCameraPinchZoomFit::LateUpdate() {
  RBCameraPinchZoom* z = zoom();
  engine::Camera* cam = camera();
  if (!z || !cam || !area) return;
  const bool laidOut = refit && refit();
  // Only the depth is compared, because the pan limits fix z at -distance_ while x and y may vary
  // within them.
  const bool moved = fitted_ && std::abs(cam->transform()->position().z + distance_) > 1e-3f;
  if (!fitted_ || laidOut || moved || area() != fittedArea_ || cam->pixelWidth() != fittedWidth_ ||
      cam->pixelHeight() != fittedHeight_) {
    Fit();
    return;
  }
  // The field of view may differ from last frame's, and both the pan limits and the drag scale
  // depend on it.
  Limit();
}

}  // namespace Zenmoor::Base
