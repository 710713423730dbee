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

// The same entries filled as the store gives them (sorted, Append) and raised one by one in a
// random order, over enough players for the blocks to split and merge: the two agree on every
// place, on the top rows, and after rises and removals.
TEST(RankIndex, AFillInOrderAgreesWithRisesOneByOne) {
  std::mt19937 random(11);
  constexpr int kPlayers = 5000;
  std::vector<std::tuple<double, long long, std::string>> entries;
  for (int p = 0; p < kPlayers; ++p)
    entries.emplace_back(static_cast<double>(random() % 900), static_cast<long long>(random() % 50),
                         std::string("p").append(std::to_string(p)));
  std::vector<std::tuple<double, long long, std::string>> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
    return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
  });
  RankIndex filled, raised;
  for (const auto& [score, time, ucode] : sorted) filled.Append("r", ucode, score, time);
  filled.Append("s", "only", 1, 1);
  filled.EndAppend();
  for (const auto& [score, time, ucode] : entries) raised.Raise("r", ucode, score, time);
  raised.Raise("s", "only", 1, 1);

  auto agree = [&](const char* when) {
    ASSERT_EQ(filled.Count("r"), raised.Count("r")) << when;
    for (int p = 0; p < kPlayers; p += 7) {
      const std::string ucode = std::string("p").append(std::to_string(p));
      EXPECT_EQ(filled.PlaceOf("r", ucode), raised.PlaceOf("r", ucode)) << when << " " << ucode;
    }
    const auto a = filled.Top("r", 300), b = raised.Top("r", 300);
    ASSERT_EQ(a.size(), b.size()) << when;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].ucode, b[i].ucode) << when << " row " << i;
  };
  agree("filled");
  EXPECT_EQ(filled.PlaceOf("r", std::get<2>(sorted.front())), 1);
  EXPECT_EQ(filled.PlaceOf("r", std::get<2>(sorted.back())), kPlayers);
  EXPECT_EQ(filled.Count("s"), 1);

  for (int step = 0; step < 4000; ++step) {
    const std::string ucode = std::string("p").append(std::to_string(random() % kPlayers));
    const double score = static_cast<double>(random() % 1200);
    const long long time = 100 + step;
    EXPECT_EQ(filled.Raise("r", ucode, score, time), raised.Raise("r", ucode, score, time));
  }
  agree("after rises");
  for (int p = 0; p < kPlayers; p += 3) {
    const std::string ucode = std::string("p").append(std::to_string(p));
    EXPECT_EQ(filled.Remove(ucode), 1);
    raised.Remove(ucode);
  }
  EXPECT_EQ(filled.Remove("nobody"), 0);
  EXPECT_EQ(filled.PlaceOf("r", "p0"), 0);
  agree("after removals");
  // A removed player who comes back is ranked afresh.
  EXPECT_TRUE(filled.Raise("r", "p0", 5000, 1));
  EXPECT_EQ(filled.PlaceOf("r", "p0"), 1);
  EXPECT_EQ(filled.Find("r", "p0")->score, 5000);
}
