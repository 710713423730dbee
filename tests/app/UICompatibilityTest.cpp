#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/RBCameraPinchZoom.h"
#include "app/UICompatibility.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace Zenmoor::Base;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// A camera that pans in its XY plane under a canvas with one button in the middle of the screen;
// below the button lies the board, free of UI.
struct Rig {
  explicit Rig(bool compatibility) {
    auto* camObj = engine::GameObject::Create("Main Camera");
    cam = camObj->AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    zoom = camObj->AddComponent<RBCameraPinchZoom>();
    zoom->panMovement = PanType::XY;
    zoom->minLimit = {-5000, -5000, -5000};
    zoom->maxLimit = {5000, 5000, 5000};
    camObj->transform()->setPosition({0, 0, -10});

    auto* canvas = engine::ui::Canvas::Create();
    auto* buttonObj = engine::GameObject::Create("Button", canvas->transform());
    buttonObj->AddComponent<engine::ui::RectTransform>()->setSizeDelta({400, 400});
    buttonObj->AddComponent<engine::ui::Image>();
    button = buttonObj->AddComponent<engine::ui::Button>();
    button->onClick.AddListener([this] { ++clicks; });

    engine::GameObject::Create("Switch")->AddComponent<UICompatibility>()->SetCompatibility(compatibility);
    Frame();
  }
  void Frame() { engine.Step(1 / 60.f); }
  // A mouse press at `from`, moved through `to` one point a frame, released at the last.
  void MouseDrag(Vector2 from, const std::vector<Vector2>& to) {
    auto& input = engine::InputSystem::Get();
    input.InjectMouseDown(from);
    Frame();
    for (Vector2 p : to) {
      input.InjectMouseMove(p);
      Frame();
    }
    input.InjectMouseUp(to.back());
    Frame();
  }
  void TouchDrag(Vector2 from, const std::vector<Vector2>& to) {
    auto& input = engine::InputSystem::Get();
    input.InjectTouch(0, TouchPhase::Began, from);
    Frame();
    for (Vector2 p : to) {
      input.InjectTouch(0, TouchPhase::Moved, p);
      Frame();
    }
    input.InjectTouch(0, TouchPhase::Ended, to.back());
    Frame();
  }
  // Two fingers, one at `a` and one at `b`, moving apart by 20 pixels each in one frame.
  void Spread(Vector2 a, Vector2 b) {
    auto& input = engine::InputSystem::Get();
    input.InjectTouch(0, TouchPhase::Began, a);
    input.InjectTouch(1, TouchPhase::Began, b);
    Frame();
    input.InjectTouch(0, TouchPhase::Moved, {a.x, a.y + 20});
    input.InjectTouch(1, TouchPhase::Moved, {b.x, b.y - 20});
    Frame();
    input.InjectTouch(0, TouchPhase::Ended, {a.x, a.y + 20});
    input.InjectTouch(1, TouchPhase::Ended, {b.x, b.y - 20});
    Frame();
  }
  Vector3 position() const { return cam->transform()->position(); }

  engine::Engine engine;
  engine::Camera* cam = nullptr;
  RBCameraPinchZoom* zoom = nullptr;
  engine::ui::Button* button = nullptr;
  int clicks = 0;
  const Vector2 onButton{540, 960};
  const Vector2 onBoard{540, 300};
};

}  // namespace

TEST(UICompatibility, SetByDefault) {
  engine::Engine engine;
  EXPECT_TRUE(PinchZoomGestures::uiCompatibility());
  PinchZoomGestures::setUICompatibility(false);
  EXPECT_FALSE(PinchZoomGestures::uiCompatibility());
  engine::Engine other;  // a setting of each engine
  EXPECT_TRUE(PinchZoomGestures::uiCompatibility());
}

TEST(UICompatibility, ADragThatStartsOnAButtonIsLeftToItOnlyWhileSet) {
  for (bool compatibility : {true, false}) {
    SCOPED_TRACE(compatibility ? "set" : "clear");
    Rig rig(compatibility);
    ASSERT_NE(engine::ui::EventSystem::Get().HandlerAt(rig.onButton), nullptr);
    ASSERT_EQ(engine::ui::EventSystem::Get().HandlerAt(rig.onBoard), nullptr);

    // The mouse slides off the button over the board.
    rig.MouseDrag(rig.onButton, {{640, 960}, {840, 700}});
    EXPECT_EQ(rig.position(), compatibility ? (Vector3{0, 0, -10}) : (Vector3{-300, 260, -10}));

    // A finger does the same.
    const Vector3 before = rig.position();
    rig.TouchDrag(rig.onButton, {{640, 960}, {840, 700}});
    EXPECT_EQ(rig.position(), compatibility ? before : before + Vector3(-300, 260, 0));

    // A pinch with one finger on the button.
    rig.Spread(rig.onButton, rig.onBoard);
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, compatibility ? 60 : 56);

    // A press that stays on the button is a click either way; one that slid off is none.
    const int clicks = rig.clicks;
    rig.MouseDrag(rig.onButton, {rig.onButton});
    EXPECT_EQ(rig.clicks, clicks + 1);
    EXPECT_EQ(rig.position(), compatibility ? before : before + Vector3(-300, 260, 0));
  }
}

TEST(UICompatibility, ADragThatStartsOnTheBoardMovesTheCameraEitherWay) {
  for (bool compatibility : {true, false}) {
    SCOPED_TRACE(compatibility ? "set" : "clear");
    Rig rig(compatibility);
    // Over the button and on: the camera keeps the drag it began with.
    rig.MouseDrag(rig.onBoard, {{540, 500}, {640, 960}});
    EXPECT_EQ(rig.position(), (Vector3{-100, -660, -10}));
    EXPECT_EQ(rig.clicks, 0);

    const Vector3 before = rig.position();
    rig.TouchDrag(rig.onBoard, {{600, 300}, {640, 960}});
    EXPECT_EQ(rig.position(), before + Vector3(-100, -660, 0));

    rig.Spread({540, 400}, rig.onBoard);
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, 56);
  }
}

TEST(UICompatibility, TheWheelOverAControlIsLeftToItOnlyWhileSet) {
  for (bool compatibility : {true, false}) {
    SCOPED_TRACE(compatibility ? "set" : "clear");
    Rig rig(compatibility);
    rig.zoom->wheelZoom = true;
    rig.cam->orthographic = false;  // the wheel steps the field of view, as a pinch does
    auto& input = engine::InputSystem::Get();
    input.InjectMouseMove(rig.onButton);
    input.InjectWheel({0, 1});
    rig.Frame();
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, compatibility ? 60 : 56);
    input.InjectMouseMove(rig.onBoard);
    input.InjectWheel({0, 1});
    rig.Frame();
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, compatibility ? 56 : 52);
  }
}
