// How likely a new computer cell is to grow by itself. Every roll draws a in [0, 99); a cell
// infects when a is below the infection limit and breeds when a is above the breeding limit.
// Score mode: both limits move with the player's moves in the battle, and breeding needs the wind
// run. Level mode: they move with the level, unless the record supplies an infection chance.
#pragma once

#include <functional>

#include "battle/rules/BattleTypes.h"

namespace Zenmoor::Game::Battle {

enum class GROWTH { NONE, INFECT, BREED };

struct GrowthRoll {
  GROWTH growth = GROWTH::NONE;
  float infect_limit = 0;
  int breed_limit = 100;
};

inline constexpr int GROWTH_DRAW_END = 99;  // a is drawn from [0, GROWTH_DRAW_END)

int classics_infect_limit(int round);
int classics_breed_limit(int round);
float challenge_infect_limit(int cur_level, float infect);
int challenge_breed_limit(int cur_level);

GrowthRoll classics_roll(int round, bool winding, int a);
GrowthRoll challenge_roll(int cur_level, float infect, int a);
// The roll of the mode; any other mode value grows nothing.
GrowthRoll growth_roll(GAME_MODEL model, int round, int cur_level, float infect, bool winding, int a);

// Which of `candidates` player cells an infection takes: [0, candidates - 1) from the draw, so the
// last one only when it is the only one; -1 when there is none.
int infection_pick(int candidates, const std::function<int(int, int)>& draw);
// How many of the computer's oldest cells the gale removes: `drawn` (4 to 11) from 12 cells on,
// else a third of them, none below 4.
int wind_removal_count(int virus_cells, int drawn);
// Seeds a breeding cell throws: the draw from [2, 5).
inline constexpr int SEEDS_MIN = 2, SEEDS_END = 5;

}  // namespace Zenmoor::Game::Battle
