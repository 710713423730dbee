/*
 * Works out firing speed, ball numbers, drops and falling-speed steps from their arguments,
 * without touching the scene. Draws come from the source passed in, so their number and order are
 * part of a replay. SpeedSteps alone keeps state between calls.
 */
#include "shoot/ShootRules.h"

namespace Zenmoor::Game::Shoot {

const char* ToString(GameState s) {
  switch (s) {
    case GameState::Prepare: return "Prepare";
    case GameState::Playing: return "Playing";
    case GameState::Revive: return "Revive";
    case GameState::GameOver: return "GameOver";
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  return "?";
}
const char* ToString(PlayerState s) {
  switch (s) {
    case PlayerState::Prepare: return "Prepare";
    case PlayerState::Living: return "Living";
    case PlayerState::Die: return "Die";
  }
  return "?";
}
const char* ToString(ItemType t) {
  switch (t) {
    case ItemType::COIN: return "COIN";
    case ItemType::HIDDEN_GUNS: return "HIDDEN_GUNS";
    case ItemType::MISSILE: return "MISSILE";
    case ItemType::BOMB: return "BOMB";
    case ItemType::LASER: return "LASER";
  }
  return "?";
}
const char* ToString(BoostUpType t) {
  switch (t) {
    case BoostUpType::MISSILE: return "MISSILE";
    case BoostUpType::BOMB: return "BOMB";
    case BoostUpType::LASER: return "LASER";
  }
  return "?";
}

namespace Rules {

float ShootingWaitTime(int level) {
  float t = kOriginalShootingWaitTime;
  // kMaxLevel is a float, so nothing is truncated: 0.09 / 50 is 0.0018 a level, and level 10 waits
  // about 0.102 s.
  const float step = (kOriginalShootingWaitTime - kMinShootingWaitTime) / kMaxLevel;
  for (int i = 0; i < level; ++i) t -= step;  // once per level, as the shop sells them
  return t;
}

float BulletSpeed(int level) {
  float v = kOriginalBulletSpeed;
  // 40 / 50 is 0.8 a level, so level 10 flies at about 48.
  const float step = (kMaxBulletSpeed - kOriginalBulletSpeed) / kMaxLevel;
  for (int i = 0; i < level; ++i) v += step;
  return v;
}

int PickBallNumber(const std::vector<BallNumberConfig>& table, float s, int current, RandomSource& random) {
  int number = current;
  for (const BallNumberConfig& row : table) {
    // Every matching row draws, even if a later one replaces its number, so overlapping rows shift
    // the draws that follow.
    if (row.MinScale <= s && s < row.MaxScale) number = random.Range(row.MinNumber, row.MaxNumber);
  }
  return number;
}

Drop RollDrop(RandomSource& random, float hiddenGunsFrequency, float boostUpFrequency) {
  // One to three values are consumed. With frequencies 0.05 and 0.2, draws of 0.9, 0.1 and 0.6
  // give a bomb.
  if (random.Value() <= hiddenGunsFrequency) return Drop::HiddenGuns;
  if (random.Value() > boostUpFrequency) return Drop::None;
  const float c = random.Value();
  if (c >= 0 && c < 0.5f) return Drop::Missile;
  if (c >= 0.5f && c < 0.8f) return Drop::Bomb;
  return Drop::Laser;
}

const char* ToString(Drop d) {
  switch (d) {
    case Drop::None: return "None";
    case Drop::HiddenGuns: return "HiddenGuns";
    case Drop::Missile: return "Missile";
    case Drop::Bomb: return "Bomb";
    case Drop::Laser: return "Laser";
  }
  return "?";
}

int SpeedSteps::Take(int32_t score) {
  if (period_ <= 0 || score <= 0) {
    reached_ = 0;
    return 0;
  }
  const int32_t multiples = score / period_;
  // With period 100, score 250 owes 2 and 260 owes 0; a fall to 120 lowers reached_ to 1 and owes
  // 0, then 200 owes 1.
  if (multiples < reached_) reached_ = multiples;
  const int owed = multiples - reached_;
  reached_ = multiples;
  return owed;
}

}  // namespace Rules
}  // namespace Zenmoor::Game::Shoot
