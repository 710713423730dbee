/*
 * Picks the random source the shooter draws from and turns its fractions into whole numbers, with
 * the engine's generator behind it by default.
 */
#include "shoot/ShootRandom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace Zenmoor::Game::Shoot {

namespace {
class EngineRandom : public RandomSource {
 public:
  float Value() override { return engine::Random::value(); }
};
EngineRandom g_engineRandom;
RandomSource* g_source = nullptr;
}  // namespace

int RandomSource::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  const double span = static_cast<double>(hiExclusive) - lo;
  const int pick = static_cast<int>(std::floor(static_cast<double>(Value()) * span));
  // Value may be exactly 1, which would land on hiExclusive. Range(1, 4) has span 3, so 1.0 picks
  // 3, is held at 2 and returns 3.
  return lo + std::clamp(pick, 0, static_cast<int>(span) - 1);
}

RandomSource& ShootRandom() { return g_source ? *g_source : g_engineRandom; }
void SetShootRandom(RandomSource* source) { g_source = source; }

float ScriptedRandom::Value() {
  if (values_.empty()) return engine::Random::value();
  const float v = values_.front();
  values_.pop_front();
  return v;
}

}  // namespace Zenmoor::Game::Shoot
