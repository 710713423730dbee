#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "server/RankIndex.h"

using Zenmoor::Server::RankIndex;

// Places, totals and top rows against a plain sort of the same entries, over rises, ties and
// lower values that must not move anything.
TEST(RankIndex, AgreesWithASortOfTheSameEntries) {
  RankIndex index;
  std::map<std::string, std::pair<double, long long>> best;  // ucode -> (score, time)
  std::mt19937 random(7);
  for (long long step = 0; step < 3000; ++step) {
    const std::string ucode = std::string("u").append(std::to_string(random() % 400));
    const double score = static_cast<double>(random() % 60);  // many ties
    const long long time = static_cast<long long>(random() % 20);
    auto it = best.find(ucode);
    const bool rises = it == best.end() || score > it->second.first;
    EXPECT_EQ(index.Raise("r", ucode, score, time), rises);
    if (rises) best[ucode] = {score, time};
  }
  std::vector<std::tuple<double, long long, std::string>> sorted;
  for (const auto& [ucode, entry] : best) sorted.emplace_back(-entry.first, entry.second, ucode);
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(index.Count("r"), static_cast<long long>(sorted.size()));
  for (size_t i = 0; i < sorted.size(); ++i)
    EXPECT_EQ(index.PlaceOf("r", std::get<2>(sorted[i])), static_cast<long long>(i) + 1);
  const auto top = index.Top("r", 25);
  ASSERT_EQ(top.size(), 25u);
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].ucode, std::get<2>(sorted[i]));
    EXPECT_EQ(top[i].score, -std::get<0>(sorted[i]));
  }
  EXPECT_EQ(index.PlaceOf("r", "nobody"), 0);
  EXPECT_EQ(index.Count("other"), 0);
  EXPECT_TRUE(index.Top("other", 10).empty());
}
