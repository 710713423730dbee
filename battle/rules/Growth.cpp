/*
 * Turns a drawn number into what a computer cell does next. growth_roll picks the mode's roll,
 * which computes an infection and a breeding limit and tests infection first; a draw between the
 * two grows nothing. No state is kept here, and the random numbers come from the caller.
 */
#include "battle/rules/Growth.h"

#include <algorithm>

namespace Zenmoor::Game::Battle {

int classics_infect_limit(int round) { return round < 102 ? round / 2 : 50; }

// Round 0 gives 100, above any draw; breeding first becomes possible at round 6, where the limit
// is 97 and a draw of 98 passes.
int classics_breed_limit(int round) { return std::max(100 - round / 2, 50); }

namespace {
// Odd levels past 12 get 5 extra, so the value zigzags: level 15 gives 5 + 1 = 6, level 16 only 2.
int challenge_y(int cur_level) {
  int x = std::max(cur_level - 12, 0);
  return (x % 2) * 5 + x / 2;
}
}  // namespace

float challenge_infect_limit(int cur_level, float infect) {
  if (infect > 0) return infect;
  if (cur_level >= 4 && cur_level <= 12) return cur_level % 2 == 1 ? 10.0f : 0.0f;
  return static_cast<float>(std::min(challenge_y(cur_level), 25));
}

int challenge_breed_limit(int cur_level) { return std::max(100 - challenge_y(cur_level), 75); }

GrowthRoll classics_roll(int round, bool winding, int a) {
  GrowthRoll r;
  r.infect_limit = static_cast<float>(classics_infect_limit(round));
  r.breed_limit = classics_breed_limit(round);
  if (a < classics_infect_limit(round)) {
    r.growth = GROWTH::INFECT;
  } else if (a > r.breed_limit && winding) {
    r.growth = GROWTH::BREED;
  }
  return r;
}

GrowthRoll challenge_roll(int cur_level, float infect, int a) {
  GrowthRoll r;
  r.infect_limit = challenge_infect_limit(cur_level, infect);
  r.breed_limit = challenge_breed_limit(cur_level);
  // Infection wins where the ranges overlap: with infect 90 and a breeding limit of 75, a draw of
  // 80 infects.
  if (r.infect_limit > static_cast<float>(a)) {
    r.growth = GROWTH::INFECT;
  } else if (r.breed_limit < a) {
    r.growth = GROWTH::BREED;
  }
  return r;
}

GrowthRoll growth_roll(GAME_MODEL model, int round, int cur_level, float infect, bool winding, int a) {
  switch (model) {
    case GAME_MODEL::CLASSICS: return classics_roll(round, winding, a);
    case GAME_MODEL::CHALLENGE: return challenge_roll(cur_level, infect, a);
  }
  return {};
}

int infection_pick(int candidates, const std::function<int(int, int)>& draw) {
  if (candidates <= 0) return -1;
  // The draw's end is exclusive, so one candidate would leave an empty range and skips the draw;
  // five candidates yield 0 to 3.
  int k = candidates == 1 ? 0 : draw(0, candidates - 1);
  return std::clamp(k, 0, candidates - 1);
}

int wind_removal_count(int virus_cells, int drawn) {
  if (virus_cells <= 11) return virus_cells < 4 ? 0 : virus_cells / 3;
  return std::min(drawn, virus_cells);
}

}  // namespace Zenmoor::Game::Battle
