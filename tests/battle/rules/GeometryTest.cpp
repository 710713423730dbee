/*
 * Checks the board's geometry and the queries built on it: sizes, distances, reachable cells,
 * whether a side can move, and the computer's evaluation. Hand-worked positions pin the edges
 * first. Random positions are then loaded into a BattleBoard and into plain lists, and the fast
 * answers are compared with the slow scans of the literal namespace, order included. The last
 * tests cover refused sizes and boards of different sizes used in turn.
 */
#include <gtest/gtest.h>

#include <random>

#include "battle/rules/BattleBoard.h"
#include "battle/rules/Helper.h"
#include "tests/battle/rules/LiteralRules.h"

using namespace Zenmoor::Game::Battle;

// The level-mode rows fit 6 + level / 2 in whole numbers, capped at 28: level 3 gives 7, level 44
// gives 6 + 22 = 28, and level 100 stays at 28. The score mode is 10 at both levels tried.
TEST(BoardGeometry, SizeFollowsModeAndLevel) {
  struct Row {
    GAME_MODEL model;
    int level, size;
  } rows[] = {{GAME_MODEL::CHALLENGE, 1, 6},  {GAME_MODEL::CHALLENGE, 2, 7},   {GAME_MODEL::CHALLENGE, 3, 7},
              {GAME_MODEL::CHALLENGE, 4, 8},  {GAME_MODEL::CHALLENGE, 44, 28}, {GAME_MODEL::CHALLENGE, 100, 28},
              {GAME_MODEL::CLASSICS, 1, 10},  {GAME_MODEL::CLASSICS, 60, 10}};
  for (const Row& r : rows) EXPECT_EQ(Helper::col_count_for(r.model, r.level), r.size) << r.level;
}

TEST(BoardGeometry, NumberingDistanceAndEdges) {
  const NeighbourTable& t = NeighbourTable::For(7);
  EXPECT_EQ(Helper::calc_row(t, 48), 6);
  EXPECT_EQ(Helper::calc_col(t, 48), 6);
  EXPECT_EQ(Helper::convert_to_position(t, 9), (CellPosition{1, 2}));
  // The end of row 0 and the start of row 1 are far apart, not neighbours across the edge.
  EXPECT_EQ(Helper::get_distance(t, 6, 7), 6);
  EXPECT_EQ(Helper::howfar_from_clicked_cell(t, 0, 16), 2);
  std::vector<int> all = literal::all_cells(7);
  // The basis cell is returned too when the list holds it, being at distance 0 from itself. For
  // the same reason a gap of -1 matches nothing.
  EXPECT_EQ(Helper::find_neighbor_cells(t, 48, all, 1), (std::vector<int>{40, 41, 47, 48}));
  // List order is kept, whatever it is.
  EXPECT_EQ(Helper::find_neighbor_cells(t, 48, {48, 3, 41, 40}, 1), (std::vector<int>{48, 41, 40}));
  EXPECT_TRUE(Helper::find_neighbor_cells(t, 48, all, -1).empty());
}

TEST(BoardGeometry, ReachOfCornerAndCentreOnEmptyBoards) {
  BattleBoard b;
  b.prepare(28);
  b.load_position({0}, {});
  auto corner = Helper::find_available_cells(b.table(), 0, b.table_board, b.players());
  // A corner reaches a 3 by 3 block less its own cell, 8 cells; the centre reaches 5 by 5 less its
  // own, 24.
  EXPECT_EQ(corner, (std::vector<int>{1, 2, 28, 29, 30, 56, 57, 58}));
  b.load_position({14 * 28 + 14}, {});
  auto centre = Helper::find_available_cells(b.table(), 14 * 28 + 14, b.table_board, b.players());
  EXPECT_EQ(centre.size(), 24u);
  EXPECT_TRUE(std::is_sorted(centre.begin(), centre.end()));
}

TEST(BoardGeometry, CanPlayMore) {
  BattleBoard b;
  b.prepare(6);
  // The player's only cell is walled in by the computer within distance 2; the computer can move.
  std::vector<int> wall;
  for (int c = 0; c < 36; ++c) {
    // Walling distance 1 alone would not do, since a jump could still land at distance 2.
    if (c != 0 && Helper::get_distance(b.table(), 0, c) <= 2) wall.push_back(c);
  }
  b.load_position({0}, wall);
  EXPECT_FALSE(Helper::can_play_more(b.table(), b.table_board, b.players(), 0));
  EXPECT_TRUE(Helper::can_play_more(b.table(), b.table_board, b.players(), 1));
  // A side without cells cannot move, however empty the board is.
  b.load_position({}, {5});
  EXPECT_FALSE(b.can_move(0));

  // On the largest board a side whose only movable cell has an index above 255 can move.
  b.prepare(28);
  std::vector<int> others;
  for (int c = 0; c < 28 * 28; ++c) {
    // Cell 700 is row 25, column 0, so rows 23 to 27 of columns 0 to 2 stay free around it, and
    // all else but cell 5 is filled. Cell 5 is then stuck, and only 700 can move.
    if (c != 5 && c != 700 && Helper::get_distance(b.table(), 700, c) > 2) others.push_back(c);
  }
  b.load_position({5, 700}, others);
  EXPECT_TRUE(b.can_move(0));
  // With 700 gone the free cells are still there, but out of reach of cell 5.
  b.load_position({5}, others);
  EXPECT_FALSE(b.can_move(0));
}

// The fast queries give exactly what the literal scans give, orders included.
TEST(BoardGeometry, FastQueriesAgreeWithLiteralScans) {
  std::mt19937 rng(12345);
  for (int n = 1; n <= 28; ++n) {
    BattleBoard b;
    b.prepare(n);
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<int> cells = literal::all_cells(n);
      // Shuffling makes the side lists unsorted, so an answer that sorted its sources instead of
      // keeping list order would show up.
      std::shuffle(cells.begin(), cells.end(), rng);
      double fill = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
      // The filled share is split in half between the sides and the rest stays free, giving
      // anything from sparse to nearly full boards.
      size_t used = static_cast<size_t>(fill * cells.size());
      size_t split = used / 2;
      std::vector<std::vector<int>> sides = {{cells.begin(), cells.begin() + split},
                                             {cells.begin() + split, cells.begin() + used}};
      b.load_position(sides[0], sides[1]);
      // From 12 columns up only every third cell is asked, to limit the slow scans. The start
      // shifts with the trial, so trials 0 to 2 between them touch every index. Free cells are
      // asked as well as owned ones.
      for (int c = trial % 3; c < n * n; c += n < 12 ? 1 : 3) {
        ASSERT_EQ(Helper::find_available_cells(b.table(), c, b.table_board, b.players()), literal::available(c, sides, n))
            << "n=" << n << " cell=" << c;
      }
      for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(b.can_move(s), literal::can_move(sides, s, n)) << n;
        // Both sides are evaluated as attacker, the player's included, with the other side's list
        // as the victims.
        auto fast = b.player(s).agent().evaluate(b.table(), b.table_board, b.players(), sides[s], sides[1 - s]);
        auto slow = literal::agent(sides, s, n);
        ASSERT_EQ(fast.cell_scores, slow.cell_scores) << "n=" << n << " side=" << s;
        ASSERT_EQ(fast.best, slow.best) << "n=" << n << " side=" << s;
      }
    }
  }
}

TEST(BoardGeometry, SizesOutsideTheRangeAreRefused) {
  // Sizes run from 1 to 28; 0 and 29 are the first values outside.
  EXPECT_THROW(NeighbourTable::For(0), std::invalid_argument);
  EXPECT_THROW(NeighbourTable::For(29), std::invalid_argument);
  BattleBoard b;
  EXPECT_THROW(b.prepare(-3), std::invalid_argument);
}

// Boards of different sizes side by side: a query on one never changes the answers of the other.
TEST(BoardGeometry, BoardsOfDifferentSizesAnswerIndependently) {
  BattleBoard small, large;
  small.prepare(6);
  large.prepare(28);
  small.load_position({7}, {0});
  large.load_position({7}, {0});
  // The same indexes mean different places: cell 7 is row 1, column 1 on 6 columns, touching cell
  // 0, but row 0, column 7 on 28. An answer worked out with the wrong table would differ.
  const std::vector<std::vector<int>> smallSides = {{7}, {0}}, largeSides = {{7}, {0}};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Helper::find_available_cells(small.table(), 7, small.table_board, small.players()),
              literal::available(7, smallSides, 6));
    EXPECT_TRUE(large.can_move(0));
    EXPECT_EQ(Helper::find_available_cells(large.table(), 7, large.table_board, large.players()),
              literal::available(7, largeSides, 28));
    EXPECT_TRUE(small.can_move(1));
    BattleBoard copy = small;  // a copy keeps its board's geometry
    EXPECT_EQ(copy.col_count(), 6);
    EXPECT_EQ(copy.captures(1, copy.player(0)), (std::vector<int>{0}));
  }
}
