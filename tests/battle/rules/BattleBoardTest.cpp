/*
 * Drives BattleBoard through set-ups, moves, turn changes, snapshots and refused input, and reads
 * the result back from the board array and the two cell lists. Tests size the board with prepare
 * and then fill it with reset or load_position before they move. A cell's owner is held twice, in
 * the array and in a player's list, so many tests end with consistent(), which checks that the two
 * still agree. List order is asserted too, because captures are made in the order of the victim's
 * list.
 */
#include <gtest/gtest.h>

#include <random>

#include "battle/rules/BattleBoard.h"

using namespace Zenmoor::Game::Battle;

// Below 8 columns the cells are the fixed corners, so a throwing draw proves that none is made.
// For n = 6 they are 0, n - 1 = 5, n * (n - 1) = 30 and n * n - 1 = 35, the top pair going to side
// 1.
TEST(BattleBoard, SmallBoardsStartInTheCorners) {
  BattleBoard b;
  b.prepare(Helper::col_count_for(GAME_MODEL::CHALLENGE, 1));
  b.reset(starting_cells(6, [](int, int) -> int { throw std::logic_error("no draw below 8 columns"); }));
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{0, 5}));
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{30, 35}));
  EXPECT_EQ(b.player(1).state, PLAYER_STATE::AI);
  EXPECT_EQ(b.current_player_index, 0);
  EXPECT_EQ(b.step, 0);
  EXPECT_EQ(b.selected_cell, EMPTY_CELL);
  EXPECT_EQ(b.board[0], 1);
  EXPECT_EQ(b.board[35], 0);
  EXPECT_EQ(b.board[1], EMPTY_CELL);
  EXPECT_TRUE(b.consistent());
}

// Each band is two rows. For n = 8 the first pair falls in 0 to 14 and the second in 48 to 62.
// Every pair must be more than 2 apart, so no starting cell lies within one move of another.
TEST(BattleBoard, LargeBoardsStartInTheBandsApart) {
  for (int n : {8, 13, 28}) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
      std::mt19937 rng(seed);
      std::vector<int> distances;
      // The draw's upper bound is exclusive, while uniform_int_distribution includes both ends,
      // hence hi - 1.
      auto cells = starting_cells(
          n, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); }, &distances);
      for (int i = 0; i < 2; ++i) {
        EXPECT_GE(cells[i], 0);
        EXPECT_LT(cells[i], 2 * n - 1);  // the band's last cell is never drawn
        EXPECT_GE(cells[i + 2], n * n - 2 * n);
        EXPECT_LT(cells[i + 2], n * n - 1);
      }
      const NeighbourTable& t = NeighbourTable::For(n);
      for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) EXPECT_GT(Helper::get_distance(t, cells[i], cells[j]), 2) << n << " " << seed;
      }
      EXPECT_GE(distances.size(), 5u);
    }
  }
}

TEST(BattleBoard, CopyKeepsTheSourceAndConvertsInListOrder) {
  BattleBoard b;
  b.prepare(10);
  // Target 44 touches the computer's 35, 53 and 43 (listed in that order); 65 is too far.
  b.load_position({33}, {35, 65, 53, 43});
  auto r = b.play_move(33, 44, GAME_MODEL::CLASSICS, false);
  EXPECT_FALSE(r.jump);
  EXPECT_EQ(r.captured, (std::vector<int>{35, 53, 43}));
  EXPECT_EQ(r.score, 50);
  EXPECT_FALSE(r.strong_wind);
  // The mover's list keeps the source, then gains the target, then the captured cells in the order
  // the victim listed them.
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{33, 44, 35, 53, 43}));
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{65}));
  EXPECT_TRUE(b.consistent());
}

TEST(BattleBoard, JumpVacatesTheSource) {
  BattleBoard b;
  b.prepare(10);
  // 42 is row 4, column 2 and 62 is row 6, column 2: a distance of 2 makes the move a jump.
  b.load_position({42}, {});
  auto r = b.play_move(42, 62, GAME_MODEL::CHALLENGE, true);
  EXPECT_TRUE(r.jump);
  EXPECT_EQ(r.score, 0);  // no points outside the score mode
  EXPECT_EQ(b.board[42], EMPTY_CELL);
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{62}));
  EXPECT_TRUE(b.consistent());
}

TEST(BattleBoard, ClassicScoreAndStrongWind) {
  struct Row {
    int captured, score;
  } rows[] = {{0, 5}, {1, 10}, {2, 25}, {3, 50}, {8, 325}};
  // The rows fit 5 * (captured * captured + 1): three captures give 5 * 10 = 50, eight give 5 * 65
  // = 325.
  for (const Row& r : rows) EXPECT_EQ(classic_move_score(r.captured), r.score);
  // The wind needs all four conditions at once: side 0, the score mode, at least 7 captures and
  // the wind run. Each refusal below breaks just one of them.
  EXPECT_TRUE(strong_wind_due(0, GAME_MODEL::CLASSICS, 7, true));
  EXPECT_FALSE(strong_wind_due(0, GAME_MODEL::CLASSICS, 6, true));
  EXPECT_FALSE(strong_wind_due(0, GAME_MODEL::CLASSICS, 8, false));
  EXPECT_FALSE(strong_wind_due(1, GAME_MODEL::CLASSICS, 8, true));
  EXPECT_FALSE(strong_wind_due(0, GAME_MODEL::CHALLENGE, 8, true));

  BattleBoard b;
  b.prepare(10);
  // The eight computer cells are the full ring round 34. The jump from 22 passes over them, so
  // occupied cells in between do not block a move.
  b.load_position({22}, {23, 24, 25, 33, 35, 43, 44, 45});
  auto r = b.play_move(22, 34, GAME_MODEL::CLASSICS, true);
  EXPECT_EQ(r.captured.size(), 8u);
  EXPECT_EQ(r.score, 325);
  EXPECT_TRUE(r.strong_wind);
}

TEST(BattleBoard, ACellIsNeverInBothLists) {
  BattleBoard b;
  b.prepare(8);
  b.load_position({9}, {50});
  // A virus takes the committed target just before the player lands on it: the player takes it back.
  b.set_board_virus(10);
  b.set_board_state(10, b.player(0));
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{9, 10}));
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{50}));
  // The virus also takes a cell the player owns: 9 leaves the player's list and goes to the end of
  // the computer's.
  b.set_board_virus(9);
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{50, 9}));
  // Clearing a cell must drop it from its owner's list as well as from the array.
  b.reset_board(50);
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{9}));
  std::string why;
  EXPECT_TRUE(b.consistent(&why)) << why;
}

TEST(BattleBoard, TurnChangeEndsTheBattleWhenTheNextSideIsStuck) {
  BattleBoard b;
  b.prepare(6);
  b.load_position({0}, {35});
  // Step 0 goes with the player's turn and step 2 with the computer's; phase_end switches side and
  // step together.
  EXPECT_EQ(b.phase_end(), BattleBoard::Turn::AI);
  EXPECT_EQ(b.step, 2);
  EXPECT_EQ(b.current_player_index, 1);
  EXPECT_EQ(b.phase_end(), BattleBoard::Turn::HUMAN);
  EXPECT_EQ(b.step, 0);

  // The computer has no cell left: the battle ends on its turn, whatever the player could do.
  b.load_position({0, 1}, {});
  EXPECT_EQ(b.phase_end(), BattleBoard::Turn::GAME_OVER);
  // The step has already moved on to the computer's when the end is found.
  EXPECT_EQ(b.step, 2);
}

TEST(BattleBoard, SnapshotRestoresBothListsInAscendingOrder) {
  BattleBoard b;
  b.prepare(7);
  b.load_position({40, 8, 30}, {20, 3});
  b.take_snapshot();
  b.play_move(30, 21, GAME_MODEL::CHALLENGE, false);
  b.set_board_virus(40);
  b.restore_snapshot();
  // The lists were loaded as 40, 8, 30 and 20, 3, so a restore does not bring back acquisition
  // order. Captures made after it may therefore come in another order than before.
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{8, 30, 40}));
  EXPECT_EQ(b.player(1).cell_indexes(), (std::vector<int>{3, 20}));
  EXPECT_TRUE(b.consistent());
}

TEST(BattleBoard, IllegalMovesAndPositionsAreRefused) {
  BattleBoard b;
  b.prepare(7);
  // Cell 24 is row 3, column 3 of 7, and the last cell is 48. The player is to move, so 0 is the
  // opponent's, 27 is three columns away and 49 is one past the end.
  b.load_position({24}, {0});
  EXPECT_THROW(b.play_move(0, 1, GAME_MODEL::CHALLENGE, false), std::invalid_argument);   // not the mover's
  EXPECT_THROW(b.play_move(24, 27, GAME_MODEL::CHALLENGE, false), std::invalid_argument);  // too far
  EXPECT_THROW(b.play_move(24, 49, GAME_MODEL::CHALLENGE, false), std::invalid_argument);  // off the board
  EXPECT_THROW(b.play_move(24, 24, GAME_MODEL::CHALLENGE, false), std::invalid_argument);  // occupied
  EXPECT_TRUE(b.consistent());
  // A position may not name a cell twice, whether within one side or across both, nor a cell off
  // the board.
  EXPECT_THROW(b.load_position({1, 1}, {}), std::invalid_argument);
  EXPECT_THROW(b.load_position({1}, {1}), std::invalid_argument);
  EXPECT_THROW(b.load_position({-1}, {}), std::invalid_argument);
  EXPECT_THROW(b.set_board_virus(49), std::invalid_argument);
}
