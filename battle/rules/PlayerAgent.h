// The computer's move chooser: one move deep and greedy. A move is worth the opponent's cells it
// converts, plus one for a copy. Each source keeps its first best target (lowest index on ties);
// among the sources reaching the overall best value one is drawn at random.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/Helper.h"

namespace Zenmoor::Game::Battle {

// A uniform index in [0, count) from a generator seeded with `seed` (0 when count is 0).
size_t draw_index(uint64_t seed, size_t count);

class PlayerAgent {
 public:
  struct Evaluation {
    std::vector<CellInfo> cell_scores;  // one entry per source that has a target, in source order
    std::vector<CellInfo> best;         // the entries of cell_scores worth total_best_score
    int total_best_score = 0;
  };

  // The chosen move on the board of `t`; `seed` seeds the fresh generator that breaks ties between sources.
  // With no move at all: score -1 and both cells EMPTY_CELL. Given the sides' own lists (as
  // Player::run_agent gives them) it works on their bit sets a row at a time (RowAgent); other
  // lists take the per-cell route of `evaluate`. Both give the same move for the same seed.
  CellInfo run(const NeighbourTable& t, const std::vector<int>& board, PlayerList players, const std::vector<int>& attacker_cells,
               const std::vector<int>& victim_cells, uint64_t seed) const;
  // Every source's entry and the kept best ones, as `run` builds them before its draw.
  Evaluation evaluate(const NeighbourTable& t, const std::vector<int>& board, PlayerList players,
                      const std::vector<int>& attacker_cells, const std::vector<int>& victim_cells) const;

  int calc_score(const NeighbourTable& t, int from_cell, int to_cell, const std::vector<int>& victim_cells) const;
  int calc_cellcount_to_eat(const NeighbourTable& t, int cell, const std::vector<int>& victim_cells) const;
};

}  // namespace Zenmoor::Game::Battle
