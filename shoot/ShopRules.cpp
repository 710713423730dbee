/*
 * Computes shop prices by repeated doubling that stops at the largest 64-bit value.
 */
#include "shoot/ShopRules.h"

#include <limits>

namespace Zenmoor::Game::Shoot::Rules {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
}

int64_t DoublePrice(int64_t price) {
  if (price <= 0) return 0;
  // Compared with half the maximum before multiplying, because signed overflow is undefined.
  return price > kMax / 2 ? kMax : price * 2;
}

int64_t UpgradePrice(int64_t base, int level) {
  int64_t price = base < 0 ? 0 : base;
  // Zero and the maximum no longer change, so the loop ends early there.
  for (int l = 1; l < level && price > 0 && price < kMax; ++l) price = DoublePrice(price);
  return price;
}

}  // namespace Zenmoor::Game::Shoot::Rules
