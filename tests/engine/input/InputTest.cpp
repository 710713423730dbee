/*
 * Feeds made-up mouse, touch, key, wheel and text events into the input system and checks what
 * game code sees through Input. Injected events wait until the next engine step, which turns them
 * into the state of that one frame. The tests therefore alternate between injecting and calling
 * Frame, and the place of each Frame call decides which events are seen together. Down, up, wheel
 * and text last a single frame, while held buttons and keys stay until released.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Members are built in order, so the engine exists before InputSystem::Get() is called for the
// reference after it.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Renderer::Get().SetScreenSize(1080, 1920); }
  void Frame() { engine.Step(1 / 60.f); }
  Engine engine;
  InputSystem& in = InputSystem::Get();
};

TEST_F(InputTest, MouseButtonsAreDownHeldUpForOneFrameEach) {
  in.InjectMouseDown({100, 200});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  in.InjectMouseMove({150, 260});
  in.InjectMouseUp({150, 260});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The pointer moved 50 pixels, from x 100 to 150, and the axis reports a tenth of that.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.0f);
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  // A release without a press is not an "up"; a bad button is ignored.
  in.InjectMouseUp({1, 1});
  in.InjectMouseDown({1, 1}, 7);
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
  // Press and release within one frame: both show, nothing is held.
  in.InjectMouseDown({5, 5});
  in.InjectMouseUp({5, 5});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

// Two clicks (or taps) that arrive between the same two frames are two clicks: the second one
// waits a frame instead of replacing the first where it was made.
TEST_F(InputTest, TwoClicksBetweenFramesAreSeenOneFrameEach) {
  struct Case {
    const char* name;
    bool touch;
  };
  for (const Case& c : {Case{"mouse", false}, Case{"touch", true}}) {
    SCOPED_TRACE(c.name);
    // Both clicks are injected before any frame runs. The move to (700, 900) comes ahead of the
    // second press, yet the first frame must still report (100, 200), where the first click was
    // made.
    for (Vector2 p : {Vector2{100, 200}, Vector2{700, 900}}) {
      if (c.touch) {
        in.InjectTouch(0, TouchPhase::Began, p);
        in.InjectTouch(0, TouchPhase::Ended, p);
      } else {
        in.InjectMouseMove(p);
        in.InjectMouseDown(p);
        in.InjectMouseUp(p);
      }
    }
    in.InjectKey(KeyCode::Space, true);  // what comes after the second press waits with it
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(700, 900, 0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // Both cases share one engine, so the key is released and a frame run to keep the touch case
    // from starting with Space held.
    in.InjectKey(KeyCode::Space, false);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
  }
}

TEST_F(InputTest, TouchesHavePhasesDeltasAndDriveThePointer) {
  in.InjectTouch(3, TouchPhase::Began, {10, 10});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // GetTouch takes an index into the current touches, not a finger id: finger 3 is at index 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.pointerDown());
  EXPECT_EQ(in.pointerFrame().pointerId, 3);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  in.InjectTouch(5, TouchPhase::Began, {500, 500});  // a second finger does not move the pointer
  in.InjectTouch(3, TouchPhase::Moved, {30, 40});
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  Touch first = Input::GetTouch(0);
  EXPECT_EQ(first.phase, TouchPhase::Moved);
  // The move from (10,10) to (30,40) gives (20,30).
  EXPECT_EQ(first.deltaPosition, Vector2(20, 30));
  // The stationary frame did not restart the count, so two frames have passed: 2/60 of a second.
  EXPECT_NEAR(first.deltaTime, 2 / 60.f, 1e-4f);  // since it began
  EXPECT_EQ(in.pointerPosition(), Vector2(30, 40));
  in.InjectTouch(3, TouchPhase::Ended, {30, 40});
  Frame();
  // A lifted finger stays listed for one frame so that game code can see the Ended phase; the next
  // frame drops it and finger 5 moves down to index 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.pointerUp());
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
  in.InjectTouch(9, TouchPhase::Ended, {0, 0});  // unknown finger: ignored
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, KeysWheelAndText) {
  in.InjectKey(KeyCode::Escape, true);
  in.InjectWheel({0, 2});
  in.InjectText("你好");
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::anyKeyDown());
  // Two wheel steps give 0.2 on this axis, a tenth for each step.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(Input::inputString(), "你好");
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // Wheel movement and typed text belong to one frame and are cleared by the next, unlike the key,
  // which is still held.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_EQ(Input::inputString(), "");
  in.InjectKey(KeyCode::Escape, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

  struct Case {
    const char* name;
    std::optional<KeyCode> key;
  };
  // Names can be aliases: "back" gives Escape and "enter" gives Return. An unknown or empty name
  // gives no key instead of a default one.
  const Case names[] = {{"Escape", KeyCode::Escape}, {"back", KeyCode::Escape}, {"enter", KeyCode::Return},
                        {"a", KeyCode::A},           {"7", KeyCode::Alpha7},    {"F12", KeyCode::F12},
                        {"F13", std::nullopt},       {"", std::nullopt},        {"nope", std::nullopt}};
  for (const Case& c : names) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
  EXPECT_EQ(KeyFromName(KeyName(KeyCode::Alpha3)), KeyCode::Alpha3);
}

}  // namespace
}  // namespace engine
