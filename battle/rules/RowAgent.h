// The opponent's choice worked out a whole board row at a time. Each side is a word per row; the
// opponent's cells around every cell are counted in bit planes (plane p holds bit p of every
// cell's count), so one word operation counts a row; the best value is found plane by plane from
// the top, and the sources that reach it by spreading the best targets back over distance 1
// (copies) and 2 (jumps). Gives exactly what PlayerAgent's list rules give, the draw included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/CellBits.h"
#include "battle/rules/Helper.h"
#include "battle/rules/NeighbourTable.h"

namespace Zenmoor::Game::Battle::RowAgent {

// The bit sets of the sides in `players` (null entries skipped).
struct Occupants {
  std::array<const CellBits*, 2> sets{};
  size_t count = 0;
  std::span<const CellBits* const> span() const { return {sets.data(), count}; }
};
// The sides' bit sets when the row rules apply to them: at most two sides, every cell of theirs
// on the board of `table` (a list may hold a cell past the end, which only the list rules place).
std::optional<Occupants> occupants_on_board(PlayerList players, const NeighbourTable& table);

// The move of `attacker` against `victim` on the board of `table`, a cell being free when no set
// of `occupants` holds it; `attacker_order` lists the attacker's cells in its list order, which
// the tie between sources is drawn in (draw_index(seed, count)). Every set must lie on the board
// (CellBits::all_below(cell count)). With no move: score -1 and both cells EMPTY_CELL.
CellInfo choose(const NeighbourTable& table, const CellBits& attacker, std::span<const int> attacker_order,
                const CellBits& victim, std::span<const CellBits* const> occupants, uint64_t seed);

// Whether `attacker` has a move: a free cell within distance 2 of one of its cells. Same
// preconditions as `choose`.
bool has_move(const NeighbourTable& table, const CellBits& attacker, std::span<const CellBits* const> occupants);

}  // namespace Zenmoor::Game::Battle::RowAgent
