// Board geometry and the queries every rule rests on. Cells are numbered row by row on a square
// board; the distance of two cells is the larger of their row and column differences, so cells on
// opposite edges are never neighbours. Every query takes the neighbour table of the board it asks
// about (NeighbourTable::For(colCount), or BattleBoard::table()): no board size is kept here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/NeighbourTable.h"

namespace Zenmoor::Game::Battle {

class Player;
// Both sides, index 0 the player, index 1 the computer.
using PlayerList = std::span<Player* const>;

// (row, column) of a cell.
struct CellPosition {
  float x = 0;  // row
  float y = 0;  // column
  bool operator==(const CellPosition&) const = default;
};

namespace Helper {

// Whether `list` is every cell of the board of `t` in ascending order (the usual search domain).
bool is_full_domain(const NeighbourTable& t, const std::vector<int>& list);

// Board size of a battle: 10 in the score mode; level / 2 + 6 in the level mode, at most 28.
int col_count_for(GAME_MODEL model, int cur_level);

int calc_row(const NeighbourTable& t, int cell);
int calc_col(const NeighbourTable& t, int cell);
CellPosition convert_to_position(const NeighbourTable& t, int cell);
uint8_t get_distance(const NeighbourTable& t, int from, int to);
uint8_t get_distance(CellPosition pos1, CellPosition pos2);
uint8_t howfar_from_clicked_cell(const NeighbourTable& t, int basis_cell, int cell);

// The elements of `list` within `gap` of `basis_cell`, in list order (the basis itself included).
std::vector<int> find_neighbor_cells(const NeighbourTable& t, int basis_cell, const std::vector<int>& list, int16_t gap);
// The empty cells a move from `basis_cell` may reach (distance 1 or 2), ascending. `table_board`
// is the search domain: normally every cell in ascending order, which takes the fast path.
std::vector<int> find_available_cells(const NeighbourTable& t, int basis_cell, const std::vector<int>& table_board, PlayerList players);
// Whether side `current_player_index` has at least one move.
bool can_play_more(const NeighbourTable& t, const std::vector<int>& board, PlayerList players, int current_player_index);

}  // namespace Helper
}  // namespace Zenmoor::Game::Battle
