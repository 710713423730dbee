#include "battle/rules/RowAgent.h"

#include <array>
#include <bit>
#include <initializer_list>

#include "battle/rules/Player.h"
#include "battle/rules/PlayerAgent.h"

namespace Zenmoor::Game::Battle::RowAgent {

namespace {

// Two zero rows above and below the board, so that every look two rows away needs no bounds check.
constexpr int PAD = 2;
using Rows = std::array<uint32_t, MAX_COL_COUNT + 2 * PAD>;

// Each cell of the row with its left and right neighbours (distance 1), or those up to two away.
uint32_t Spread1(uint32_t x, uint32_t full) { return (x | (x << 1) | (x >> 1)) & full; }
uint32_t Spread2(uint32_t x, uint32_t full) { return (x | (x << 1) | (x >> 1) | (x << 2) | (x >> 2)) & full; }
uint32_t Majority(uint32_t a, uint32_t b, uint32_t c) { return (a & b) | (a & c) | (b & c); }
// Portable builds have no population count instruction; this beats the library call.
int Popcount(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}
// Only the padding rows need clearing: every board row is written before it is read.
void ClearPads(Rows& rows, int hi) { rows[0] = rows[1] = rows[hi] = rows[hi + 1] = 0; }

// The working rows of one choice; board row r is index r + PAD.
struct Work {
  int n = 0;
  uint32_t full = 0;
  int lo = PAD, hi = PAD;
  Rows mine, theirs, free;
  Rows near1, near2;                 // within distance 1 / 2 of the attacker's cells, one row at a time
  Rows sum0, sum1;                   // victims in the cell's row within one column, in two planes
  std::array<Rows, 4> value;         // each cell's value as a target, in four planes
  Rows copyReach, target;            // cells next to an attacker's cell; the targets still in the running
  Rows copyBest, jumpBest, chosen;   // the best targets by kind; the best sources

  explicit Work(int colCount) : n(colCount), full((uint32_t{1} << colCount) - 1), hi(PAD + colCount) {}
};

void ReadSides(Work& w, const CellBits& attacker, const CellBits& victim, std::span<const CellBits* const> occupants) {
  // The two sides are normally the only occupants: their rows are read anyway.
  uint32_t attackerTakes = 0, victimTakes = 0;
  CellBits others;
  bool anyOthers = false;
  for (const CellBits* o : occupants) {
    if (o == &attacker) {
      attackerTakes = ~0u;
    } else if (o == &victim) {
      victimTakes = ~0u;
    } else {
      others |= *o;
      anyOthers = true;
    }
  }
  for (int i = w.lo; i < w.hi; ++i) {
    const int first = (i - PAD) * w.n;
    w.mine[i] = attacker.row(first, w.n);
    w.theirs[i] = victim.row(first, w.n);
    w.free[i] = anyOthers ? others.row(first, w.n) : 0;  // for now the other occupants' cells
  }
  for (int i = w.lo; i < w.hi; ++i) {
    w.free[i] = ~((w.mine[i] & attackerTakes) | (w.theirs[i] & victimTakes) | w.free[i]) & w.full;
  }
}

// Per cell: the victims around it (the three rows' sums added in planes, 0 to 9), plus one where
// an attacker's cell is adjacent, as the target of a copy is worth that much more. Targets are
// the free cells within distance 2 of an attacker's cell. Returns whether there is any.
bool TargetValues(Work& w) {
  for (Rows* r : {&w.near1, &w.near2, &w.sum0, &w.sum1}) ClearPads(*r, w.hi);
  for (int i = w.lo; i < w.hi; ++i) {
    const uint32_t a = w.mine[i], v = w.theirs[i];
    w.near1[i] = Spread1(a, w.full);
    w.near2[i] = Spread2(a, w.full);
    const uint32_t l = (v << 1) & w.full, r = v >> 1;
    w.sum0[i] = l ^ v ^ r;
    w.sum1[i] = Majority(l, v, r);
  }
  uint32_t anyTarget = 0;
  for (int i = w.lo; i < w.hi; ++i) {
    const uint32_t x0 = w.sum0[i - 1], y0 = w.sum0[i], z0 = w.sum0[i + 1];
    const uint32_t x1 = w.sum1[i - 1], y1 = w.sum1[i], z1 = w.sum1[i + 1];
    const uint32_t c0 = Majority(x0, y0, z0);
    const uint32_t t1 = x1 ^ y1 ^ z1, c1 = Majority(x1, y1, z1);
    const uint32_t e0 = x0 ^ y0 ^ z0, e1 = t1 ^ c0, e2 = c1 ^ (t1 & c0), e3 = c1 & t1 & c0;
    const uint32_t d1 = w.near1[i - 1] | w.near1[i] | w.near1[i + 1];
    const uint32_t d2 = w.near2[i - 2] | w.near2[i - 1] | w.near2[i] | w.near2[i + 1] | w.near2[i + 2];
    uint32_t carry = d1;
    w.value[0][i] = e0 ^ carry;
    carry &= e0;
    w.value[1][i] = e1 ^ carry;
    carry &= e1;
    w.value[2][i] = e2 ^ carry;
    carry &= e2;
    w.value[3][i] = e3 ^ carry;
    w.copyReach[i] = d1;
    w.target[i] = w.free[i] & d2;
    anyTarget |= w.target[i];
  }
  return anyTarget != 0;
}

// The highest value, plane by plane from the top: keeps the targets with the plane's bit set
// whenever any target has it, so that only the best targets are left.
int KeepBestTargets(Work& w) {
  int best = 0;
  for (int p = 3; p >= 0; --p) {
    uint32_t hit = 0;
    for (int i = w.lo; i < w.hi; ++i) hit |= w.target[i] & w.value[p][i];
    if (hit == 0) continue;
    best |= 1 << p;
    for (int i = w.lo; i < w.hi; ++i) w.target[i] &= w.value[p][i];
  }
  return best;
}

// A best target next to an attacker's cell is worth the best value as a copy from every adjacent
// source (and one less as a jump); one with no adjacent source is worth it as a jump from every
// source two away (a source next to it would make a copy worth more than the best). Returns the
// number of best sources.
int BestSources(Work& w) {
  Rows copySpread, jumpSpread;
  for (Rows* r : {&w.copyBest, &w.jumpBest, &copySpread, &jumpSpread}) ClearPads(*r, w.hi);
  for (int i = w.lo; i < w.hi; ++i) {
    w.copyBest[i] = w.target[i] & w.copyReach[i];
    w.jumpBest[i] = w.target[i] & ~w.copyReach[i];
    copySpread[i] = Spread1(w.copyBest[i], w.full);
    jumpSpread[i] = Spread2(w.jumpBest[i], w.full);
  }
  for (int i = w.lo; i < w.hi; ++i) {
    const uint32_t reach = copySpread[i - 1] | copySpread[i] | copySpread[i + 1] | jumpSpread[i - 2] |
                           jumpSpread[i - 1] | jumpSpread[i] | jumpSpread[i + 1] | jumpSpread[i + 2];
    w.chosen[i] = w.mine[i] & reach;
  }
  int count = 0;
  for (int i = w.lo; i < w.hi; ++i) count += Popcount(w.chosen[i]);
  return count;
}

// The best source drawn in the attacker's list order; a single one needs no walk.
int DrawSource(const Work& w, std::span<const int> attacker_order, int count, uint64_t seed) {
  auto pick = static_cast<long>(draw_index(seed, static_cast<size_t>(count)));
  if (count == 1) {
    for (int i = w.lo; i < w.hi; ++i) {
      if (w.chosen[i] != 0) return (i - PAD) * w.n + std::countr_zero(w.chosen[i]);
    }
  }
  CellBits byCell;  // the walk looks cells up by index
  for (int i = w.lo; i < w.hi; ++i) byCell.set_row((i - PAD) * w.n, w.chosen[i]);
  for (int s : attacker_order) {
    pick -= byCell.test_on_board(s);  // no branch per cell: whether a cell is a best source is unpredictable
    if (pick < 0) return s;
  }
  return EMPTY_CELL;  // the order list misses the attacker's cells
}

// The source's first best target in ascending index: rows top down, columns left to right.
int FirstBestTarget(const Work& w, const NeighbourTable& table, int source) {
  const int row = table.row(source) + PAD, col = table.col(source);
  const uint32_t within1 = Spread1(uint32_t{1} << col, w.full), within2 = Spread2(uint32_t{1} << col, w.full);
  for (int i = row - 2; i <= row + 2; ++i) {
    uint32_t m = w.jumpBest[i] & within2;
    if (i >= row - 1 && i <= row + 1) m |= w.copyBest[i] & within1;
    if (m != 0) return (i - PAD) * w.n + std::countr_zero(m);
  }
  return EMPTY_CELL;  // unreachable: a best source has a best target
}

}  // namespace

std::optional<Occupants> occupants_on_board(PlayerList players, const NeighbourTable& table) {
  if (players.size() > 2) return std::nullopt;
  Occupants o;
  for (const Player* p : players) {
    if (!p) continue;
    if (!p->cell_bits().all_below(table.cellCount())) return std::nullopt;
    o.sets[o.count++] = &p->cell_bits();
  }
  return o;
}

CellInfo choose(const NeighbourTable& table, const CellBits& attacker, std::span<const int> attacker_order,
                const CellBits& victim, std::span<const CellBits* const> occupants, uint64_t seed) {
  constexpr CellInfo none{-1, EMPTY_CELL, EMPTY_CELL};
  Work w(table.colCount());
  ReadSides(w, attacker, victim, occupants);
  if (!TargetValues(w)) return none;
  const int best = KeepBestTargets(w);
  const int source = DrawSource(w, attacker_order, BestSources(w), seed);
  if (source == EMPTY_CELL) return none;
  const int target = FirstBestTarget(w, table, source);
  if (target == EMPTY_CELL) return none;
  return {best, source, target};
}

bool has_move(const NeighbourTable& table, const CellBits& attacker, std::span<const CellBits* const> occupants) {
  const int n = table.colCount();
  const uint32_t full = (uint32_t{1} << n) - 1;
  const int hi = PAD + n;
  CellBits taken;
  for (const CellBits* o : occupants) taken |= *o;
  Rows near2;
  ClearPads(near2, hi);
  for (int i = PAD; i < hi; ++i) near2[i] = Spread2(attacker.row((i - PAD) * n, n), full);
  uint32_t any = 0;
  for (int i = PAD; i < hi; ++i) {
    const uint32_t reach = near2[i - 2] | near2[i - 1] | near2[i] | near2[i + 1] | near2[i + 2];
    any |= reach & ~taken.row((i - PAD) * n, n) & full;
  }
  return any != 0;
}

}  // namespace Zenmoor::Game::Battle::RowAgent
