// The shooter's pure rules: the firing formulas, the number table, the drop draws, the speed steps.
#include <gtest/gtest.h>

#include "shoot/ShootRules.h"

namespace {

using namespace Zenmoor::Game::Shoot;
using namespace Zenmoor::Game::Shoot::Rules;

TEST(ShootRules, FiringFormulasAtLevelsZeroOneAndFifty) {
  struct Case {
    int level;
    float wait, speed;
  } cases[] = {{0, 0.12f, 40}, {1, 0.1182f, 40.8f}, {25, 0.075f, 60}, {50, 0.03f, 80}};
  for (const Case& c : cases) {
    EXPECT_NEAR(ShootingWaitTime(c.level), c.wait, 1e-5) << "level " << c.level;
    EXPECT_NEAR(BulletSpeed(c.level), c.speed, 1e-4) << "level " << c.level;
  }
}

TEST(ShootRules, NumberTableBoundsAndLastMatchingRowWins) {
  const std::vector<BallNumberConfig> table = {{0.3f, 0.6f, 3, 5}, {0.5f, 1.0f, 10, 11}};
  ScriptedRandom draws;
  // 0.3 is the first row's lower bound (included); the draw at the top of [3, 5) gives 4, never 5.
  draws.Push(0.9999f);
  EXPECT_EQ(PickBallNumber(table, 0.3f, 1, draws), 4);
  draws.Push(0.0f);
  EXPECT_EQ(PickBallNumber(table, 0.3f, 1, draws), 3);
  // 0.55 matches both rows: the last wins (each matching row draws).
  draws.Push(0.0f);
  draws.Push(0.5f);
  EXPECT_EQ(PickBallNumber(table, 0.55f, 1, draws), 10);
  // 1.0 is the second row's upper bound (excluded): no row matches and the old number stays.
  EXPECT_EQ(PickBallNumber(table, 1.0f, 7, draws), 7);
  EXPECT_EQ(draws.pending(), 0u);
}

TEST(ShootRules, DropDraws) {
  struct Case {
    std::vector<float> draws;
    float boost;
    Drop drop;
  } cases[] = {
      {{0.1f}, 0, Drop::HiddenGuns},         // a <= 0.1
      {{0.11f, 0.05f}, 0, Drop::None},        // b > boostUpFrequency 0
      {{0.5f, 0.2f, 0.49f}, 0.3f, Drop::Missile},
      {{0.5f, 0.3f, 0.5f}, 0.3f, Drop::Bomb},  // b == frequency still drops; c of exactly 0.5 is a bomb
      {{0.5f, 0.0f, 0.79f}, 0.3f, Drop::Bomb},
      {{0.5f, 0.0f, 0.8f}, 0.3f, Drop::Laser},  // exactly 0.8 is a laser
      {{0.5f, 0.0f, 1.0f}, 0.3f, Drop::Laser},
  };
  for (const Case& c : cases) {
    ScriptedRandom draws;
    for (float v : c.draws) draws.Push(v);
    EXPECT_EQ(RollDrop(draws, 0.1f, c.boost), c.drop) << c.draws.size() << " draws, last " << c.draws.back();
    EXPECT_EQ(draws.pending(), 0u);
  }
}

TEST(ShootRules, SpeedStepsOncePerMultipleReached) {
  SpeedSteps steps(500);
  EXPECT_EQ(steps.Take(0), 0);  // 0 is divisible by 500 but is no step
  EXPECT_EQ(steps.Take(499), 0);
  EXPECT_EQ(steps.Take(500), 1);
  for (int frame = 0; frame < 7; ++frame) EXPECT_EQ(steps.Take(500), 0);  // resting on 500
  EXPECT_EQ(steps.Take(999), 0);
  EXPECT_EQ(steps.Take(1501), 2);  // two multiples passed in one frame
  EXPECT_EQ(steps.Take(0), 0);     // a new game
  EXPECT_EQ(steps.Take(500), 1);
}

}  // namespace
