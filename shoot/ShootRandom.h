// Where the shooter's draws come from. Every draw of a game (spawn positions, scales, tints,
// numbers, drops, the multi-gun spell) goes through one source, by default the engine's shared
// generator (seeded by --seed or the driver), so that a game replays exactly from a seed; tests put
// a scripted source in its place.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>

namespace Zenmoor::Game::Shoot {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [0, 1].
  virtual float Value() = 0;
  // Uniform in [lo, hi].
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
  // Uniform integer in [lo, hiExclusive); lo when the range is empty.
  int Range(int lo, int hiExclusive);
};

// The source in use: the engine's shared generator unless one was set.
RandomSource& ShootRandom();
// Puts `source` in place (not owned; null restores the engine's generator).
void SetShootRandom(RandomSource* source);

// Gives the queued values first, then those of the engine's generator.
class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::initializer_list<float> values) : values_(values) {}
  void Push(float v) { values_.push_back(v); }
  float Value() override;
  size_t pending() const { return values_.size(); }

 private:
  std::deque<float> values_;
};

}  // namespace Zenmoor::Game::Shoot
