#include "battle/rules/PlayerAgent.h"

#include "battle/rules/Player.h"
#include "battle/rules/RowAgent.h"

namespace Zenmoor::Game::Battle {

size_t draw_index(uint64_t seed, size_t count) {
  // A fresh generator per choice, as cheap as the choice itself: splitmix64, then an unbiased
  // reduction to [0, count) by rejection.
  auto next = [&seed] {
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  if (count <= 1) return 0;
  const uint64_t limit = UINT64_MAX - UINT64_MAX % count;
  uint64_t r;
  do r = next(); while (r >= limit);
  return static_cast<size_t>(r % count);
}

int PlayerAgent::calc_cellcount_to_eat(const NeighbourTable& t, int cell, const std::vector<int>& victim_cells) const {
  return static_cast<int>(Helper::find_neighbor_cells(t, cell, victim_cells, 1).size());
}

int PlayerAgent::calc_score(const NeighbourTable& t, int from_cell, int to_cell,
                            const std::vector<int>& victim_cells) const {
  return calc_cellcount_to_eat(t, to_cell, victim_cells) + (Helper::get_distance(t, from_cell, to_cell) < 2 ? 1 : 0);
}

PlayerAgent::Evaluation PlayerAgent::evaluate(const NeighbourTable& t, const std::vector<int>& board,
                                              PlayerList players, const std::vector<int>& attacker_cells,
                                              const std::vector<int>& victim_cells) const {
  Evaluation ev;
  const int n = t.cellCount();

  // Per-target values are shared by every source reaching the target: count each once.
  std::vector<uint8_t> victim(n, 0);
  int victimsOffBoard = 0;
  for (int c : victim_cells) {
    if (t.contains(c)) victim[c] = 1; else ++victimsOffBoard;
  }
  std::vector<uint8_t> occupied(n, 0);
  for (const Player* p : players) {
    if (!p) continue;
    for (int c : p->cell_indexes()) {
      if (t.contains(c)) occupied[c] = 1;
    }
  }
  std::vector<int8_t> eat(n, -1);
  auto eatAt = [&](int cell) {
    if (eat[cell] < 0) {
      const auto& r = t.reach(cell);
      int k = 0;
      for (int i = 0; i < r.nearCount; ++i) k += victim[r.near[i]];
      eat[cell] = static_cast<int8_t>(k);
    }
    return eat[cell];
  };

  // Lists that are not the usual domain, or victims off the board, take the literal route.
  const bool fast = victimsOffBoard == 0 && Helper::is_full_domain(t, board);
  for (int source : attacker_cells) {
    int bestValue = -1, bestTarget = EMPTY_CELL;
    if (fast && t.contains(source)) {
      const auto& r = t.reach(source);
      for (int i = 0; i < r.count; ++i) {
        int target = r.cells[i];
        if (occupied[target]) continue;
        int v = eatAt(target) + (t.distance(source, target) < 2 ? 1 : 0);
        if (v > bestValue) {
          bestValue = v;
          bestTarget = target;
        }
      }
    } else {
      for (int target : Helper::find_available_cells(t, source, board, players)) {
        int v = calc_score(t, source, target, victim_cells);
        if (v > bestValue) {
          bestValue = v;
          bestTarget = target;
        }
      }
    }
    if (bestValue < 0) continue;
    ev.cell_scores.push_back({bestValue, source, bestTarget});
    if (ev.cell_scores.size() == 1 || bestValue > ev.total_best_score) ev.total_best_score = bestValue;
  }
  for (const CellInfo& ci : ev.cell_scores) {
    if (ci.score == ev.total_best_score) ev.best.push_back(ci);
  }
  return ev;
}

namespace {
// The side whose own list `cells` is (the same object, so its bit set is in step with it), if any.
const Player* ListOwner(PlayerList players, const std::vector<int>& cells) {
  for (const Player* p : players) {
    if (p && &p->cell_indexes() == &cells) return p;
  }
  return nullptr;
}
}  // namespace

CellInfo PlayerAgent::run(const NeighbourTable& t, const std::vector<int>& board, PlayerList players,
                          const std::vector<int>& attacker_cells, const std::vector<int>& victim_cells,
                          uint64_t seed) const {
  // The sides' own lists on the usual domain, every cell on the board: the whole-row rules apply.
  const Player* attacker = ListOwner(players, attacker_cells);
  const Player* victim = ListOwner(players, victim_cells);
  if (attacker && victim && Helper::is_full_domain(t, board)) {
    if (auto occupants = RowAgent::occupants_on_board(players, t)) {
      return RowAgent::choose(t, attacker->cell_bits(), attacker_cells, victim->cell_bits(), occupants->span(), seed);
    }
  }
  Evaluation ev = evaluate(t, board, players, attacker_cells, victim_cells);
  if (ev.best.empty()) return {-1, EMPTY_CELL, EMPTY_CELL};
  return ev.best[draw_index(seed, ev.best.size())];
}

}  // namespace Zenmoor::Game::Battle
