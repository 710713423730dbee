// Every random draw of the game comes from generators seeded through one seed source: the clock by
// default, or a fixed seed (--seed, the driver's "seed") so that a run can be repeated exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine::Random {

void InitSeed(uint64_t seed);
void InitSeedFromClock();
uint64_t masterSeed();
// A fresh seed for a generator of its own (the opponent's, a particle system's...).
uint64_t NextSeed();
// The shared generator.
std::mt19937& Shared();
// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
float value();

}  // namespace engine::Random
