/*
 * Holds one seed state for the process: a shared generator for direct draws and a counter from
 * which seeds for separate generators are derived. InitSeed() resets both, so the same seed and
 * order of calls repeat the results.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace engine::Random {

namespace {
struct SeedState {
  uint64_t master = 0;
  uint64_t counter = 0;
  std::mt19937 shared;
};
SeedState& State() {
  static SeedState s;
  return s;
}
uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
}  // namespace

void InitSeed(uint64_t seed) {
  auto& s = State();
  s.master = seed;
  s.counter = 0;
  s.shared.seed(static_cast<std::mt19937::result_type>(SplitMix(seed)));
}

void InitSeedFromClock() {
  InitSeed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

uint64_t masterSeed() { return State().master; }

uint64_t NextSeed() {
  auto& s = State();
  // Does not advance the shared generator, so handing out a seed leaves its later draws unchanged.
  return SplitMix(s.master + 0x632BE59BD9B4E019ull * ++s.counter);
}

std::mt19937& Shared() { return State().shared; }

int Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes its upper bound, hence hi - 1: Range(0, 3) yields 0, 1 or 2.
  return std::uniform_int_distribution<int>(lo, hi - 1)(Shared());
}

float Range(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(Shared());
}

float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Shared()); }

}  // namespace engine::Random
