// The balance table: a seeded bot that keeps under the lowest visible ball plays whole games at gun
// and bullet levels 1, 10, 25 and 50; prints the median game length and score of each level.
//
//   shoot_balance [games per level = 50]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "account/ShootGameUser.h"
#include "bench/shoot/ShootWorld.h"
#include "engine/core/Time.h"

namespace {
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  constexpr double kLongest = 900;  // seconds of game time before a game is cut short
  shoot_bench::ShootWorld world("balance");
  std::printf("| gun / bullet level | games | median length (s) | median score | shortest (s) | longest (s) |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int level : {1, 10, 25, 50}) {
    world.SetLevels(level, level);
    std::vector<double> lengths, scores;
    for (int g = 0; g < games; ++g) {
      world.NewGame(1000 + static_cast<uint64_t>(g));
      while (world.playing() && world.gameTime() < kLongest) world.Frame(true);
      lengths.push_back(world.gameTime());
      scores.push_back(Zenmoor::Game::Shoot::GameUser::User().score);
    }
    std::printf("| %d | %d | %.1f | %.0f | %.1f | %.1f |\n", level, games, Median(lengths), Median(scores),
                *std::min_element(lengths.begin(), lengths.end()), *std::max_element(lengths.begin(), lengths.end()));
    std::fflush(stdout);
  }
  return 0;
}
