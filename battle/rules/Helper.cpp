/*
 * Answers distance, neighbour and free-move questions from the table passed in and the sides' own
 * cell sets, so nothing here has to be kept in step with the board. Queries take a fast path
 * through the table's precomputed distances and reach lists when cells are on the board and the
 * search list covers all of it. Otherwise they fall back to computing rows and columns cell by
 * cell. can_play_more goes one step further and hands crowded boards to RowAgent.
 */
#include "battle/rules/Helper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/rules/Player.h"
#include "battle/rules/RowAgent.h"

namespace Zenmoor::Game::Battle::Helper {

namespace {
bool OwnedByAny(PlayerList players, int cell) {
  for (const Player* p : players) {
    if (p && p->owns(cell)) return true;
  }
  return false;
}

// Whether `list` is the ascending list of every cell of the board (the usual search domain).
bool IsFullDomain(const std::vector<int>& list, const NeighbourTable& t) {
  // Release builds compare only the size and both ends, because this runs on each query; whoever
  // builds the list must keep it ascending and free of duplicates. Debug builds walk all of it.
  if (static_cast<int>(list.size()) != t.cellCount()) return false;
  if (list.empty()) return true;
  if (list.front() != 0 || list.back() != t.cellCount() - 1) return false;
#ifndef NDEBUG
  for (int i = 0; i < t.cellCount(); ++i) {
    if (list[i] != i) return false;
  }
#endif
  return true;
}
}  // namespace

bool is_full_domain(const NeighbourTable& t, const std::vector<int>& list) { return IsFullDomain(list, t); }

int col_count_for(GAME_MODEL model, int cur_level) {
  if (model == GAME_MODEL::CLASSICS) return 10;
  // Grows one column every two levels: level 5 gives 2 + 6 = 8, and from level 44 on the cap
  // holds.
  return std::min(cur_level / 2 + 6, MAX_COL_COUNT);
}

int calc_row(const NeighbourTable& t, int cell) { return cell / t.colCount(); }
int calc_col(const NeighbourTable& t, int cell) { return cell % t.colCount(); }

CellPosition convert_to_position(const NeighbourTable& t, int cell) {
  return {static_cast<float>(calc_row(t, cell)), static_cast<float>(calc_col(t, cell))};
}

uint8_t get_distance(CellPosition pos1, CellPosition pos2) {
  float d = std::max(std::fabs(pos1.x - pos2.x), std::fabs(pos1.y - pos2.y));
  // Capped before the cast, since converting a float beyond the range of uint8_t is undefined.
  // Positions (0, 0) and (2, 1) are 2 apart, as a diagonal step counts once.
  return static_cast<uint8_t>(std::min(d, 255.0f));
}

uint8_t get_distance(const NeighbourTable& t, int from, int to) {
  // The table is indexed by cell, so both must be on the board. Others still get an answer by
  // arithmetic: with 7 columns, cell 49 counts as row 7, column 0, and is 7 away from cell 0.
  if (t.contains(from) && t.contains(to)) return static_cast<uint8_t>(t.distance(from, to));
  return get_distance(convert_to_position(t, from), convert_to_position(t, to));
}

uint8_t howfar_from_clicked_cell(const NeighbourTable& t, int basis_cell, int cell) {
  return get_distance(t, basis_cell, cell);
}

std::vector<int> find_neighbor_cells(const NeighbourTable& t, int basis_cell, const std::vector<int>& list,
                                     int16_t gap) {
  std::vector<int> out;
  if (gap < 0) return out;
  if (t.contains(basis_cell)) {
    for (int c : list) {
      if (t.contains(c) ? t.distance(basis_cell, c) <= gap : get_distance(t, basis_cell, c) <= gap) out.push_back(c);
    }
    return out;
  }
  CellPosition base = convert_to_position(t, basis_cell);
  for (int c : list) {
    if (get_distance(base, convert_to_position(t, c)) <= gap) out.push_back(c);
  }
  return out;
}

std::vector<int> find_available_cells(const NeighbourTable& t, int basis_cell, const std::vector<int>& table_board,
                                      PlayerList players) {
  std::vector<int> out;
  if (t.contains(basis_cell) && IsFullDomain(table_board, t)) {
    // The reach list already holds just the cells near the basis, so only occupancy is left to
    // test, whatever the board's size.
    const auto& r = t.reach(basis_cell);
    out.reserve(r.count);
    for (int i = 0; i < r.count; ++i) {
      int c = r.cells[i];
      if (!OwnedByAny(players, c)) out.push_back(c);
    }
    return out;
  }
  out = find_neighbor_cells(t, basis_cell, table_board, 2);
  // Filtering after the distance test keeps the order of table_board, and a partial list limits
  // the answer to its own cells.
  std::erase_if(out, [&](int c) { return OwnedByAny(players, c); });
  return out;
}

bool can_play_more(const NeighbourTable& t, const std::vector<int>& board, PlayerList players,
                   int current_player_index) {
  if (current_player_index < 0 || current_player_index >= static_cast<int>(players.size())) return false;
  const Player* side = players[current_player_index];
  if (!side) return false;
  const bool fast = IsFullDomain(board, t);
  // With every cell on the board the sides' bit sets can answer for the whole board at once.
  std::optional<RowAgent::Occupants> occupants;
  if (fast) occupants = RowAgent::occupants_on_board(players, t);
  int scanned = 0;
  for (int cell : side->cell_indexes()) {
    // A move is usually found next to the first few cells; past them (a crowded board) the rows answer.
    if (occupants && ++scanned > 4) return RowAgent::has_move(t, side->cell_bits(), occupants->span());
    if (fast && t.contains(cell)) {
      const auto& r = t.reach(cell);
      for (int i = 0; i < r.count; ++i) {
        if (!OwnedByAny(players, r.cells[i])) return true;
      }
    } else if (!find_available_cells(t, cell, board, players).empty()) {
      return true;
    }
  }
  return false;
}

}  // namespace Zenmoor::Game::Battle::Helper
