#include <gtest/gtest.h>

#include "battle/rules/BattleBoard.h"

using namespace Zenmoor::Game::Battle;

namespace {
// The computer (side 1) to move on a 10 × 10 board.
BattleBoard Position(const std::vector<int>& player, const std::vector<int>& computer) {
  BattleBoard b;
  b.prepare(10);
  b.load_position(player, computer);
  return b;
}
}  // namespace

TEST(PlayerAgent, SourcesTiedOnTheBestValueAreDrawnEvenly) {
  // 11 -> 12 and 86 -> 87 are copies converting three cells each (value 4); 50's best is the jump
  // to 32 touching 23 (value 1), which comes before its copies of the same value.
  BattleBoard b = Position({3, 13, 23, 78, 88, 98}, {11, 50, 86});
  const Player& ai = b.player(1);
  auto ev = ai.agent().evaluate(b.table(), b.table_board, b.players(), ai.cell_indexes(), b.player(0).cell_indexes());
  EXPECT_EQ(ev.cell_scores, (std::vector<CellInfo>{{4, 11, 12}, {1, 50, 32}, {4, 86, 87}}));
  EXPECT_EQ(ev.best, (std::vector<CellInfo>{{4, 11, 12}, {4, 86, 87}}));

  int first = 0, second = 0;
  for (uint64_t seed = 0; seed < 1000; ++seed) {
    CellInfo c = ai.run_agent(b.table(), b.table_board, b.players(), b.player(0).cell_indexes(), seed * 7919 + 1);
    if (c == CellInfo{4, 11, 12}) ++first;
    else if (c == CellInfo{4, 86, 87}) ++second;
    else ADD_FAILURE() << "unexpected choice " << c.from_cell << "->" << c.to_cell;
  }
  EXPECT_GT(first, 400);
  EXPECT_GT(second, 400);
}

TEST(PlayerAgent, LowestTargetWinsTiesAndCopiesBeatEqualJumps) {
  // From 33: the jump to 13 converts 2, 3, 4 (value 3, three rows away from the source), the
  // copy to 43 converts 53 and 54 (value 3): the lower index wins.
  BattleBoard b = Position({2, 3, 4, 53, 54}, {33});
  const Player& ai = b.player(1);
  EXPECT_EQ(ai.agent().calc_score(b.table(), 33, 13, b.player(0).cell_indexes()), 3);
  EXPECT_EQ(ai.agent().calc_score(b.table(), 33, 43, b.player(0).cell_indexes()), 3);
  EXPECT_EQ(ai.run_agent(b.table(), b.table_board, b.players(), b.player(0).cell_indexes(), 1), (CellInfo{3, 33, 13}));

  // Nothing to convert anywhere: a copy (value 1) is played, to the lowest free neighbour.
  BattleBoard quiet = Position({99}, {44});
  EXPECT_EQ(quiet.player(1).run_agent(quiet.table(), quiet.table_board, quiet.players(), {99}, 5), (CellInfo{1, 44, 33}));
}

TEST(PlayerAgent, NoMoveGivesAnEmptyAnswer) {
  BattleBoard b = Position({}, {});
  EXPECT_EQ(b.player(1).run_agent(b.table(), b.table_board, b.players(), {}, 1), (CellInfo{-1, EMPTY_CELL, EMPTY_CELL}));
}
