// One side of a battle: the cells it owns in the order it acquired them, its index (the value it
// writes into the board), whether clicks or the computer move it, and the computer's chooser.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/CellBits.h"
#include "battle/rules/Helper.h"
#include "battle/rules/PlayerAgent.h"

namespace Zenmoor::Game::Battle {

class Player {
 public:
  explicit Player(uint8_t index = 0) : player_index(index) {}

  uint8_t player_index = 0;
  PLAYER_STATE state = PLAYER_STATE::HUMAN;

  const std::vector<int>& cell_indexes() const { return cell_indexes_; }
  bool owns(int cell) const {
    return cell >= 0 && static_cast<size_t>(cell) < member_.size() && member_[cell] != 0;
  }
  // The same cells as one bit per cell, for the opponent's whole-row rules.
  const CellBits& cell_bits() const { return bits_; }
  const PlayerAgent& agent() const { return agent_; }

  // Appends the cell unless already owned (then logs "Already have a cell. {cell}"); negative
  // cells are refused. Returns whether it was added.
  bool add(int cell);
  // Removes the cell if owned; returns whether it was.
  bool remove(int cell);
  void clear();
  void change_to_agent();
  void change_to_human();
  // The agent's move for this side on the board of `t`.
  CellInfo run_agent(const NeighbourTable& t, const std::vector<int>& board, PlayerList players,
                     const std::vector<int>& victim_cells, uint64_t seed) const;

 private:
  std::vector<int> cell_indexes_;
  std::vector<uint8_t> member_;  // by cell: owned or not, so ownership is answered without a scan
  CellBits bits_;
  PlayerAgent agent_;
};

}  // namespace Zenmoor::Game::Battle
