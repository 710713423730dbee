// The position of a battle and the rules that change it, without timing or views: the board
// lists, both sides, the side to move, the input step, the selection and its targets, the undo
// snapshot. A move comes as timed steps (MoveSteps) that the battle room plays out with their
// pauses; tests, replays and the benchmarks take them all at once (play_move). A value type:
// copies are independent positions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/Helper.h"
#include "battle/rules/MoveSteps.h"
#include "battle/rules/Player.h"

namespace Zenmoor::Game::Battle {

// Points of a score-mode move by the player that converts `captured` cells: 5, 10, 25, ... 325.
int classic_move_score(int captured);
// A player's score-mode move converting 7 or 8 cells raises the gale when the wind run is on.
bool strong_wind_due(int mover_index, GAME_MODEL model, int captured, bool winding);

// Draws integers in [minInclusive, maxExclusive).
using RandomInt = std::function<int(int minInclusive, int maxExclusive)>;

// The four starting cells in the order they are chosen: the computer takes the first two, the
// player the last two. Below 8 columns the corners; otherwise two cells drawn from the top two
// rows and two from the bottom two rows, each more than 2 away from those already chosen (the
// last cell of each band is never drawn). Every distance computed is appended to `distances`.
std::array<int, 4> starting_cells(int colCount, const RandomInt& draw, std::vector<int>* distances = nullptr);

// The board size of a room before its first battle is prepared.
inline constexpr int DEFAULT_COL_COUNT = 7;

class BattleBoard {
 public:
  enum class Turn { HUMAN, AI, GAME_OVER };

  struct MoveResult {
    bool jump = false;
    std::vector<int> captured;  // in the order of the other side's list
    int score = 0;              // points gained (score mode, player's move only)
    bool strong_wind = false;
  };

  BattleBoard();
  BattleBoard(const BattleBoard& o);
  BattleBoard& operator=(const BattleBoard& o);

  // Sizes the board and creates both sides, the computer's as agent. Throws std::invalid_argument
  // for a size outside [MIN_COL_COUNT, MAX_COL_COUNT].
  void prepare(int colCount);
  // Empties every list and places the starting cells; the player moves first, step 0.
  void reset(const std::array<int, 4>& start);

  // Sets up a given position: both lists in order, the player to move, step 0. Throws
  // std::invalid_argument for a cell off the board, listed twice or in both lists.
  void load_position(const std::vector<int>& side0, const std::vector<int>& side1);

  int col_count() const { return table_->colCount(); }
  // The geometry every query about this board takes.
  const NeighbourTable& table() const { return *table_; }
  int cell_count() const { return table_->cellCount(); }
  bool contains(int cell) const { return cell >= 0 && cell < cell_count(); }

  Player& player(int index) { return players_[index]; }
  const Player& player(int index) const { return players_[index]; }
  PlayerList players() const { return PlayerList(ptrs_.data(), ptrs_.size()); }
  // The first side whose index differs from the mover's.
  Player& other(const Player& mover) { return players_[mover.player_index == 0 ? 1 : 0]; }
  int count(int side) const { return static_cast<int>(players_[side].cell_indexes().size()); }

  // Gives the cell to the side. A cell the other side held is taken from it, so that a cell is
  // never in both lists (a virus may claim a move's target just before the mover lands on it).
  void set_board_state(int cell, Player& side);
  // Empties the cell.
  void reset_board(int cell);
  // Gives any cell to the computer.
  void set_board_virus(int cell);
  void refresh_available_cells(int cell);
  std::vector<int> captures(int cell, const Player& mover) const;
  bool can_move(int side) const;

  void take_snapshot();
  // Restores the snapshot into both lists (rebuilt in ascending order) and the board. `his` is
  // left to the caller.
  void restore_snapshot();

  // After a move: hands the turn to the other side; the battle ends when that side cannot move.
  // Sets step to 2 for the computer's turn and for the end, 0 for the player's turn.
  Turn phase_end();

  // Whether the side to move may move from `from` to `to`: its own cell, a free cell at distance 1
  // or 2 of it, both on the board.
  bool allows_move(int from, int to) const;
  // A move of the side to move, to be taken a step at a time with MoveSteps::next on this board;
  // nothing changes before the first step. Throws std::invalid_argument for a move the rules do
  // not allow, saying why.
  MoveSteps begin_move(int from, int to, GAME_MODEL model, bool winding) const;
  // The whole of a move at once (vacate, land, convert), every step of begin_move taken without
  // pauses; throws as begin_move does. Does not change the turn.
  MoveResult play_move(int from, int to, GAME_MODEL model, bool winding);

  // Whether the board values and both lists agree and no cell is in both lists; `why` says where not.
  bool consistent(std::string* why = nullptr) const;

  std::vector<int> board;
  std::vector<int> table_board;
  std::vector<int> available_attack_cells;
  std::vector<int> his_board;
  bool his = false;
  uint8_t current_player_index = 0;
  int step = 0;
  int selected_cell = EMPTY_CELL;

 private:
  void check_cell(int cell) const;
  const NeighbourTable* table_ = &NeighbourTable::For(DEFAULT_COL_COUNT);
  std::array<Player, 2> players_{Player(0), Player(1)};
  std::array<Player*, 2> ptrs_{};
};

}  // namespace Zenmoor::Game::Battle
