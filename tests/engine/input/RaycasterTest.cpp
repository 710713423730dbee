/*
 * Checks that a pointer press on the screen reaches the right object in the scene, through the
 * camera, the 2D colliders and the handlers on objects or their parents. The fixture sets up a
 * small screen and a camera with a raycaster, and the tests place clickable boxes, inject presses
 * and step the engine. A recording handler keeps the order of events, which shows both who was hit
 * and whether a press became a click. The last test sends driver commands instead and expects them
 * to take the same route, with clear refusals when an object can't be clicked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/driver/Driver.h"
#include "engine/input/DriverCommands.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2DRaycaster.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempPath.h"

namespace engine {
namespace {

// Records events by name, in order of arrival, and copies the last event's data so that it can be
// checked after the step that delivered it.
class Clickable : public Behaviour {
 public:
  std::vector<std::string> got;
  PointerEventData last;
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(PointerEventData& d) override { got.push_back("down"); last = d; }
  void OnPointerUp(PointerEventData& d) override { got.push_back("up"); last = d; }
  void OnPointerClick(PointerEventData& d) override { got.push_back("click"); last = d; }
};

class RaycasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 200 pixels cover 20 units of height, so a unit is 10 pixels and the world origin lands at
    // pixel (50, 100).
    Renderer::Get().SetScreenSize(100, 200);
    camObj = GameObject::Create("Main Camera");
    camObj->setTag("MainCamera");
    cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 10;  // 10 x 20 units
    camObj->transform()->setPosition({0, 0, -10});
    camObj->AddComponent<Physics2DRaycaster>();
  }
  // The position is a world position even when a parent is given. The collider keeps its default
  // size, one unit wide.
  Clickable* Cell(const char* name, Vector3 pos, Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform()->setPosition(pos);
    o->AddComponent<BoxCollider2D>();
    return o->AddComponent<Clickable>();
  }
  // Press and release go into separate frames, so one tap steps the engine twice.
  void Tap(Vector2 p) {
    auto& in = InputSystem::Get();
    in.InjectMouseDown(p);
    engine.Step(1 / 60.f);
    in.InjectMouseUp(p);
    engine.Step(1 / 60.f);
  }
  Vector2 ScreenOf(GameObject* o) {
    Vector3 s = cam->WorldToScreenPoint(o->transform()->position());
    return {s.x, s.y};
  }
  using Log = std::vector<std::string>;
  Engine engine;
  GameObject* camObj = nullptr;
  Camera* cam = nullptr;
};

TEST_F(RaycasterTest, ClickReachesTheNearestObjectNotTheOneBehind) {
  Clickable* back = Cell("back", {0, 0, 0});
  Clickable* front = Cell("front", {0.2f, 0, -1});
  // Pixel (50, 100) is world x 0, inside both boxes: back spans -0.5 to 0.5 and front -0.3 to 0.7.
  // Front wins because its z of -1 is nearer to the camera at -10.
  Tap({50, 100});
  EXPECT_EQ(front->got, (Log{"down", "up", "click"}));
  EXPECT_TRUE(back->got.empty());
  EXPECT_EQ(front->last.pointerPress, front->gameObject());
  EXPECT_EQ(front->last.pressPosition, Vector2(50, 100));

  // Off the front one's edge (x < -0.3) only the back one is under the pointer.
  Tap({50 + (-0.4f) * 10, 100});  // 10 pixels a unit
  EXPECT_EQ(back->got, (Log{"down", "up", "click"}));

  // Released somewhere else: down and up, no click.
  front->got.clear();
  auto& in = InputSystem::Get();
  in.InjectMouseDown({50, 100});
  engine.Step(1 / 60.f);
  // This is world (4.5, 9), where there is no collider. The up still goes to the object that was
  // pressed, carrying the release position, but the click is withheld.
  in.InjectMouseUp({95, 190});
  engine.Step(1 / 60.f);
  EXPECT_EQ(front->got, (Log{"down", "up"}));
  EXPECT_EQ(front->last.position, Vector2(95, 190));

  // A collider without a handler in front blocks what is behind it.
  GameObject* glass = GameObject::Create("glass");
  // Between the camera at z -10 and the front box at z -1, so the ray meets it first.
  glass->transform()->setPosition({0, 0, -5});
  glass->AddComponent<CircleCollider2D>();
  front->got.clear();
  Tap({50, 100});
  EXPECT_TRUE(front->got.empty());
}

TEST_F(RaycasterTest, HandlersOnParentsDisabledHandlersAndTheUiClaim) {
  Clickable* parent = Cell("board", {5, 5, 0});
  // With the board's own collider off, a hit can only come from the piece, which has no handler;
  // the event has to climb to the parent.
  parent->gameObject()->GetComponent<BoxCollider2D>()->setEnabled(false);
  GameObject* child = GameObject::Create("piece", parent->transform());
  child->transform()->setLocalPosition({0, 0, 0});
  child->AddComponent<CircleCollider2D>();
  Tap(ScreenOf(child));
  EXPECT_EQ(parent->got, (Log{"down", "up", "click"}));  // the child has a collider, its parent the handler

  parent->setEnabled(false);
  parent->got.clear();
  Tap(ScreenOf(child));
  EXPECT_TRUE(parent->got.empty());
  parent->setEnabled(true);

  bool uiHasIt = true;
  std::vector<PointerFrame> seen;
  // Asked once per frame, so a tap gives two calls, the first with down set and the second with
  // up. Returning true keeps the press from the scene.
  InputSystem::Get().SetPointerClaimer([&](const PointerFrame& f) {
    seen.push_back(f);
    return uiHasIt;
  });
  Tap(ScreenOf(child));
  EXPECT_TRUE(parent->got.empty());
  EXPECT_TRUE(InputSystem::Get().pressClaimed());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].down);
  EXPECT_TRUE(seen[1].up);
  uiHasIt = false;
  Tap(ScreenOf(child));
  EXPECT_EQ(parent->got, (Log{"down", "up", "click"}));
  // The claimer refers to locals of this test, and the fixture's engine outlives them, so it is
  // removed before they go.
  InputSystem::Get().SetPointerClaimer(nullptr);
}

TEST_F(RaycasterTest, PerspectiveCameraClicksTheCellUnderThePointer) {
  cam->orthographic = false;
  cam->fieldOfView = 60;
  camObj->transform()->setPosition({0, 0, -18});
  std::vector<Clickable*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(Cell(("cell" + std::to_string(i)).c_str(), {-2.0f + 2 * i, 3, 0}));
  // Off the centre of the view, a perspective ray is not parallel to the camera's axis, so a ray
  // built as if orthographic would go wrong here. The boxes are one unit wide and two apart, which
  // leaves gaps between them.
  Tap(ScreenOf(cells[2]->gameObject()));
  EXPECT_EQ(cells[2]->got, (Log{"down", "up", "click"}));
  EXPECT_TRUE(cells[0]->got.empty() && cells[1]->got.empty());
}

TEST_F(RaycasterTest, DriverCommandsGoThroughThePersonsPath) {
  RegisterInputDriverCommands();
  Clickable* back = Cell("back", {0, 0, 0});
  Clickable* front = Cell("front", {0, 0, -1});
  Cell("away", {-4, 8, 0});

  // Replies are searched as raw text here, so these checks also depend on the writer putting no
  // space after the colon.
  auto reply = Driver::Execute(R"({"cmd":"click.scene","path":"away"})");
  EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
  reply = Driver::Execute(R"({"cmd":"click.scene","path":"back"})");
  // The tap is really made at the object's place on the screen, so front receives it, and the
  // reply names front as the reason that back did not.
  EXPECT_NE(reply.find("covered by front"), std::string::npos) << reply;
  EXPECT_TRUE(back->got.empty());
  EXPECT_EQ(front->got, (Log{"down", "up", "click"}));

  back->gameObject()->SetActive(false);
  reply = Driver::Execute(R"({"cmd":"click.scene","path":"back"})");
  EXPECT_NE(reply.find("not active"), std::string::npos) << reply;
  reply = Driver::Execute(R"({"cmd":"click.scene","path":"nobody"})");
  EXPECT_NE(reply.find("no object"), std::string::npos) << reply;
  // The view reaches 5 units to either side of the centre, so x 100 is far outside it.
  GameObject::Find("away")->transform()->setPosition({100, 0, 0});
  reply = Driver::Execute(R"({"cmd":"click.scene","path":"away"})");
  EXPECT_NE(reply.find("off screen"), std::string::npos) << reply;

  front->got.clear();
  reply = Driver::Execute(R"({"cmd":"tap","x":50,"y":100})");
  EXPECT_NE(reply.find("\"sceneClick\":\"front\""), std::string::npos) << reply;
  reply = Driver::Execute(R"({"cmd":"tap","x":"left"})");
  EXPECT_NE(reply.find("\"ok\":false"), std::string::npos) << reply;

  reply = Driver::Execute(R"({"cmd":"drag","from":[10,10],"to":[90,190],"frames":4})");
  EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
  EXPECT_EQ(InputSystem::Get().pointerPosition(), Vector2(90, 190));

  reply = Driver::Execute(R"({"cmd":"key","name":"back"})");
  // The reply gives the key's own name, not the alias that was sent.
  EXPECT_NE(reply.find("\"key\":\"Escape\""), std::string::npos) << reply;
  reply = Driver::Execute(R"({"cmd":"key","name":"nope"})");
  EXPECT_NE(reply.find("unknown key"), std::string::npos) << reply;

  auto file = testsupport::TempPath("zm_driver_shot.png");
  reply = Driver::Execute(R"({"cmd":"screenshot","file":")" + file.string() + "\"}");
  EXPECT_NE(reply.find("\"width\":100"), std::string::npos) << reply;
  // The overload of file_size without an error code throws if the file is missing, so a screenshot
  // that was never written fails here too.
  EXPECT_GT(std::filesystem::file_size(file), 100u);
  std::filesystem::remove(file);

  reply = Driver::Execute(R"({"cmd":"find","path":"front"})");
  EXPECT_NE(reply.find("\"screen\":[50.0,100.0]"), std::string::npos) << reply;
}

}  // namespace
}  // namespace engine
