// The board rules written the slow, literal way (float positions, list scans), to check the fast
// queries against. Test-only.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/rules/BattleTypes.h"

namespace literal {

using Zenmoor::Game::Battle::CellInfo;

struct Pos {
  float row, col;
};

// The division is done on whole numbers before the cast, so rows and columns are exact and the
// later differences carry no rounding.
inline Pos position(int cell, int n) { return {static_cast<float>(cell / n), static_cast<float>(cell % n)}; }

// The larger of the row and column differences counts, so a diagonal step is 1.
inline int distance(int a, int b, int n) {
  Pos p = position(a, n), q = position(b, n);
  return static_cast<int>(std::max(std::fabs(p.row - q.row), std::fabs(p.col - q.col)));
}

// Keeps the order of the list, and the basis itself if listed.
inline std::vector<int> neighbours(int basis, const std::vector<int>& list, int gap, int n) {
  std::vector<int> out;
  for (int c : list) {
    if (distance(basis, c, n) <= gap) out.push_back(c);
  }
  return out;
}

inline bool contains(const std::vector<int>& list, int c) { return std::find(list.begin(), list.end(), c) != list.end(); }

inline std::vector<int> all_cells(int n) {
  std::vector<int> t(n * n);
  for (int i = 0; i < n * n; ++i) t[i] = i;
  return t;
}

// Starts from all cells in ascending order and strikes out each side's, so the result is
// ascending. The basis goes only because a side owns it.
inline std::vector<int> available(int basis, const std::vector<std::vector<int>>& sides, int n) {
  std::vector<int> out = neighbours(basis, all_cells(n), 2, n);
  for (const auto& side : sides) {
    std::vector<int> kept;
    for (int c : out) {
      if (!contains(side, c)) kept.push_back(c);
    }
    out = kept;
  }
  return out;
}

inline bool can_move(const std::vector<std::vector<int>>& sides, int side, int n) {
  for (int c : sides[side]) {
    if (!available(c, sides, n).empty()) return true;
  }
  return false;
}

struct Evaluation {
  std::vector<CellInfo> cell_scores, best;
};

inline Evaluation agent(const std::vector<std::vector<int>>& sides, int attacker, int n) {
  const auto& victims = sides[1 - attacker];
  Evaluation ev;
  int total = 0;
  for (int source : sides[attacker]) {
    auto targets = available(source, sides, n);
    if (targets.empty()) continue;
    // Starting at -1 lets the first target win even with value 0. The strict comparison then keeps
    // the lowest index among equals.
    int best = -1, bestTarget = 0;
    for (int t : targets) {
      // A copy earns 1 more than a jump converting as many, as it also keeps its source.
      int v = static_cast<int>(neighbours(t, victims, 1, n).size()) + (distance(source, t, n) < 2 ? 1 : 0);
      if (v > best) {
        best = v;
        bestTarget = t;
      }
    }
    ev.cell_scores.push_back({best, source, bestTarget});
    total = std::max(total, best);
  }
  // Tied sources all stay, in list order. Without a movable source both lists are empty.
  for (const auto& ci : ev.cell_scores) {
    if (ci.score == total) ev.best.push_back(ci);
  }
  return ev;
}

}  // namespace literal
