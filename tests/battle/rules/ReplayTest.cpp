#include <gtest/gtest.h>

#include <random>

#include "battle/rules/BattleBoard.h"
#include "tests/battle/rules/LiteralRules.h"

using namespace Zenmoor::Game::Battle;

namespace {

// Legal move sequences of `depth` moves from the position, the side to move alternating (a side
// without a move ends the line there, as a battle would).
uint64_t Perft(const BattleBoard& b, int depth) {
  if (depth == 0) return 1;
  uint64_t total = 0;
  const Player& mover = b.player(b.current_player_index);
  for (int from : mover.cell_indexes()) {
    for (int to : Helper::find_available_cells(b.table(), from, b.table_board, b.players())) {
      BattleBoard next = b;
      next.play_move(from, to, GAME_MODEL::CHALLENGE, false);
      if (next.phase_end() == BattleBoard::Turn::GAME_OVER) {
        total += 1;
      } else {
        total += Perft(next, depth - 1);
      }
    }
  }
  return total;
}

// The same count with the literal list rules.
uint64_t LiteralPerft(std::vector<std::vector<int>> sides, int side, int n, int depth) {
  if (depth == 0) return 1;
  uint64_t total = 0;
  for (int from : sides[side]) {
    for (int to : literal::available(from, sides, n)) {
      auto next = sides;
      auto& mine = next[side];
      auto& theirs = next[1 - side];
      if (literal::distance(from, to, n) == 2) mine.erase(std::find(mine.begin(), mine.end(), from));
      mine.push_back(to);
      for (int c : literal::neighbours(to, theirs, 1, n)) {
        mine.push_back(c);
        theirs.erase(std::find(theirs.begin(), theirs.end(), c));
      }
      total += literal::can_move(next, 1 - side, n) ? LiteralPerft(next, 1 - side, n, depth - 1) : 1;
    }
  }
  return total;
}

}  // namespace

TEST(Replay, MoveCountsFromTheStart) {
  BattleBoard b;
  b.prepare(6);
  b.reset(starting_cells(6, nullptr));
  EXPECT_EQ(Perft(b, 1), 16u);  // two corners, 3 copies and 5 jumps each
  std::vector<std::vector<int>> sides = {b.player(0).cell_indexes(), b.player(1).cell_indexes()};
  for (int depth = 2; depth <= 3; ++depth) EXPECT_EQ(Perft(b, depth), LiteralPerft(sides, 0, 6, depth)) << depth;
  // Pinned so that any change of the rules is a deliberate one.
  EXPECT_EQ(Perft(b, 3), 6318u);
}

// Two computer players on a fixed seed: every choice matches the literal opponent's candidates,
// the lists stay consistent, and the battle ends the same way every time.
TEST(Replay, FixedSeedBattleIsRepeatableAndConsistent) {
  auto play = [](uint32_t seed) {
    std::mt19937 rng(seed);
    BattleBoard b;
    b.prepare(9);
    b.reset(starting_cells(9, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); }));
    std::vector<CellInfo> moves;
    for (int turn = 0; turn < 400; ++turn) {
      const int side = b.current_player_index;
      const Player& mover = b.player(side);
      const Player& victim = b.player(1 - side);
      std::vector<std::vector<int>> sides = {b.player(0).cell_indexes(), b.player(1).cell_indexes()};
      auto fast = mover.agent().evaluate(b.table(), b.table_board, b.players(), mover.cell_indexes(), victim.cell_indexes());
      auto slow = literal::agent(sides, side, 9);
      EXPECT_EQ(fast.cell_scores, slow.cell_scores);
      CellInfo choice = mover.run_agent(b.table(), b.table_board, b.players(), victim.cell_indexes(), rng());
      moves.push_back(choice);
      b.play_move(choice.from_cell, choice.to_cell, GAME_MODEL::CHALLENGE, false);
      std::string why;
      EXPECT_TRUE(b.consistent(&why)) << why;
      if (b.phase_end() == BattleBoard::Turn::GAME_OVER) break;
    }
    EXPECT_EQ(b.step, 2);
    EXPECT_FALSE(b.can_move(b.current_player_index));
    return std::make_tuple(moves, b.count(0), b.count(1));
  };
  auto [moves, p, v] = play(2024);
  auto [moves2, p2, v2] = play(2024);
  EXPECT_EQ(moves, moves2);
  EXPECT_GT(p + v, 4);
  EXPECT_EQ(std::make_tuple(p, v), std::make_tuple(p2, v2));
}
