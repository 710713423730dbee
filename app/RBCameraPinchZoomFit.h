// RBCameraPinchZoomFit: frames a flat area (a board lying in the z = 0 plane, seen by a perspective
// camera looking along +z) with the camera's pinch-zoom on the same object. The area is fitted —
// whole, centred, as large as fits — when it is laid out anew (its size or place changes, `refit`
// says so, or someone else moved the camera), and when the screen changes size. Between fits the
// player zooms from that view in to `closestView` world units across and pans only as far as keeps
// the view over the area; a drag moves the area with the pointer, pixel for pixel.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace Zenmoor::Base {

class RBCameraPinchZoom;

class RBCameraPinchZoomFit : public engine::Behaviour {
 public:
  struct Area {
    engine::Vector2 center;
    engine::Vector2 halfSize;  // both > 0 for an area to fit
    bool operator==(const Area&) const = default;
  };
  // Where the camera stands and how far it may zoom for an area on a screen of this aspect.
  struct Placement {
    engine::Vector3 position;  // centred over the area, at `distance` in front of it
    float distance = 0;
    float fieldOfView = 0;     // the whole area (and margin) in view
    float minFieldOfView = 0;  // the closest zoom
  };

  std::function<Area()> area;     // asked every frame; unset: nothing is fitted
  std::function<bool()> refit;    // asked every frame; true: the area was laid out anew (a battle began)
  float margin = 0.5f;            // world units kept clear around the area in the fitted view
  float fieldOfView = 60;         // the camera's field of view when fitted (degrees)
  float closestView = 5;          // world units across the narrower side of the view at the closest zoom

  void LateUpdate() override;
  // Fits the area now.
  void Fit();

  static Placement PlacementFor(Area area, float margin, float aspect, float fieldOfView, float closestView);
  // The camera positions that keep a view of this field of view (at `distance`) over the area; on an
  // axis where the view is wider than the area the camera stays on the area's centre.
  static void PanLimitsFor(Area area, float distance, float fieldOfView, float aspect, engine::Vector3& minLimit,
                           engine::Vector3& maxLimit);

 private:
  RBCameraPinchZoom* zoom();
  engine::Camera* camera();  // the pinch-zoom's camera, else the one on this object
  void Limit();

  bool fitted_ = false;
  Area fittedArea_;
  int fittedWidth_ = 0, fittedHeight_ = 0;
  float distance_ = 0;
};

}  // namespace Zenmoor::Base
