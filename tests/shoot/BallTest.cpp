// Virus balls: hits, shrinking and scores, the burst and its drop, "Destroy", visibility and the
// line past the player that ends the game.
#include <gtest/gtest.h>

#include "tests/shoot/ShootFixture.h"

namespace shoot_test {
namespace {

using Ball = ShootFixture;

// A bullet flying straight up from `at`.
BulletController* Shoot(GameController& c, Vector2 at) {
  c.FireBullet(at, {0, 1});
  return c.listBulletControl.back().get();
}

TEST_F(Ball, NumberFiveAtScaleSevenTenthsShrinksScoresAndBursts) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);  // no spawning: the draws below are the test's
  BallController* b = SpawnBall(*c, {0, 0}, 0.7f, 5);
  b->fallingSpeed = 0;
  Frames(2);
  ASSERT_TRUE(b->IsVisible());
  GameUser::User().score = 0;
  const float scales[] = {0.6f, 0.5f, 0.4f, 0.3f};
  for (int hit = 0; hit < 4; ++hit) {
    Shoot(*c, {0, -3});
    Frames(10);
    EXPECT_EQ(b->shownCount(), 4 - hit);
    EXPECT_NEAR(b->transform()->localScale().x, scales[hit], 1e-4);
  }
  EXPECT_EQ(GameUser::User().score, 4);
  draws.Push(0.9f);  // no hidden guns
  draws.Push(0.9f);  // no boost (frequency 0)
  Shoot(*c, {0, -3});
  Frames(10);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_FALSE(b->IsVisible());
  EXPECT_EQ(GameUser::User().score, 4);
  EXPECT_GE(PlaysOf("ballExplore"), 1);
  EXPECT_EQ(PlaysOf("bulletExplore"), 5) << "every hit, the bursting one too";
}

TEST_F(Ball, NumberOneBurstsAtTheFirstHitAndMayDrop) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  BallController* b = SpawnBall(*c, {0, 0}, 0.5f, 1);
  b->fallingSpeed = 0;
  Frames(2);
  GameUser::User().score = 0;
  draws.Push(0.05f);  // hidden guns
  Shoot(*c, {0, -3});
  Frames(10);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(GameUser::User().score, 0);
  ASSERT_FALSE(c->listHiddenGunsItem.empty());
  EXPECT_TRUE(c->listHiddenGunsItem[0]->gameObject()->activeSelf());
}

TEST_F(Ball, BulletsPassThroughABallAboveTheScreen) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  BallController* b = SpawnBall(*c, {0, 12.5f}, 1, 3);  // lower edge at 11.5: inside the view
  b->fallingSpeed = 0;
  BallController* hidden = SpawnBall(*c, {3, 14}, 1, 3);  // lower edge at 13: above it
  hidden->fallingSpeed = 0;
  Frames(2);
  EXPECT_TRUE(b->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  BulletController* bullet = Shoot(*c, {3, 10});
  Frames(10);
  EXPECT_EQ(hidden->shownCount(), 3);
  EXPECT_TRUE(hidden->gameObject()->activeSelf());
  // It flew on and was recycled a tenth of the screen above the top.
  EXPECT_FALSE(bullet->gameObject()->activeSelf());
  EXPECT_GT(bullet->transform()->position().y, 12 + 2.4f);
}

TEST_F(Ball, DestroyBurstsWhateverTheCount) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  BallController* b = SpawnBall(*c, {0, 0}, 1, 25);
  b->fallingSpeed = 0;
  Frames(2);
  draws.Push(0.5f);
  draws.Push(0.0f);
  draws.Push(0.8f);  // a laser item
  c->boostUpFrequency = 0.5f;
  ItemsManager::AddMissile(1);
  c->CreateMissile({0, -8});
  Frames(30);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  ASSERT_FALSE(c->listLaserItem.empty());
  EXPECT_TRUE(c->listLaserItem[0]->gameObject()->activeSelf());
  EXPECT_TRUE(c->missileControl->gameObject()->activeSelf()) << "not used up by the balls it meets";
}

TEST_F(Ball, EscapeLineIsOnePictureHeightBelowTheLimit) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  // Picture 2 units tall at scale 1: the game ends once the centre is below limitBottom - 2.
  BallController* b = SpawnBall(*c, {0, p->limitBottom - 1.9f}, 1, 9);
  b->fallingSpeed = 0;
  Frames(3);
  EXPECT_EQ(c->gameState(), GameState::Playing);
  b->fallingSpeed = 6;  // 0.1 a frame
  Frames(3);
  EXPECT_EQ(c->gameState(), GameState::GameOver);
  EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(Ball, AllBallsBurstAfterAGameOverWithoutDrops) {
  GameController* c = MakeController();
  c->hiddenGunsFrequency = 1;
  c->SetGameState(GameState::Playing);
  BallController* a = SpawnBall(*c, {-3, 0}, 1, 4);
  BallController* b = SpawnBall(*c, {3, 0}, 1, 4);
  c->GameOver();
  Frames(2);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  for (auto& item : c->listHiddenGunsItem) EXPECT_FALSE(item->gameObject()->activeSelf());
}

TEST_F(Ball, AReusedBallStartsCleanWithOneBreathing) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  BallController* b = SpawnBall(*c, {0, 0}, 1, 4);
  Frames(20);
  b->DisableObject();
  BallController* again = SpawnBall(*c, {0, 0}, 0.6f, 2);
  ASSERT_EQ(again, b);
  EXPECT_EQ(b->spRender->gameObject()->GetComponents<Breathing>().size(), 1u);
  EXPECT_FLOAT_EQ(b->spRender->GetComponent<Breathing>()->elapsed(), 0);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_EQ(b->shownCount(), 2);
}

}  // namespace
}  // namespace shoot_test
