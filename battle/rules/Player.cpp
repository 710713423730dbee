/*
 * Keeps one side's cells in three forms, an ordered list, a byte per cell and a bit set, which
 * add, remove and clear change together so that they agree whichever one a rule reads.
 */
#include "battle/rules/Player.h"

#include <algorithm>
#include <string>

namespace Zenmoor::Game::Battle {

bool Player::add(int cell) {
  if (cell < 0) {
    RulesLog::Write("Refused a negative cell. " + std::to_string(cell));
    return false;
  }
  if (owns(cell)) {
    RulesLog::Write("Already have a cell. " + std::to_string(cell));
    return false;
  }
  // Cell 5 on an empty table makes 64 entries; cell 100 then makes 101.
  if (static_cast<size_t>(cell) >= member_.size()) member_.resize(std::max<size_t>(cell + 1, 64), 0);
  member_[cell] = 1;
  bits_.set(cell);
  cell_indexes_.push_back(cell);
  return true;
}

bool Player::remove(int cell) {
  if (!owns(cell)) return false;
  member_[cell] = 0;
  bits_.reset(cell);
  // The find succeeds because owns() held above. Erasing keeps the remaining order, which the
  // agent's draw between equal sources walks.
  cell_indexes_.erase(std::find(cell_indexes_.begin(), cell_indexes_.end(), cell));
  return true;
}

void Player::clear() {
  cell_indexes_.clear();
  std::fill(member_.begin(), member_.end(), 0);
  bits_.clear();
}

void Player::change_to_agent() {
  state = PLAYER_STATE::AI;
  RulesLog::Write(" change_to_agent() state=" + std::string(ToString(state)));
}

void Player::change_to_human() {
  state = PLAYER_STATE::HUMAN;
  RulesLog::Write(" change_to_human() state=" + std::string(ToString(state)));
}

CellInfo Player::run_agent(const NeighbourTable& t, const std::vector<int>& board, PlayerList players,
                           const std::vector<int>& victim_cells, uint64_t seed) const {
  return agent_.run(t, board, players, cell_indexes_, victim_cells, seed);
}

}  // namespace Zenmoor::Game::Battle
