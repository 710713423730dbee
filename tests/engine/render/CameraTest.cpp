/*
 * Checks how a Camera converts between world, viewport and screen space, and which camera
 * Camera::main() picks. Each test starts from a fresh fixture: a 100 x 200 screen and one tagged
 * camera at z = -10, with the Engine member constructed before SetUp runs. The z of a screen or
 * viewport point is the distance in front of the camera, not a world z, and the expected values
 * depend on that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Renderer::Get().SetScreenSize(100, 200);
    obj = GameObject::Create("Main Camera");
    obj->setTag("MainCamera");
    cam = obj->AddComponent<Camera>();
    obj->transform()->setPosition({0, 0, -10});
  }
  Engine engine;
  GameObject* obj = nullptr;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, OrthographicMapsTheVisibleBoxToTheScreen) {
  cam->orthographic = true;
  cam->orthographicSize = 5;  // 10 units tall, 5 wide on a 1:2 screen
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {50, 100, 10});
  // The top right corner of the visible box: half of 5 wide is 2.5, half of 10 tall is 5, and z is
  // 3 - (-10) = 13.
  ExpectNear(cam->WorldToScreenPoint({2.5f, 5, 3}), {100, 200, 13});
  ExpectNear(cam->WorldToViewportPoint({-2.5f, -5, 0}), {0, 0, 10});
  ExpectNear(cam->ScreenToWorldPoint({0, 200, 10}), {-2.5f, 5, 0});
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 0}), {0, 0, -10});
}

TEST_F(CameraTest, PerspectiveLooksAlongPlusZFromMinusZ) {
  cam->orthographic = false;
  cam->fieldOfView = 90;  // at distance d the view is 2d tall and d wide
  ExpectNear(cam->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10});
  // At distance 10 the view reaches 10 up and 5 to the side, so this point is exactly the top
  // right corner.
  ExpectNear(cam->WorldToViewportPoint({5, 10, 0}), {1, 1, 10});
  // Farther away the same offset comes closer to the centre.
  ExpectNear(cam->WorldToViewportPoint({5, 10, 10}), {0.75f, 0.75f, 20});
  ExpectNear(cam->ScreenToWorldPoint({100, 0, 10}), {5, -10, 0});
  ExpectNear(cam->ScreenToWorldPoint({50, 100, 30}), {0, 0, 20});
  Ray ray = cam->ScreenPointToRay({100, 200, 0});
  // One unit ahead the view reaches 0.5 sideways and 1 up, which gives the corner ray before
  // normalizing.
  ExpectNear(ray.direction, Vector3{0.5f, 1, 1}.normalized());
}

TEST_F(CameraTest, ConversionsRoundTripForMovedAndRotatedCameras) {
  struct Case {
    bool ortho;
    Vector3 position;
    Vector3 euler;
  };
  // The last case stands at z = 10 and is turned 180 degrees about y, so it looks back along minus
  // z.
  const Case cases[] = {
      {true, {0, 0, -10}, {0, 0, 0}},   {true, {3, -2, -5}, {0, 0, 30}},
      {false, {0, 0, -18}, {0, 0, 0}},  {false, {1, 2, -21}, {10, 20, 0}},
      {false, {0, 0, 10}, {0, 180, 0}},
  };
  const Vector3 screens[] = {{0, 0, 5}, {100, 200, 12}, {37, 151, 30}};
  for (const Case& c : cases) {
    cam->orthographic = c.ortho;
    obj->transform()->setPosition(c.position);
    obj->transform()->setEulerAngles(c.euler);
    for (Vector3 s : screens) {
      Vector3 w = cam->ScreenToWorldPoint(s);
      ExpectNear(cam->WorldToScreenPoint(w), s, 2e-3f);
      Vector3 vp = cam->WorldToViewportPoint(w);
      ExpectNear(cam->ViewportToWorldPoint(vp), w, 2e-3f);
    }
  }
}

TEST_F(CameraTest, DegenerateSizesStillGiveNumbers) {
  for (bool ortho : {true, false}) {
    cam->orthographic = ortho;
    // Either zero gives a view with no height, where a plain division by that height would not be
    // finite. The checks ask for finite x and y, not for particular values.
    cam->orthographicSize = 0;
    cam->fieldOfView = 0;
    Vector3 s = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << ortho;
    Vector3 w = cam->ScreenToWorldPoint({10, 10, 10});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y)) << ortho;
  }
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  EXPECT_EQ(Camera::main(), cam);
  GameObject* other = GameObject::Create("Other");
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // No step runs between these state changes and the checks, so main() has to reflect them at
  // once.
  obj->SetActive(false);
  EXPECT_EQ(Camera::main(), second);  // no tagged camera left: the first enabled one
  second->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Destroy(other);
  engine.Step(1 / 60.f);
  obj->SetActive(true);
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
}  // namespace engine
