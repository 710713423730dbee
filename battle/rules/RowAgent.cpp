#include "battle/rules/RowAgent.h"

#include <array>
#include <bit>
#include <initializer_list>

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

}  // namespace

CellInfo choose(const NeighbourTable& table, const CellBits& attacker, std::span<const int> attacker_order,
                const CellBits& victim, std::span<const CellBits* const> occupants, uint64_t seed) {
  const int n = table.colCount();
  const uint32_t full = (uint32_t{1} << n) - 1;
  const int lo = PAD, hi = PAD + n;  // the board's rows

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
  Rows mine, theirs, free, near1, near2, sum0, sum1;
  for (Rows* r : {&near1, &near2, &sum0, &sum1}) ClearPads(*r, hi);
  for (int i = lo; i < hi; ++i) {
    const int first = (i - PAD) * n;
    mine[i] = attacker.row(first, n);
    theirs[i] = victim.row(first, n);
    free[i] = anyOthers ? others.row(first, n) : 0;
  }
  for (int i = lo; i < hi; ++i) {
    const uint32_t a = mine[i], v = theirs[i];
    free[i] = ~((a & attackerTakes) | (v & victimTakes) | free[i]) & full;
    near1[i] = Spread1(a, full);
    near2[i] = Spread2(a, full);
    // Victims in the cell's row within one column: a two-plane count, 0 to 3.
    const uint32_t l = (v << 1) & full, r = v >> 1;
    sum0[i] = l ^ v ^ r;
    sum1[i] = Majority(l, v, r);
  }

  // Per cell: the victims around it (the three rows' sums added in planes, 0 to 9), plus one where
  // an attacker's cell is adjacent, as the target of a copy is worth that much more. Targets are
  // the free cells within distance 2 of an attacker's cell.
  std::array<Rows, 4> value;
  Rows copyReach, target;
  uint32_t anyTarget = 0;
  for (int i = lo; i < hi; ++i) {
    const uint32_t x0 = sum0[i - 1], y0 = sum0[i], z0 = sum0[i + 1];
    const uint32_t x1 = sum1[i - 1], y1 = sum1[i], z1 = sum1[i + 1];
    const uint32_t c0 = Majority(x0, y0, z0);
    const uint32_t t1 = x1 ^ y1 ^ z1, c1 = Majority(x1, y1, z1);
    uint32_t e0 = x0 ^ y0 ^ z0, e1 = t1 ^ c0, e2 = c1 ^ (t1 & c0), e3 = c1 & t1 & c0;
    const uint32_t d1 = near1[i - 1] | near1[i] | near1[i + 1];
    const uint32_t d2 = near2[i - 2] | near2[i - 1] | near2[i] | near2[i + 1] | near2[i + 2];
    uint32_t carry = d1;
    value[0][i] = e0 ^ carry;
    carry &= e0;
    value[1][i] = e1 ^ carry;
    carry &= e1;
    value[2][i] = e2 ^ carry;
    carry &= e2;
    value[3][i] = e3 ^ carry;
    copyReach[i] = d1;
    target[i] = free[i] & d2;
    anyTarget |= target[i];
  }
  if (anyTarget == 0) return {-1, EMPTY_CELL, EMPTY_CELL};

  // The highest value, plane by plane from the top: keep the targets with the plane's bit set
  // whenever any target has it.
  int best = 0;
  for (int p = 3; p >= 0; --p) {
    uint32_t hit = 0;
    for (int i = lo; i < hi; ++i) hit |= target[i] & value[p][i];
    if (hit == 0) continue;
    best |= 1 << p;
    for (int i = lo; i < hi; ++i) target[i] &= value[p][i];
  }

  // A best target next to an attacker's cell is worth the best value as a copy from every adjacent
  // source (and one less as a jump); one with no adjacent source is worth it as a jump from every
  // source two away (a source next to it would make a copy worth more than the best).
  Rows copyBest, jumpBest, copySpread, jumpSpread;
  for (Rows* r : {&copyBest, &jumpBest, &copySpread, &jumpSpread}) ClearPads(*r, hi);
  for (int i = lo; i < hi; ++i) {
    copyBest[i] = target[i] & copyReach[i];
    jumpBest[i] = target[i] & ~copyReach[i];
    copySpread[i] = Spread1(copyBest[i], full);
    jumpSpread[i] = Spread2(jumpBest[i], full);
  }
  // The best sources.
  Rows chosen;
  int count = 0;
  for (int i = lo; i < hi; ++i) {
    const uint32_t reach = copySpread[i - 1] | copySpread[i] | copySpread[i + 1] | jumpSpread[i - 2] |
                           jumpSpread[i - 1] | jumpSpread[i] | jumpSpread[i + 1] | jumpSpread[i + 2];
    chosen[i] = mine[i] & reach;
  }
  for (int i = lo; i < hi; ++i) count += Popcount(chosen[i]);

  // The draw is over the best sources in the attacker's list order; a single one needs no walk.
  auto pick = static_cast<long>(draw_index(seed, static_cast<size_t>(count)));
  int source = EMPTY_CELL;
  if (count == 1) {
    for (int i = lo; i < hi && source == EMPTY_CELL; ++i) {
      if (chosen[i] != 0) source = (i - PAD) * n + std::countr_zero(chosen[i]);
    }
  } else {
    CellBits byCell;  // the walk looks cells up by index
    for (int i = lo; i < hi; ++i) byCell.set_row((i - PAD) * n, chosen[i]);
    for (int s : attacker_order) {
      pick -= byCell.test_on_board(s);  // no branch per cell: whether a cell is a best source is unpredictable
      if (pick < 0) {
        source = s;
        break;
      }
    }
  }
  if (source == EMPTY_CELL) return {-1, EMPTY_CELL, EMPTY_CELL};  // the order list misses the attacker's cells

  // The source's first best target in ascending index: rows top down, columns left to right.
  const int row = table.row(source) + PAD, col = table.col(source);
  const uint32_t within1 = Spread1(uint32_t{1} << col, full), within2 = Spread2(uint32_t{1} << col, full);
  for (int i = row - 2; i <= row + 2; ++i) {
    uint32_t m = jumpBest[i] & within2;
    if (i >= row - 1 && i <= row + 1) m |= copyBest[i] & within1;
    if (m != 0) return {best, source, (i - PAD) * n + std::countr_zero(m)};
  }
  return {-1, EMPTY_CELL, EMPTY_CELL};  // unreachable: a best source has a best target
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
