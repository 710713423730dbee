// The board camera: the board fitted on every screen size, and the wheel, drag and pinch kept within
// it, all through the engine's injected input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/RBCameraPinchZoom.h"
#include "app/RBCameraPinchZoomFit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

using namespace Zenmoor::Base;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kMargin = 0.5f;
constexpr float kClosest = 5;

// A camera over a square board of `side` cells (its frame one cell wider), as the battle has it.
struct BoardRig {
  BoardRig(int width, int height, int cells) : side(cells) {
    EXPECT_TRUE(engine::Renderer::Get().SetScreenSize(width, height));
    auto* obj = engine::GameObject::Create("Main Camera");
    cam = obj->AddComponent<engine::Camera>();
    cam->orthographic = false;
    cam->fieldOfView = 60;
    obj->transform()->setPosition({0, 0, -18});
    zoom = obj->AddComponent<RBCameraPinchZoom>();
    zoom->wheelZoom = true;
    fit = obj->AddComponent<RBCameraPinchZoomFit>();
    fit->margin = kMargin;
    fit->closestView = kClosest;
    fit->area = [this] {
      const float half = 0.5f * static_cast<float>(side + 1);
      return RBCameraPinchZoomFit::Area{{0, 0}, {half, half}};
    };
    fit->refit = [this] { return std::exchange(newBattle, false); };
    Frame();
  }
  void Frame() { engine.Step(1 / 60.f); }
  float half() const { return 0.5f * static_cast<float>(side + 1); }
  Vector3 Screen(Vector2 world) const { return cam->WorldToScreenPoint({world.x, world.y, 0}); }
  Vector3 Viewport(Vector2 world) const { return cam->WorldToViewportPoint({world.x, world.y, 0}); }
  void Wheel(float notches, int frames) {
    for (int i = 0; i < frames; ++i) {
      engine::InputSystem::Get().InjectWheel({0, notches});
      Frame();
    }
  }
  // The mouse pressed at `from` and moved by `step` pixels a frame, `frames` times, then released.
  void MouseDrag(Vector2 from, Vector2 step, int frames) {
    auto& input = engine::InputSystem::Get();
    input.InjectMouseDown(from);
    Frame();
    Vector2 at = from;
    for (int i = 0; i < frames; ++i) {
      at = at + step;
      input.InjectMouseMove(at);
      Frame();
    }
    input.InjectMouseUp(at);
    Frame();
  }
  // Two fingers about the screen's centre moving apart (positive) or together by `change` pixels
  // a frame, `frames` times; closing fingers start far enough apart never to meet.
  void Pinch(float change, int frames) {
    auto& input = engine::InputSystem::Get();
    const Vector2 c{0.5f * static_cast<float>(cam->pixelWidth()), 0.5f * static_cast<float>(cam->pixelHeight())};
    float gap = change > 0 ? 200 : 200 - change * static_cast<float>(frames);
    input.InjectTouch(0, TouchPhase::Began, {c.x - gap / 2, c.y});
    input.InjectTouch(1, TouchPhase::Began, {c.x + gap / 2, c.y});
    Frame();
    for (int i = 0; i < frames; ++i) {
      gap += change;
      input.InjectTouch(0, TouchPhase::Moved, {c.x - gap / 2, c.y});
      input.InjectTouch(1, TouchPhase::Moved, {c.x + gap / 2, c.y});
      Frame();
    }
    input.InjectTouch(0, TouchPhase::Ended, {c.x - gap / 2, c.y});
    input.InjectTouch(1, TouchPhase::Ended, {c.x + gap / 2, c.y});
    Frame();
  }

  // The board with its margin is wholly in view, centred, and touches two opposite edges.
  void ExpectFitted(const std::string& where) const {
    SCOPED_TRACE(where);
    const Vector3 centre = Viewport({0, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-3f);
    const float h = half();
    const Vector3 low = Viewport({-h - kMargin, -h - kMargin});
    const Vector3 high = Viewport({h + kMargin, h + kMargin});
    EXPECT_GE(low.x, -1e-3f);
    EXPECT_GE(low.y, -1e-3f);
    EXPECT_LE(high.x, 1 + 1e-3f);
    EXPECT_LE(high.y, 1 + 1e-3f);
    // Largest that fits: on the tighter axis the margin's edge is the screen's edge.
    EXPECT_NEAR(std::min(low.x, low.y), 0.0f, 1e-3f);
  }
  // Where the view lies over the board: no part of the screen past the board on an axis where the
  // board is wider than the view.
  void ExpectViewOnBoard(const std::string& where) const {
    SCOPED_TRACE(where);
    const float h = half();
    const Vector3 low = Viewport({-h, -h});
    const Vector3 high = Viewport({h, h});
    if (high.x - low.x >= 1) {
      EXPECT_LE(low.x, 1e-3f);
      EXPECT_GE(high.x, 1 - 1e-3f);
    }
    if (high.y - low.y >= 1) {
      EXPECT_LE(low.y, 1e-3f);
      EXPECT_GE(high.y, 1 - 1e-3f);
    }
  }
  // World units across the narrower side of the screen.
  float ViewAcross() const {
    const bool portrait = cam->pixelWidth() < cam->pixelHeight();
    Vector3 a = cam->ScreenToWorldPoint({0, 0, -cam->transform()->position().z});
    Vector3 b = cam->ScreenToWorldPoint(
        {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight()), -cam->transform()->position().z});
    return portrait ? b.x - a.x : b.y - a.y;
  }

  engine::Engine engine;
  int side;
  bool newBattle = false;
  engine::Camera* cam = nullptr;
  RBCameraPinchZoom* zoom = nullptr;
  RBCameraPinchZoomFit* fit = nullptr;
};

struct ScreenSize {
  int width, height;
};
// The default window, the smallest, phone and tablet shapes, square and landscape.
const ScreenSize kScreens[] = {{1080, 1920}, {360, 640},  {720, 1600}, {1536, 2048},
                               {1000, 1000}, {1920, 1080}, {2560, 1080}, {320, 480}};
const int kBoards[] = {6, 10, 17, 28};

}  // namespace

TEST(RBCameraPinchZoomFit, EveryBoardIsFittedOnEveryScreenSize) {
  for (const ScreenSize& s : kScreens) {
    for (int n : kBoards) {
      const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height) + ", " + std::to_string(n) +
                                " x " + std::to_string(n);
      BoardRig rig(s.width, s.height, n);
      rig.ExpectFitted(where);
      // Zoomed out as far as it goes, the board stays fitted: no smaller, nowhere else.
      rig.Wheel(-3, 5);
      rig.Pinch(-30, 6);
      rig.ExpectFitted(where + ", zoomed out");
      // And at that size no drag moves it.
      const Vector3 before = rig.cam->transform()->position();
      rig.MouseDrag({100, 100}, {40, 25}, 6);
      EXPECT_EQ(rig.cam->transform()->position(), before) << where;
    }
  }
}

TEST(RBCameraPinchZoomFit, ZoomStopsAtTheClosestViewAndPanningAtTheBoardsEdges) {
  for (const ScreenSize& s : {ScreenSize{1080, 1920}, ScreenSize{1920, 1080}}) {
    const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
    BoardRig rig(s.width, s.height, 28);
    const float fitted = rig.cam->fieldOfView;
    rig.Wheel(1, 1);
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView, fitted - rig.zoom->speed) << where << ": one notch, one step";
    rig.Wheel(1, 60);
    EXPECT_NEAR(rig.ViewAcross(), kClosest, 0.01f) << where;

    // Dragged far to the right, the board's left edge stops at the screen's left edge; far up, the
    // bottom edge at the bottom.
    rig.MouseDrag({300, 300}, {200, 0}, 40);
    EXPECT_NEAR(rig.Viewport({-rig.half(), 0}).x, 0, 1e-3f) << where;
    rig.MouseDrag({300, 300}, {0, 200}, 40);
    EXPECT_NEAR(rig.Viewport({0, -rig.half()}).y, 0, 1e-3f) << where;
    rig.ExpectViewOnBoard(where + ", dragged to a corner");

    // In between, the board follows the pointer pixel for pixel.
    const Vector3 cell = rig.Screen({0, 0});
    rig.MouseDrag({500, 500}, {-10, -6}, 3);
    const Vector3 moved = rig.Screen({0, 0});
    EXPECT_NEAR(moved.x - cell.x, -30, 0.05f) << where;
    EXPECT_NEAR(moved.y - cell.y, -18, 0.05f) << where;

    // A finger drags as the mouse does.
    auto& input = engine::InputSystem::Get();
    const Vector3 atTouch = rig.Screen({0, 0});
    input.InjectTouch(0, TouchPhase::Began, {400, 400});
    rig.Frame();
    input.InjectTouch(0, TouchPhase::Moved, {420, 400});
    rig.Frame();
    input.InjectTouch(0, TouchPhase::Ended, {420, 400});
    rig.Frame();
    EXPECT_NEAR(rig.Screen({0, 0}).x - atTouch.x, 20, 0.05f) << where;

    // Zooming back out keeps the view on the board, and all the way out it is fitted again.
    rig.Wheel(-1, 4);
    rig.ExpectViewOnBoard(where + ", zoomed out a little");
    rig.Wheel(-1, 60);
    rig.ExpectFitted(where + ", zoomed out");
  }
}

TEST(RBCameraPinchZoomFit, PinchZoomsInAndOutWithinTheLimits) {
  BoardRig rig(1080, 1920, 28);
  const float fitted = rig.cam->fieldOfView;
  rig.Pinch(20, 3);  // fingers opening: zoom in, a step a frame
  EXPECT_FLOAT_EQ(rig.cam->fieldOfView, fitted - 3 * rig.zoom->speed);
  rig.Pinch(20, 30);
  EXPECT_NEAR(rig.ViewAcross(), kClosest, 0.01f);
  rig.Pinch(-20, 2);  // closing: out
  EXPECT_FLOAT_EQ(rig.cam->fieldOfView, rig.zoom->minFieldOfView + 2 * rig.zoom->speed);
  rig.ExpectViewOnBoard("pinched out a little");
  rig.Pinch(-20, 30);
  rig.ExpectFitted("pinched out");
}

TEST(RBCameraPinchZoomFit, ANewBoardAResizeOrANewBattleIsFittedAfresh) {
  BoardRig rig(1080, 1920, 28);
  auto zoomInAndPan = [&] {
    rig.Wheel(1, 6);
    rig.MouseDrag({300, 300}, {50, 30}, 5);
    const Vector3 centre = rig.Viewport({0, 0});
    ASSERT_GT(std::abs(centre.x - 0.5f) + std::abs(centre.y - 0.5f), 0.01f) << "panned off centre";
  };
  zoomInAndPan();
  rig.side = 6;  // the next level's board
  rig.Frame();
  rig.ExpectFitted("a smaller board");

  rig.side = 28;
  rig.Frame();
  zoomInAndPan();
  ASSERT_TRUE(engine::Renderer::Get().SetScreenSize(1920, 1080));
  rig.Frame();
  rig.ExpectFitted("after a resize");

  zoomInAndPan();
  rig.newBattle = true;  // the same board, a new battle
  rig.Frame();
  rig.ExpectFitted("a new battle");

  zoomInAndPan();
  rig.cam->transform()->setPosition({0, 0, -21});  // another placing of the camera
  rig.Frame();
  rig.ExpectFitted("placed elsewhere");

  // Untouched, it stays where the player left it.
  zoomInAndPan();
  const Vector3 left = rig.cam->transform()->position();
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(rig.cam->transform()->position(), left);
}

TEST(RBCameraPinchZoomFit, PlacementForDegenerateInput) {
  using Area = RBCameraPinchZoomFit::Area;
  EXPECT_EQ(RBCameraPinchZoomFit::PlacementFor(Area{{0, 0}, {0, 3}}, 0.5f, 0.56f, 60, 5).distance, 0);
  EXPECT_EQ(RBCameraPinchZoomFit::PlacementFor(Area{{0, 0}, {3, 3}}, 0.5f, 0, 60, 5).distance, 0);
  EXPECT_EQ(RBCameraPinchZoomFit::PlacementFor(Area{{0, 0}, {3, 3}}, 0.5f, NAN, 60, 5).distance, 0);
  // A closest view wider than the board: no zooming in at all.
  auto p = RBCameraPinchZoomFit::PlacementFor(Area{{2, 1}, {3, 3}}, 0.5f, 1, 60, 50);
  EXPECT_FLOAT_EQ(p.minFieldOfView, p.fieldOfView);
  EXPECT_EQ(p.position.x, 2);
  EXPECT_EQ(p.position.y, 1);
  // No area: the camera is left as it is.
  BoardRig rig(1080, 1920, 10);
  rig.fit->area = nullptr;
  rig.cam->transform()->setPosition({1, 2, -30});
  rig.Frame();
  EXPECT_EQ(rig.cam->transform()->position(), (Vector3{1, 2, -30}));
}
