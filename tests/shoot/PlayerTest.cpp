// The player: its state with the game's, the three gun patterns on one shared interval, the
// multi-gun spell, and the drag that follows the finger's motion.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "shoot/DataController.h"
#include "tests/shoot/ShootFixture.h"

namespace shoot_test {
namespace {

using Player = ShootFixture;

TEST_F(Player, FollowsTheGameStateAndFiresOneRoundPerInterval) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->coinFequency = 0;
  EXPECT_EQ(p->playerState(), PlayerState::Prepare);
  EXPECT_FALSE(p->GetComponent<engine::SpriteRenderer>()->enabled());
  engine::Prefs::SetInt(DataController::SS_Level_PPK, 0);  // 0.12 s between rounds
  struct Case {
    int guns;
    int perRound;
    bool center, sides;
  } cases[] = {{1, 1, true, false}, {2, 2, false, true}, {3, 3, true, true}};
  for (const Case& k : cases) {
    c->PlayingGame();
    EXPECT_EQ(p->playerState(), PlayerState::Living);
    p->gunCount = k.guns;
    // The first round fired at Living with one gun; let every bullet leave, then count rounds.
    Frames(60);
    const size_t poolBefore = c->listBulletControl.size();
    const uint64_t before = c->bulletsFired();
    Frames(36);  // 0.6 s: five intervals of 0.12 s
    EXPECT_EQ(c->bulletsFired() - before, 5u * k.perRound) << k.guns << " guns";
    EXPECT_EQ(p->centerGun->activeSelf(), k.center);
    EXPECT_EQ(p->leftGun->activeSelf(), k.sides);
    EXPECT_EQ(p->rightGun->activeSelf(), k.sides);
    EXPECT_LE(c->listBulletControl.size(), poolBefore + 3 * k.perRound) << "the pool stops growing";
    c->GameOver();
    EXPECT_EQ(p->playerState(), PlayerState::Die);
    EXPECT_FALSE(p->GetComponent<engine::PolygonCollider2D>()->enabled());
    c->SetGameState(GameState::Prepare);
  }
}

TEST_F(Player, SideGunsFireAlongTheirOwnUpAxis) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  p->gunCount = 2;
  Frames(60);
  bool left = false, right = false;
  for (auto& b : c->listBulletControl) {
    if (!b->gameObject()->activeSelf()) continue;
    const Vector2 d = b->movingDirection;
    EXPECT_NEAR(d.magnitude(), 1, 1e-4);
    left |= d.x < -0.4f;
    right |= d.x > 0.4f;
  }
  EXPECT_TRUE(left && right);
}

TEST_F(Player, SpellThresholdAndNoStacking) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  draws.Push(0.2f);  // exactly 0.2: three guns for 5 s
  p->StartRoutine(p->SetGuncount());
  EXPECT_EQ(p->gunCount, 3);
  Frames(301);
  EXPECT_EQ(p->gunCount, 1);
  draws.Push(0.2001f);  // just above: two guns for 10 s
  p->StartRoutine(p->SetGuncount());
  EXPECT_EQ(p->gunCount, 2);
  // A hidden-guns item caught during the spell gives nothing more.
  ItemController* item = c->GetHiddenGunsItem();
  item->transform()->setPosition(p->transform()->position());
  item->gameObject()->SetActive(true);
  item->MoveDown();
  Frames(2);
  EXPECT_FALSE(item->gameObject()->activeSelf());
  EXPECT_EQ(p->gunCount, 2);
  Frames(600);
  EXPECT_EQ(p->gunCount, 1);
}

TEST_F(Player, DragFollowsTheFingerAcrossZero) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  p->transform()->setPosition({0, -8, 0});
  auto screen = [&](float x, float y) {
    const Vector3 s = camera->WorldToScreenPoint({x, y, 0});
    return Vector2{s.x, s.y};
  };
  auto& input = engine::InputSystem::Get();
  input.InjectMouseDown(screen(-0.2f, -3));
  Frames(1);
  input.InjectMouseMove(screen(0.3f, -3));
  Frames(1);
  EXPECT_NEAR(p->transform()->position().x, 0.5f, 0.02f);  // the finger moved 0.5 to the right
  input.InjectMouseMove(screen(-0.7f, -4));
  Frames(1);
  EXPECT_NEAR(p->transform()->position().x, -0.5f, 0.02f);
  EXPECT_NEAR(p->transform()->position().y, -9, 0.02f);
  input.InjectMouseUp(screen(-0.7f, -4));
  Frames(1);
  // Past the left limit the player still moves right, not further left.
  p->transform()->setPosition({p->limitLeft - 0.1f, -8, 0});
  input.InjectMouseDown(screen(0, 0));
  Frames(1);
  input.InjectMouseMove(screen(-1, 0));
  Frames(1);
  EXPECT_NEAR(p->transform()->position().x, p->limitLeft - 0.1f, 1e-3);
  input.InjectMouseMove(screen(0, 0));
  Frames(1);
  EXPECT_NEAR(p->transform()->position().x, p->limitLeft + 0.9f, 0.02f);
  input.InjectMouseUp(screen(0, 0));
  Frames(1);
}

TEST_F(Player, APressOnAControlNeverMovesThePlayer) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  // A button over the middle of the screen.
  auto* canvas = engine::ui::Canvas::Create();
  auto* obj = GameObject::Create("Button", canvas->transform());
  auto* rt = obj->AddComponent<engine::ui::RectTransform>();
  rt->setSizeDelta({400, 400});
  obj->AddComponent<engine::ui::Image>();
  obj->AddComponent<engine::ui::Button>();
  Frames(1);
  auto& input = engine::InputSystem::Get();
  const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
  const Vector3 before = p->transform()->position();
  input.InjectMouseDown({centre.x, centre.y});
  Frames(1);
  EXPECT_FALSE(p->allowMove);
  for (float dx : {100.0f, 300.0f, 600.0f}) {  // the finger slides off the button over the field
    input.InjectMouseMove({centre.x + dx, centre.y - dx});
    Frames(1);
  }
  input.InjectMouseUp({centre.x + 600, centre.y - 600});
  Frames(1);
  EXPECT_EQ(p->transform()->position().x, before.x);
  EXPECT_EQ(p->transform()->position().y, before.y);
  // The same drag off the button moves it.
  input.InjectMouseDown({centre.x + 300, centre.y - 300});
  Frames(1);
  input.InjectMouseMove({centre.x + 400, centre.y - 300});
  Frames(1);
  input.InjectMouseUp({centre.x + 400, centre.y - 300});
  Frames(1);
  EXPECT_GT(p->transform()->position().x, before.x);
}

}  // namespace
}  // namespace shoot_test
