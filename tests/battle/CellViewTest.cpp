#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2DRaycaster.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

namespace {
// The bursts of a colour that sit on a view (the fixture names a burst by its template path).
int Bursts(CellView& v, const char* path) {
  int n = 0;
  for (engine::Transform* child : v.gameObject()->transform()->children()) n += child->gameObject()->name() == path;
  return n;
}
constexpr const char* kRed = "Prefab/_Battle/red";
constexpr const char* kGreen = "Prefab/_Battle/green";
}  // namespace

TEST_F(BattleFixture, CellViewLookFollowsTheValueShown) {
  Start(GAME_MODEL::CHALLENGE, 1);
  struct Case {
    int value;
    CELL_TYPE type;
    bool body, ai;
  };
  for (Case c : {Case{0, CELL_TYPE::BODY, true, false}, Case{1, CELL_TYPE::AI, false, true},
                 Case{EMPTY_CELL, CELL_TYPE::CELL, false, false}, Case{-7, CELL_TYPE::CELL, false, false}}) {
    SCOPED_TRACE(c.value);
    CellView& v = view(14);
    v.SetStateData(c.value);
    EXPECT_EQ(v.state, c.value);
    EXPECT_EQ(v.pre_state, c.value);
    EXPECT_EQ(v.cell_type, c.type);
    EXPECT_EQ(v.body->activeSelf(), c.body);
    EXPECT_EQ(v.ai->activeSelf(), c.ai);
  }
}

TEST_F(BattleFixture, CellViewLooksPulseBetweenTheirTwoShapes) {
  Start(GAME_MODEL::CHALLENGE, 1);
  CellView& v = view(14);
  v.SetStateData(0);
  engine::Transform* look = v.body->transform();
  float lo = 1, hi = 0;
  for (int i = 0; i < 40; ++i) {  // two seconds: both ends of the swing, twice
    engine_.Step(0.05f);
    engine::Vector3 s = look->localScale();
    EXPECT_GE(s.x, 0.85f - 1e-4f);
    EXPECT_LE(s.x, 0.9f + 1e-4f);
    EXPECT_NEAR(s.x + s.y, 1.75f, 1e-3f);  // squashes one way while it stretches the other
    lo = std::min(lo, s.x);
    hi = std::max(hi, s.x);
  }
  EXPECT_NEAR(lo, 0.85f, 0.005f);
  EXPECT_NEAR(hi, 0.9f, 0.005f);
}

TEST_F(BattleFixture, CellViewBurstsByTheSideTheCellLeaves) {
  Start(GAME_MODEL::CHALLENGE, 1);
  CellView& v = view(14);
  v.SetState(0);  // empty before: no burst
  EXPECT_EQ(Bursts(v, kRed) + Bursts(v, kGreen), 0);
  v.SetState(1);  // the computer takes a player's cell
  EXPECT_EQ(Bursts(v, kRed), 1);
  EXPECT_EQ(Bursts(v, kGreen), 0);
  EXPECT_EQ(v.cell_type, CELL_TYPE::AI);
  v.SetState(0);  // the player takes it back
  EXPECT_EQ(Bursts(v, kGreen), 1);
  v.SetState(0);  // the value shown already: nothing
  EXPECT_EQ(Bursts(v, kGreen), 1);
  EXPECT_EQ(v.pre_state, 0);

  v.SetState();  // cleared (a jump's source): no burst, and the next look bursts nothing either
  EXPECT_EQ(v.state, -1);
  EXPECT_EQ(v.pre_state, -1);
  EXPECT_FALSE(v.body->activeSelf());
  EXPECT_FALSE(v.line->enabled());
  v.SetState(1);
  EXPECT_EQ(Bursts(v, kRed), 1);
  EXPECT_EQ(Bursts(v, kGreen), 1);
}

TEST_F(BattleFixture, CellViewsKeepTheirLookOnceTheBattleIsOver) {
  Start(GAME_MODEL::CHALLENGE, 1);
  CellView& v = view(30);
  GameController::state = GameState::GameOver;
  v.SetState(1);
  v.SetState(EMPTY_CELL);
  EXPECT_EQ(v.cell_type, CELL_TYPE::BODY);
  EXPECT_TRUE(v.body->activeSelf());
  EXPECT_EQ(Bursts(v, kRed), 0);
  v.SetStateData(1);  // the undo's direct call still shows
  EXPECT_EQ(v.cell_type, CELL_TYPE::AI);
}

TEST_F(BattleFixture, OutlinesTellTheSelectionFromTheComputersReach) {
  auto texture = engine::Texture::Create(engine::PixelCanvas(4, 4, engine::Color::white()));
  room_->line = engine::Sprite::Create(texture);
  room_->line_virus = engine::Sprite::Create(texture);
  Start(GAME_MODEL::CHALLENGE, 1);

  Click(30);  // the player's corner: its reach in white
  ASSERT_FALSE(model().available_attack_cells.empty());
  for (int c : model().available_attack_cells) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(view(c).line->enabled());
    EXPECT_EQ(view(c).line->sprite, room_->line);
    EXPECT_EQ(view(c).line->color, engine::Color::white());
  }
  EXPECT_FALSE(view(14).line->enabled());  // out of reach

  Click(0);  // a computer's corner: its reach in half-transparent red, the player's drops
  for (int c : model().available_attack_cells) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(view(c).line->enabled());
    EXPECT_EQ(view(c).line->sprite, room_->line_virus);
    EXPECT_EQ(view(c).line->color, engine::Color(1, 0, 0, 0.5f));
  }
  EXPECT_FALSE(view(24).line->enabled());  // 30's reach, no longer shown

  view(24).ReSetState(EMPTY_CELL);
  EXPECT_FALSE(view(24).line->enabled());
}

TEST_F(BattleFixture, APointerClickOnACellReachesTheRoom) {
  // The cell template with the collider the pointer raycast needs, seen by the battle camera.
  engine_.resources().Register("Prefab/_Battle/cell", [] {
    auto* root = engine::GameObject::Create("cell");
    auto* view = root->AddComponent<CellView>();
    root->AddComponent<engine::BoxCollider2D>()->size = {1, 1};
    view->body = engine::GameObject::Create("body", root->transform());
    view->ai = engine::GameObject::Create("ai", root->transform());
    view->body->SetActive(false);
    view->ai->SetActive(false);
    return root;
  });
  auto* camObj = engine::GameObject::Create("Main Camera");
  camObj->setTag("MainCamera");
  auto* camera = camObj->AddComponent<engine::Camera>();
  camera->orthographic = false;
  camObj->AddComponent<engine::Physics2DRaycaster>();
  camObj->transform()->setPosition({0, 0, -18});
  Start(GAME_MODEL::CHALLENGE, 1);
  engine_.Step(1 / 60.f);

  auto clickAt = [&](int cell) {
    engine::Vector3 s = camera->WorldToScreenPoint(view(cell).gameObject()->transform()->position());
    auto& input = engine::InputSystem::Get();
    input.InjectMouseDown({s.x, s.y});
    engine_.Step(1 / 60.f);
    input.InjectMouseUp({s.x, s.y});
    engine_.Step(1 / 60.f);
  };
  const uint64_t since = engine::LogRing::LastSeq();
  clickAt(30);
  EXPECT_EQ(model().step, 1);
  EXPECT_EQ(model().selected_cell, 30);
  EXPECT_TRUE(engine::LogRing::Contains("OnPointerUp Up", since));
  EXPECT_EQ(BattleRoom::pos, view(30).gameObject()->transform()->position());

  clickAt(24);  // a copy upwards: committed
  EXPECT_EQ(model().step, 2);
  Run(0.5f);
  EXPECT_EQ(view(24).cell_type, CELL_TYPE::BODY);
}

}  // namespace battle_test
