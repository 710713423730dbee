/*
 * Drives the camera control with hand-built PinchZoomInput values passed straight to Step, so
 * touch distance, touch speed, mouse position and wheel are exact in each frame. The results are
 * read back from the camera's position, orthographicSize and fieldOfView. Panning arithmetic is
 * also checked on its own through the static PannedPosition.
 */
#include <gtest/gtest.h>

#include "app/RBCameraPinchZoom.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

using namespace Zenmoor::Base;
using engine::Vector2;
using engine::Vector3;
using Phase = PinchZoomInput::Phase;

namespace {

// Holds an engine, a camera and the zoom control on one object. The expected numbers in the tests
// are worked out from the starting position (50, 10, 50), size 4 and field of view 60 set here.
struct CameraRig {
  CameraRig() {
    auto* obj = engine::GameObject::Create("Main Camera");
    cam = obj->AddComponent<engine::Camera>();
    zoom = obj->AddComponent<RBCameraPinchZoom>();
    obj->transform()->setPosition({50, 10, 50});
    cam->orthographicSize = 4;
    cam->fieldOfView = 60;
  }
  // Two touches moving apart (positive) or together (negative) by `change` pixels in one frame,
  // each at `pixelsPerSecond`.
  PinchZoomInput Pinch(float change, float pixelsPerSecond) const {
    // Each finger does half the change, from x = 400 and x = 600. For Pinch(-6, 10), half is -3,
    // so the touches end at 403 and 597 with deltas +3 and -3, and dt = 3 / 10 = 0.3 s gives each
    // the asked speed.
    PinchZoomInput in;
    const float half = change / 2;
    const float dt = std::abs(half) / pixelsPerSecond;
    in.touches.push_back({{500 - 100 - half, 800}, {-half, 0}, dt, Phase::Moved});
    in.touches.push_back({{500 + 100 + half, 800}, {half, 0}, dt, Phase::Moved});
    return in;
  }
  engine::Engine engine;
  engine::Camera* cam = nullptr;
  RBCameraPinchZoom* zoom = nullptr;
};

}  // namespace

TEST(RBCameraPinchZoom, PanningMovesAgainstTheDragWithinTheLimits) {
  struct Case {
    Vector3 from;
    Vector2 drag;
    PanType plane;
    Vector3 expect;
  };
  const Vector3 lo{10, 0, 0}, hi{80, 100, 60};
  // The drag is subtracted and the result then limited: 50 - 30 = 20 stays, 25 - 30 = -5 is raised
  // to 10, and 50 + 30 = 80 on z is cut to 60. The axis outside the plane keeps its value.
  const Case cases[] = {
      {{50, 10, 50}, {30, 0}, PanType::XZ, {20, 10, 50}},
      {{25, 10, 50}, {30, 0}, PanType::XZ, {10, 10, 50}},    // stopped at minLimit.x
      {{50, 10, 50}, {0, -30}, PanType::XZ, {50, 10, 60}},   // z follows the vertical drag, to maxLimit.z
      {{50, 10, 50}, {0, 5}, PanType::XY, {50, 5, 50}},      // the XY plane moves y instead
      {{50, 10, 50}, {0, 0}, PanType::XZ, {50, 10, 50}},
  };
  for (const Case& c : cases) {
    Vector3 got = RBCameraPinchZoom::PannedPosition(c.from, c.drag, c.plane, lo, hi);
    EXPECT_EQ(got, c.expect) << c.drag.x << "," << c.drag.y;
  }
  // A lower bound above the upper bound wins.
  EXPECT_EQ(RBCameraPinchZoom::PannedPosition({5, 0, 5}, {0, 0}, PanType::XZ, {9, 0, 9}, {3, 3, 3}),
            (Vector3{9, 0, 9}));
}

TEST(RBCameraPinchZoom, MouseDragPansOncePerMovedPixel) {
  CameraRig rig;
  rig.zoom->minLimit = {0, 0, 0};
  PinchZoomInput press;
  press.mouseButtonDown = press.mouseButton = true;
  press.mousePosition = {100, 100};
  // The press only sets the point that later movement is measured from, so the camera must not
  // move yet.
  rig.zoom->Step(press);
  EXPECT_EQ(rig.cam->transform()->position(), (Vector3{50, 10, 50}));
  PinchZoomInput held;
  held.mouseButton = true;
  held.mousePosition = {130, 100};
  rig.zoom->Step(held);
  // Movement counts from the previous frame; measured from the press, this second step would pan
  // another 30.
  rig.zoom->Step(held);  // no further movement: no further pan
  EXPECT_EQ(rig.cam->transform()->position(), (Vector3{20, 10, 50}));
}

TEST(RBCameraPinchZoom, PinchNeedsDistanceAndSpeed) {
  CameraRig rig;
  rig.zoom->orthoPinch = true;
  rig.zoom->Step(rig.Pinch(-4, 10));  // below vDist
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 4);
  rig.zoom->Step(rig.Pinch(-6, 4));  // too slow
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 4);
  // The 0.3 is the touches' dt, 3 pixels at 10 a second; the expected growth of 0.12 therefore
  // implies a speed of 4.
  rig.zoom->Step(rig.Pinch(-6, 10));  // closing: zoom out by 0.3 * speed * 0.1
  EXPECT_NEAR(rig.cam->orthographicSize, 4.12f, 1e-5);
  // 20 more steps of 0.12 would add 2.4, well past the limit of 5, so this shows the size stopping
  // there.
  for (int i = 0; i < 20; ++i) rig.zoom->Step(rig.Pinch(-6, 10));
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 5);  // MAXSCALE
  for (int i = 0; i < 40; ++i) rig.zoom->Step(rig.Pinch(8, 10));
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 2);  // MINSCALE
}

TEST(RBCameraPinchZoom, FieldOfViewStaysWithinItsRange) {
  CameraRig rig;
  // The repeats are meant to overshoot: 20 pinches have 30 degrees to cover up to 90, and 40 have
  // 75 to cover down to 15.
  for (int i = 0; i < 20; ++i) rig.zoom->Step(rig.Pinch(-10, 50));
  EXPECT_FLOAT_EQ(rig.cam->fieldOfView, 90);
  for (int i = 0; i < 40; ++i) rig.zoom->Step(rig.Pinch(10, 50));
  EXPECT_FLOAT_EQ(rig.cam->fieldOfView, 15);
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 4);  // untouched without orthoPinch
}

TEST(RBCameraPinchZoom, WheelZoomAndRefresh) {
  CameraRig rig;
  rig.engine.Step(1 / 60.f);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);  // set when it starts
  PinchZoomInput wheel;
  wheel.wheel = 0.05f;
  rig.zoom->Step(wheel);
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 4);  // wheel zoom is off by default
  rig.zoom->wheelZoom = true;
  // A positive wheel value zooms in, making the size smaller, and a negative one zooms out.
  rig.zoom->Step(wheel);
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 3);
  wheel.wheel = -1;
  rig.zoom->Step(wheel);
  EXPECT_FLOAT_EQ(rig.cam->orthographicSize, 5);

  rig.zoom->maxLimit = {30, 100, 40};
  // Refresh brings the camera inside the new limits without any drag: x goes from 50 to 30 and z
  // from 50 to 40, while y = 10 already fits.
  rig.zoom->Refresh();
  EXPECT_EQ(rig.cam->transform()->position(), (Vector3{30, 10, 40}));
}
