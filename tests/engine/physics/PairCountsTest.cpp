#include "engine/physics/PairCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace engine {
namespace {

// Random adds, finds and removals against std::map. Each round draws a small pool of pairs, so the
// table stays small and busy: runs of neighbours, runs wrapping past the table's end and growth
// all happen.
TEST(PairCounts, AgreesWithAMapThroughAddsRemovalsAndGrowth) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    std::vector<std::pair<uint64_t, uint64_t>> pool(60);
    for (auto& k : pool) k = {rng() % 5000, rng() % 5000};
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> op(0, 2);
    PairCounts table(16);
    std::map<std::pair<uint64_t, uint64_t>, int> reference;
    for (int step = 0; step < 4000; ++step) {
      const auto k = pool[pick(rng)];
      switch (op(rng)) {
        case 0:
          ++table[k];
          ++reference[k];
          break;
        case 1:
          ASSERT_EQ(table.Erase(k), reference.erase(k) == 1);
          break;
        default: {
          int* n = table.Find(k);
          auto it = reference.find(k);
          ASSERT_EQ(n != nullptr, it != reference.end());
          if (n) {
            ASSERT_EQ(*n, it->second);
          }
        }
      }
      ASSERT_EQ(table.size(), reference.size());
    }
    for (const auto& [k, n] : reference) {
      int* found = table.Find(k);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, n);
    }
    EXPECT_GE(table.slotCount(), 2 * table.size());
  }
}

}  // namespace
}  // namespace engine
