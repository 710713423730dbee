/*
 * Works out a board's geometry ahead of time: each cell's row and column by division, then the
 * block around it, clipped at the board's edges so that readers need no edge tests.
 */
#include "battle/rules/NeighbourTable.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Zenmoor::Game::Battle {

NeighbourTable::NeighbourTable(int colCount) : colCount_(colCount) {
  if (colCount < MIN_COL_COUNT || colCount > MAX_COL_COUNT) {
    throw std::invalid_argument("board size out of range: " + std::to_string(colCount));
  }
  const int n = cellCount();
  row_.resize(n);
  col_.resize(n);
  reach_.resize(n);
  for (int c = 0; c < n; ++c) {
    row_[c] = static_cast<int16_t>(c / colCount);
    col_[c] = static_cast<int16_t>(c % colCount);
  }
  for (int c = 0; c < n; ++c) {
    Reach& r = reach_[c];
    // Row-major walk of the 5 × 5 block gives ascending indexes.
    for (int dr = -2; dr <= 2; ++dr) {
      int rr = row_[c] + dr;
      if (rr < 0 || rr >= colCount) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        int cc = col_[c] + dc;
        if (cc < 0 || cc >= colCount) continue;
        auto cell = static_cast<int16_t>(rr * colCount + cc);
        // On a 3 × 3 board, corner cell 0 gets 0 to 8 in `cells` (count 9) and 0, 1, 3, 4 in
        // `near` (nearCount 4).
        r.cells[r.count++] = cell;
        if (dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1) r.near[r.nearCount++] = cell;
      }
    }
  }
}

const NeighbourTable& NeighbourTable::For(int colCount) {
  static std::array<std::unique_ptr<NeighbourTable>, MAX_COL_COUNT + 1> tables;
  // Must come before the lookup: `tables` is indexed by the size itself, hence its one extra slot.
  if (colCount < MIN_COL_COUNT || colCount > MAX_COL_COUNT) {
    throw std::invalid_argument("board size out of range: " + std::to_string(colCount));
  }
  auto& slot = tables[colCount];
  if (!slot) slot = std::make_unique<NeighbourTable>(colCount);
  return *slot;
}

}  // namespace Zenmoor::Game::Battle
