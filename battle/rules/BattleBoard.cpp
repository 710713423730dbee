/*
 * Keeps the state of a battle and applies its rules: who owns each cell, where a piece may go,
 * what it captures and whose turn it is. Ownership is stored twice, by cell in board and as a cell
 * list in each player, and the setters change both together. prepare must come first because it
 * supplies the neighbour table; reset or load_position then places the pieces. A move is checked
 * by begin_move, carried out by play_move step by step, and phase_end passes the turn.
 */
#include "battle/rules/BattleBoard.h"

#include <algorithm>
#include <stdexcept>

namespace Zenmoor::Game::Battle {

// No capture scores 5, three captures score 3 * 3 * 5 + 5 = 50.
int classic_move_score(int captured) { return captured * captured * 5 + 5; }

bool strong_wind_due(int mover_index, GAME_MODEL model, int captured, bool winding) {
  // Takes at least 7 captures by side 0 in the classic mode.
  return mover_index == 0 && model == GAME_MODEL::CLASSICS && captured > 6 && winding;
}

// The order of the result matters: reset gives the first two cells to side 1 and the last two to
// side 0.
std::array<int, 4> starting_cells(int colCount, const RandomInt& draw, std::vector<int>* distances) {
  const int n = colCount;
  // Small boards use the corners: for n = 6 these are 0, 5, 30 and 35. Nothing is drawn and
  // distances stays untouched.
  if (n < 8) return {0, n - 1, n * n - n, n * n - 1};
  const NeighbourTable& t = NeighbourTable::For(n);
  std::array<int, 4> chosen{};
  int count = 0;
  chosen[count++] = draw(0, 2 * n - 1);
  // Each band holds far more acceptable cells than needed; the cap only guards a broken draw.
  for (int attempts = 0; count < 4; ++attempts) {
    if (attempts > 1'000'000) throw std::runtime_error("starting cells: the draw never gives a free cell");
    // The first two cells come from the top two rows and the others from the bottom two: for n =
    // 8, 0 to 15 and 48 to 63.
    int candidate = count < 2 ? draw(0, 2 * n - 1) : draw(n * n - 2 * n, n * n - 1);
    if (!t.contains(candidate)) throw std::out_of_range("starting cells: draw outside the board");
    // A repeated cell is drawn again before any distance is recorded.
    if (std::find(chosen.begin(), chosen.begin() + count, candidate) != chosen.begin() + count) continue;
    bool accept = true;
    for (int i = 0; i < count; ++i) {
      int dis = t.distance(chosen[i], candidate);
      if (distances) distances->push_back(dis);
      // Distance 2 is a jump, so accepted cells lie at least 3 apart and no piece starts within
      // one move of another. Distances of rejected candidates are recorded too, up to the one that
      // ruled them out.
      if (dis <= 2) {
        accept = false;
        break;
      }
    }
    if (accept) chosen[count++] = candidate;
  }
  return chosen;
}

BattleBoard::BattleBoard() { ptrs_ = {&players_[0], &players_[1]}; }

BattleBoard::BattleBoard(const BattleBoard& o)
    : board(o.board),
      table_board(o.table_board),
      available_attack_cells(o.available_attack_cells),
      his_board(o.his_board),
      his(o.his),
      current_player_index(o.current_player_index),
      step(o.step),
      selected_cell(o.selected_cell),
      table_(o.table_),
      players_(o.players_) {
  // The pointers must refer to this object's own players; copying them from o would tie the new
  // board to the old one.
  ptrs_ = {&players_[0], &players_[1]};
}

// ptrs_ is left out on purpose: it already points at this object's players_, whose elements are
// assigned in place and keep their addresses.
BattleBoard& BattleBoard::operator=(const BattleBoard& o) {
  if (this != &o) {
    board = o.board;
    table_board = o.table_board;
    available_attack_cells = o.available_attack_cells;
    his_board = o.his_board;
    his = o.his;
    current_player_index = o.current_player_index;
    step = o.step;
    selected_cell = o.selected_cell;
    table_ = o.table_;
    players_ = o.players_;
  }
  return *this;
}

// Looks up the table first, so a rejected size throws before anything changes. The board is left
// empty until reset or load_position fills it.
void BattleBoard::prepare(int colCount) {
  table_ = &NeighbourTable::For(colCount);  // validates the size
  players_ = {Player(0), Player(1)};
  board.clear();
  table_board.clear();
  available_attack_cells.clear();
}

void BattleBoard::reset(const std::array<int, 4>& start) {
  // All cells are checked before the first change, so a bad one throws and leaves the position as
  // it was.
  for (int c : start) check_cell(c);
  for (auto& p : players_) p.clear();
  players_[1].add(start[0]);
  players_[1].add(start[1]);
  players_[0].add(start[2]);
  players_[0].add(start[3]);
  players_[1].change_to_agent();
  const int n = cell_count();
  board.assign(n, EMPTY_CELL);
  his_board.assign(n, EMPTY_CELL);
  table_board.resize(n);
  // Lists each cell index once, 0 to n - 1; the move searches take it as their set of cells.
  for (int c = 0; c < n; ++c) table_board[c] = c;
  available_attack_cells.clear();
  for (const auto& p : players_) {
    for (int c : p.cell_indexes()) board[c] = p.player_index;
  }
  his = false;
  step = 0;
  current_player_index = 0;
  selected_cell = EMPTY_CELL;
}

void BattleBoard::load_position(const std::vector<int>& side0, const std::vector<int>& side1) {
  const int n = cell_count();
  // The position is first built in this local copy, so a cell that is off the board or listed
  // twice throws while the current position is still intact.
  std::vector<int> owner(n, EMPTY_CELL);
  const std::vector<int>* sides[2] = {&side0, &side1};
  for (int s = 0; s < 2; ++s) {
    for (int c : *sides[s]) {
      check_cell(c);
      // Tested before the general check, so a repeat within one list and a clash between the lists
      // get different messages.
      if (owner[c] == s) throw std::invalid_argument("cell " + std::to_string(c) + " is listed twice");
      if (owner[c] != EMPTY_CELL) throw std::invalid_argument("cell " + std::to_string(c) + " is in both lists");
      owner[c] = s;
    }
  }
  for (auto& p : players_) p.clear();
  for (int s = 0; s < 2; ++s) {
    for (int c : *sides[s]) players_[s].add(c);
  }
  if (players_[1].state != PLAYER_STATE::AI) players_[1].state = PLAYER_STATE::AI;
  board = owner;
  his_board.assign(n, EMPTY_CELL);
  table_board.resize(n);
  for (int c = 0; c < n; ++c) table_board[c] = c;
  available_attack_cells.clear();
  his = false;
  step = 0;
  current_player_index = 0;
  selected_cell = EMPTY_CELL;
}

void BattleBoard::check_cell(int cell) const {
  if (!contains(cell)) {
    throw std::invalid_argument("cell " + std::to_string(cell) + " is outside the " + std::to_string(col_count()) +
                                " x " + std::to_string(col_count()) + " board");
  }
}

void BattleBoard::set_board_state(int cell, Player& side) {
  check_cell(cell);
  board[cell] = side.player_index;
  // Taking the cell from the opponent keeps it in at most one list, which consistent() checks.
  // side must be one of this board's own players.
  other(side).remove(cell);
  side.add(cell);
}

void BattleBoard::reset_board(int cell) {
  check_cell(cell);
  for (auto& p : players_) p.remove(cell);
  board[cell] = EMPTY_CELL;
}

void BattleBoard::set_board_virus(int cell) {
  check_cell(cell);
  // Clearing both lists also covers a cell side 1 already holds, which is then not added a second
  // time.
  for (auto& p : players_) p.remove(cell);
  board[cell] = 1;
  players_[1].add(cell);
}

void BattleBoard::refresh_available_cells(int cell) {
  available_attack_cells.clear();
  // A cell off the board simply leaves the list empty, with no exception.
  if (contains(cell)) available_attack_cells = Helper::find_available_cells(*table_, cell, table_board, players());
}

std::vector<int> BattleBoard::captures(int cell, const Player& mover) const {
  // Only the opponent's cells are handed to the search, so the mover's own pieces play no part.
  // The board is not changed.
  const Player& o = players_[mover.player_index == 0 ? 1 : 0];
  return Helper::find_neighbor_cells(*table_, cell, o.cell_indexes(), 1);
}

bool BattleBoard::can_move(int side) const {
  return Helper::can_play_more(*table_, table_board, players(), side);
}

void BattleBoard::take_snapshot() {
  // Only cell ownership is saved; the current side, step and selection are not part of the
  // snapshot.
  his_board.resize(board.size());
  std::copy(board.begin(), board.end(), his_board.begin());
}

void BattleBoard::restore_snapshot() {
  // The smaller size bounds the loop, so a snapshot of another length cannot lead to reading or
  // writing past either array.
  const int n = std::min<int>(static_cast<int>(his_board.size()), cell_count());
  for (int i = 0; i < n; ++i) {
    // Each cell is removed from both lists before being given back, so the lists match board again
    // whatever was played since the snapshot.
    for (auto& p : players_) p.remove(i);
    int s = his_board[i];
    if (s == 1) {
      players_[1].add(i);
      board[i] = 1;
    } else if (s == 0) {
      players_[0].add(i);
      board[i] = 0;
    } else {
      board[i] = EMPTY_CELL;
    }
  }
}

BattleBoard::Turn BattleBoard::phase_end() {
  current_player_index = current_player_index == 0 ? 1 : 0;
  Turn turn;
  // The side is switched first, so this asks about the player now to move: if that side is stuck
  // the battle ends, even if the other could still play.
  if (!can_move(current_player_index)) {
    step = 2;
    turn = Turn::GAME_OVER;
  } else if (players_[current_player_index].state == PLAYER_STATE::AI) {
    step = 2;
    turn = Turn::AI;
  } else {
    step = 0;
    turn = Turn::HUMAN;
  }
  available_attack_cells.clear();
  return turn;
}

bool BattleBoard::allows_move(int from, int to) const {
  if (!contains(from) || !contains(to) || !players_[current_player_index].owns(from)) return false;
  // Computed afresh instead of read from available_attack_cells, which belongs to the last
  // refreshed cell and may not match from.
  auto targets = Helper::find_available_cells(*table_, from, table_board, players());
  return std::find(targets.begin(), targets.end(), to) != targets.end();
}

MoveSteps BattleBoard::begin_move(int from, int to, GAME_MODEL model, bool winding) const {
  check_cell(from);
  check_cell(to);
  // allows_move would refuse this as well, but only with false; the separate test gives the exact
  // reason.
  if (!players_[current_player_index].owns(from)) {
    throw std::invalid_argument("cell " + std::to_string(from) + " is not a cell of side " +
                                std::to_string(current_player_index));
  }
  if (!allows_move(from, to)) {
    throw std::invalid_argument("cell " + std::to_string(to) + " is not a target of cell " + std::to_string(from));
  }
  // Nothing on the board has changed yet; the changes come as the caller runs the returned steps.
  // A distance of 2 marks a jump.
  return MoveSteps(from, to, current_player_index, table_->distance(from, to) == 2, model, winding);
}

BattleBoard::MoveResult BattleBoard::play_move(int from, int to, GAME_MODEL model, bool winding) {
  MoveSteps steps = begin_move(from, to, model, winding);
  MoveResult r;
  r.jump = steps.jump();
  // Runs the steps without pauses, each acting on this board, and gathers the outcome from their
  // kinds. The capture count is read once they are finished.
  while (std::optional<MoveStep> step = steps.next(*this)) {
    if (step->kind == MoveStep::Kind::SCORE) r.score = step->points;
    if (step->kind == MoveStep::Kind::GALE) r.strong_wind = true;
  }
  r.captured = steps.captured();
  return r;
}

bool BattleBoard::consistent(std::string* why) const {
  auto fail = [&](std::string msg) {
    if (why) *why = std::move(msg);
    return false;
  };
  // Checked first, because the loop below indexes board up to cell_count().
  if (static_cast<int>(board.size()) != cell_count()) return fail("board has the wrong length");
  for (int c = 0; c < cell_count(); ++c) {
    bool a = players_[0].owns(c), b = players_[1].owns(c);
    if (a && b) return fail("cell " + std::to_string(c) + " is in both lists");
    // The lists decide what board should hold: 0 for side 0, 1 for side 1, otherwise EMPTY_CELL.
    // The first mismatch ends the check and is described in why, if given.
    int expect = a ? 0 : b ? 1 : EMPTY_CELL;
    if (board[c] != expect) {
      return fail("cell " + std::to_string(c) + " board value " + std::to_string(board[c]) + ", lists say " +
                  std::to_string(expect));
    }
  }
  // The loop above visits only valid cells, so a list entry off the board would go unnoticed
  // without this pass.
  for (const auto& p : players_) {
    for (int c : p.cell_indexes()) {
      if (!contains(c)) return fail("cell " + std::to_string(c) + " is off the board");
    }
  }
  return true;
}

}  // namespace Zenmoor::Game::Battle
