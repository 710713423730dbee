// The shop's prices as plain functions. Prices are 64-bit: a price doubles with every level up to the
// cap of 50, past the 32-bit range, and a price is never negative or wrapped.
#pragma once

#include <cstdint>

namespace Zenmoor::Game::Shoot::Rules {

inline constexpr int kMaxUpgradeLevel = 50;

// The price of the next upgrade at `level`: `base` at level 1 (or below), base × 2^(level − 1) above,
// held at the largest 64-bit value where it would pass it. A negative base counts as 0.
int64_t UpgradePrice(int64_t base, int level);
// Twice the price, held at the largest 64-bit value.
int64_t DoublePrice(int64_t price);
// Whether a purse of `coins` pays `price` (a price the 32-bit purse can never hold is never paid).
inline bool CanAfford(int64_t coins, int64_t price) { return price >= 0 && coins >= price; }
// Whether an upgrade at `level` is at the top.
inline bool AtTopLevel(int level) { return level >= kMaxUpgradeLevel; }

}  // namespace Zenmoor::Game::Shoot::Rules
