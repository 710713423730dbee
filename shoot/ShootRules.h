// The shooter's rules as plain functions: the firing formulas, the number of a new ball, the drop
// after a burst and the steps of the falling speed.
#pragma once

#include <cstdint>
#include <vector>

#include "shoot/ShootRandom.h"
#include "shoot/ShootTypes.h"

namespace Zenmoor::Game::Shoot::Rules {

inline constexpr float kOriginalShootingWaitTime = 0.12f;
inline constexpr float kMinShootingWaitTime = 0.03f;
inline constexpr float kOriginalBulletSpeed = 40;
inline constexpr float kMaxBulletSpeed = 80;
inline constexpr float kMaxLevel = 50;

// Seconds between two rounds of fire at a gun level (0.12 at level 0, 0.03 at 50).
float ShootingWaitTime(int level);
// Bullet speed at a bullet level (40 at level 0, 80 at 50).
float BulletSpeed(int level);

// The number of a ball of scale `s`: for every row with MinScale <= s < MaxScale, in order, a
// uniform draw in [MinNumber, MaxNumber); the last matching row wins. No matching row: `current`.
int PickBallNumber(const std::vector<BallNumberConfig>& table, float s, int current, RandomSource& random);

enum class Drop { None, HiddenGuns, Missile, Bomb, Laser };
// What a burst ball leaves: hidden guns when the first draw is at most `hiddenGunsFrequency`;
// otherwise a boost item when the second is at most `boostUpFrequency`, chosen by a third draw
// (below 0.5 missile, below 0.8 bomb, else laser).
Drop RollDrop(RandomSource& random, float hiddenGunsFrequency, float boostUpFrequency);
const char* ToString(Drop d);

// The steps of the falling speed: one step for every multiple of the period the score reaches,
// however many frames the score rests there. A score that falls back (a new game) starts the count
// again from its own multiple.
class SpeedSteps {
 public:
  explicit SpeedSteps(int32_t period) : period_(period) {}
  // How many steps the score owes now (0 or more), counting them as taken.
  int Take(int32_t score);
  void Reset() { reached_ = 0; }

 private:
  int32_t period_;
  int32_t reached_ = 0;
};

}  // namespace Zenmoor::Game::Shoot::Rules
