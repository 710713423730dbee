// The shooter's controller: its state machine and event, the speed steps, the pools, the spawn
// line, the placement test and one pair of running routines.
#include <gtest/gtest.h>

#include "tests/shoot/ShootFixture.h"

namespace shoot_test {
namespace {

using Controller = ShootFixture;

TEST_F(Controller, StateEventOnlyOnChangeAndSecondGameOverPlaysAgain) {
  std::vector<GameState> seen;
  const int id = GameController::GameStateChanged.Add([&](GameState s) { seen.push_back(s); });
  GameController* c = MakeController();
  EXPECT_EQ(seen, std::vector<GameState>{GameState::Prepare});
  c->PlayingGame();
  const uint64_t before = AudioSeq();
  c->GameOver();
  c->GameOver();  // two balls escaping in one frame
  GameController::GameStateChanged.Remove(id);
  EXPECT_EQ(seen, (std::vector<GameState>{GameState::Prepare, GameState::Playing, GameState::GameOver}));
  EXPECT_EQ(PlaysOf("gameOver", before), 2);
  EXPECT_TRUE(GameController::isRestart);
}

TEST_F(Controller, SpawnLineFromTheViewCornersAndTheBallRadius) {
  GameController* c = MakeController();
  const float halfWidth = 12 * camera->aspect();
  EXPECT_NEAR(c->leftPoint, -halfWidth + 1, 1e-4);
  EXPECT_NEAR(c->rightPoint, halfWidth - 1, 1e-4);
  EXPECT_NEAR(c->yPos, 12 + 1 + 0.5f, 1e-4);
  EXPECT_FALSE(c->missileControl->gameObject()->activeSelf());
}

TEST_F(Controller, SpeedStepsOncePerMultipleAndStopsAtTheCap) {
  GameController* c = MakeController();
  c->coinFequency = 0;  // nothing scripted is spent on spawning
  c->PlayingGame();
  GameUser& user = GameUser::User();
  user.score = 500;
  Frames(7);  // a lull at 500: one step, not seven
  EXPECT_FLOAT_EQ(c->currentBallFallingSpeed, 2.5f);
  for (int k = 2; k <= 14; ++k) {
    user.score = 500 * k;
    Frames(1);
  }
  EXPECT_FLOAT_EQ(c->currentBallFallingSpeed, 15.5f);  // the fourteenth step passes the cap
  Frames(1);
  EXPECT_FLOAT_EQ(c->currentBallFallingSpeed, 15);
  EXPECT_FALSE(c->speeding());
}

TEST_F(Controller, ASecondStartKeepsTheRunningPair) {
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  c->PlayingGame();  // a restarted scene and the main screen both start play
  GameUser::User().score = 500;
  Frames(3);
  EXPECT_FLOAT_EQ(c->currentBallFallingSpeed, 2.5f);
  EXPECT_TRUE(c->spawning());
  c->GameOver();
  Frames(2);
  EXPECT_FALSE(c->spawning());
  EXPECT_FALSE(c->speeding());
}

TEST_F(Controller, PoolsReturnTheFirstInactiveMemberAndGrowByOne) {
  GameController* c = MakeController();
  const size_t start = c->listBulletControl.size();
  std::vector<BulletController*> taken;
  for (int i = 0; i < 3; ++i) {
    BulletController* b = c->GetBulletControl();
    b->gameObject()->SetActive(true);
    taken.push_back(b);
  }
  EXPECT_EQ(c->listBulletControl.size(), start + 3);
  taken[1]->gameObject()->SetActive(false);
  EXPECT_EQ(c->GetBulletControl(), taken[1]);
  EXPECT_EQ(c->listBulletControl.size(), start + 3);
  taken[1]->gameObject()->SetActive(true);
  BulletController* fresh = c->GetBulletControl();
  EXPECT_EQ(c->listBulletControl.size(), start + 4);
  EXPECT_FALSE(fresh->gameObject()->activeSelf());
}

TEST_F(Controller, PlacementWaitsForAFreeSpotOnThePlaneLayer) {
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->ballNumberConfig = {{0, 2, 3, 4}};
  // A blocker on "Plane" over the whole left half of the spawn line.
  auto* blocker = GameObject::Create("blocker");
  blocker->setLayer(engine::LayerMask::NameToLayer("Plane"));
  blocker->transform()->setPosition({-4, c->yPos, 0});
  Circle(blocker, 3);
  // First try at x = left end (blocked), then the right end (free).
  draws.Push(0);     // x
  draws.Push(0.5f);  // coin draw: a ball
  draws.Push(0.5f);  // scale
  draws.Push(0);     // tint
  draws.Push(0.5f);  // number
  draws.Push(1);     // retry x
  draws.Push(0.5f);
  draws.Push(1);
  draws.Push(0.5f);
  c->PlayingGame();
  BallController* ball = nullptr;
  for (auto& b : c->listBallControl) {
    if (b->gameObject()->activeSelf()) ball = b.get();
  }
  ASSERT_NE(ball, nullptr);
  EXPECT_FALSE(ball->GetComponent<engine::CircleCollider2D>()->enabled());  // waiting at the line
  EXPECT_NEAR(ball->transform()->position().x, c->leftPoint, 1e-4);
  Frames(1);
  EXPECT_NEAR(ball->transform()->position().x, c->rightPoint, 1e-3);
  EXPECT_TRUE(ball->GetComponent<engine::CircleCollider2D>()->enabled());
  EXPECT_EQ(ball->number, 3);
  EXPECT_EQ(ball->spRender->color, engine::Color(0, 1, 0));
}

TEST_F(Controller, ReviveClearsItemsAndProjectilesAndContinueKeepsTheSpeed) {
  GameController* c = MakeController();
  c->coinFequency = 0;
  c->PlayingGame();
  c->currentBallFallingSpeed = 6;
  draws.Push(0.05f);  // hidden guns
  c->CreateBoostUp({0, 0});
  c->CreateMissile({0, -8});
  ASSERT_TRUE(c->missileControl->gameObject()->activeSelf());
  GameUser::User().score = 42;
  c->Revive();
  Frames(2);
  for (auto& item : c->listHiddenGunsItem) EXPECT_FALSE(item->gameObject()->activeSelf());
  for (auto& ball : c->listBallControl) EXPECT_FALSE(ball->gameObject()->activeSelf());
  EXPECT_FALSE(c->missileControl->gameObject()->activeSelf());
  c->SetContinueGame();
  EXPECT_TRUE(c->IsRevive);
  EXPECT_EQ(c->gameState(), GameState::Playing);
  EXPECT_FLOAT_EQ(c->currentBallFallingSpeed, 6);
  EXPECT_EQ(GameUser::User().score, 0);
}

}  // namespace
}  // namespace shoot_test
