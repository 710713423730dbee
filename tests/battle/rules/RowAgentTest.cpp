// The opponent's whole-row choice against the literal list rules: random positions of every size,
// fill and balance, lists in any order, random seeds; and battles in which the sides' bit sets are
// kept up by moves, conversions, viruses and undos.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "battle/rules/BattleBoard.h"
#include "battle/rules/RowAgent.h"
#include "tests/battle/rules/LiteralRules.h"

using namespace Zenmoor::Game::Battle;

namespace {

CellInfo RowChoice(const BattleBoard& b, int side, uint64_t seed) {
  const CellBits* occupants[2] = {&b.player(0).cell_bits(), &b.player(1).cell_bits()};
  return RowAgent::choose(b.table(), b.player(side).cell_bits(), b.player(side).cell_indexes(),
                          b.player(1 - side).cell_bits(), occupants, seed);
}

std::string Describe(const std::vector<std::vector<int>>& sides, int n, int side, uint64_t seed) {
  std::ostringstream s;
  s << "n=" << n << " side=" << side << " seed=" << seed;
  for (int k = 0; k < 2; ++k) {
    s << " side" << k << ":";
    for (int c : sides[k]) s << ' ' << c;
  }
  return s.str();
}

// Checks both sides' choices for a few seeds, through the agent and (`rows`) by the rows directly:
// against the literal rules when `literal` is set, always against the agent's per-cell table
// route (taken for lists that are copies of the sides'), itself checked against the literal rules.
void ExpectLiteralChoices(const BattleBoard& b, std::mt19937_64& rng, bool againstLiteral = true, bool rows = true) {
  const int n = b.col_count();
  const std::vector<std::vector<int>> sides = {b.player(0).cell_indexes(), b.player(1).cell_indexes()};
  for (int side = 0; side < 2; ++side) {
    literal::Evaluation slow;
    if (againstLiteral) {
      slow = literal::agent(sides, side, n);
      ASSERT_EQ(b.can_move(side), literal::can_move(sides, side, n)) << Describe(sides, n, side, 0);
    }
    for (int k = 0; k < 3; ++k) {
      const uint64_t seed = rng();
      const CellInfo viaTable = b.player(side).agent().run(b.table(), b.table_board, b.players(), sides[side], sides[1 - side], seed);
      if (againstLiteral) {
        const CellInfo expect =
            slow.best.empty() ? CellInfo{-1, EMPTY_CELL, EMPTY_CELL} : slow.best[draw_index(seed, slow.best.size())];
        ASSERT_EQ(viaTable, expect) << Describe(sides, n, side, seed);
      }
      if (rows) {
        ASSERT_EQ(RowChoice(b, side, seed), viaTable) << Describe(sides, n, side, seed);
      }
      ASSERT_EQ(b.player(side).run_agent(b.table(), b.table_board, b.players(), b.player(1 - side).cell_indexes(), seed), viaTable)
          << Describe(sides, n, side, seed);
    }
  }
}

}  // namespace

TEST(RowAgent, ChoosesWhatTheLiteralRulesChooseOnRandomPositions) {
  std::mt19937_64 rng(20261223);
  for (int n = 1; n <= 28; ++n) {
    BattleBoard b;
    b.prepare(n);
    const int trials = n <= 10 ? 60 : n <= 18 ? 12 : 6;
    for (int trial = 0; trial < trials; ++trial) {
      std::vector<int> cells = literal::all_cells(n);
      std::shuffle(cells.begin(), cells.end(), rng);
      // From nearly empty to nearly full, from one-sided to balanced: high counts need crowded victims.
      const double fill = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
      const double share = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
      const size_t used = static_cast<size_t>(fill * static_cast<double>(cells.size()));
      const size_t split = static_cast<size_t>(share * static_cast<double>(used));
      b.load_position({cells.begin(), cells.begin() + split}, {cells.begin() + split, cells.begin() + used});
      // The literal rules are slow on large boards: there most positions take the table route.
      ExpectLiteralChoices(b, rng, n <= 12 || trial < 2);
    }
  }
}

TEST(RowAgent, TopValuesAndEdgesAgree) {
  std::mt19937_64 rng(7);
  BattleBoard b;
  b.prepare(28);
  // An empty cell ringed by eight victims, reached by a jump only: worth 8, the top plane.
  b.load_position({10 * 28 + 10, 10 * 28 + 11, 10 * 28 + 12, 11 * 28 + 10, 11 * 28 + 12, 12 * 28 + 10, 12 * 28 + 11,
                   12 * 28 + 12},
                  {13 * 28 + 13, 27 * 28 + 27});
  EXPECT_EQ(RowChoice(b, 1, 1), (CellInfo{8, 13 * 28 + 13, 11 * 28 + 11}));
  ExpectLiteralChoices(b, rng);
  // The last column and row: nothing wraps to the other edge.
  b.load_position({27, 28, 55, 27 * 28}, {0, 27 * 28 + 27, 26 * 28 + 27});
  ExpectLiteralChoices(b, rng);
  // One free cell on a full board.
  std::vector<int> side0, side1;
  for (int c = 1; c < 28 * 28; ++c) (c % 3 == 0 ? side1 : side0).push_back(c);
  b.load_position(side0, side1);
  ExpectLiteralChoices(b, rng);
}

TEST(RowAgent, BattlesKeepTheBitSetsInStepWithTheLists) {
  for (uint32_t game = 0; game < 5; ++game) {
    std::mt19937_64 rng(game * 101 + 3);
    const int n = std::array<int, 5>{8, 11, 16, 23, 28}[game];
    BattleBoard b;
    b.prepare(n);
    b.reset(starting_cells(n, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); }));
    for (int turn = 0; turn < 300; ++turn) {
      const int side = b.current_player_index;
      ExpectLiteralChoices(b, rng, turn % 32 == 0);
      if (HasFatalFailure()) return;
      for (int s = 0; s < 2; ++s) {
        for (int c = 0; c < n * n; ++c) ASSERT_EQ(b.player(s).cell_bits().test(c), b.player(s).owns(c)) << c;
      }
      if (turn % 9 == 4) b.take_snapshot();
      CellInfo choice = b.player(side).run_agent(b.table(), b.table_board, b.players(), b.player(1 - side).cell_indexes(), rng());
      b.play_move(choice.from_cell, choice.to_cell, GAME_MODEL::CHALLENGE, false);
      if (turn % 7 == 3) b.set_board_virus(static_cast<int>(rng() % (n * n)));
      if (turn % 11 == 6) b.reset_board(static_cast<int>(rng() % (n * n)));
      if (turn % 13 == 12) b.restore_snapshot();  // rebuilds both lists in ascending order
      ASSERT_TRUE(b.consistent());
      if (b.phase_end() == BattleBoard::Turn::GAME_OVER) break;
    }
  }
}

TEST(RowAgent, ACellOffTheBoardTakesTheListRules) {
  // A list may hold a cell past the board's end; it counts by its row and column as the literal
  // rules count it (cell 50 of a 7 × 7 board sits below cell 43).
  std::mt19937_64 rng(5);
  BattleBoard b;
  b.prepare(7);
  b.load_position({36, 44}, {0, 8});
  b.player(1).add(50);
  EXPECT_FALSE(b.player(1).cell_bits().all_below(49));
  ExpectLiteralChoices(b, rng, true, false);
  b.player(0).add(1000);
  ExpectLiteralChoices(b, rng, true, false);
}

TEST(CellBits, RowsAcrossWordBoundariesAndCellsPastTheEnd) {
  CellBits bits;
  std::vector<int> cells = {0, 27, 63, 64, 100, 127, 128, 500, 783};
  for (int c : cells) bits.set(c);
  for (int n : {7, 16, 28}) {
    for (int r = 0; r * n + n <= CellBits::CAPACITY && r < n; ++r) {
      uint32_t expect = 0;
      for (int c : cells) {
        if (c >= r * n && c < r * n + n) expect |= uint32_t{1} << (c - r * n);
      }
      EXPECT_EQ(bits.row(r * n, n), expect) << n << " " << r;
    }
  }
  EXPECT_TRUE(bits.all_below(784));
  EXPECT_FALSE(bits.all_below(783));
  EXPECT_TRUE(bits.test(64));
  bits.reset(64);
  EXPECT_FALSE(bits.test(64));
  EXPECT_EQ(bits.row(56, 28), (uint32_t{1} << 7));
  bits.set(2000);
  EXPECT_FALSE(bits.all_below(784));
  bits.reset(2000);
  EXPECT_TRUE(bits.all_below(784));
  EXPECT_EQ(bits.count(), 8);

  CellBits rows;
  rows.set_row(60, 0x0FFFFFFFu);  // cells 60 to 87, across a word boundary
  rows.set_row(756, 1u << 27);    // cell 783
  EXPECT_EQ(rows.count(), 29);
  EXPECT_EQ(rows.test_on_board(59) + rows.test_on_board(60) + rows.test_on_board(87) + rows.test_on_board(88), 2);
  EXPECT_EQ(rows.test_on_board(783), 1);
  rows |= bits;
  EXPECT_EQ(rows.count(), 29 + 8 - 2);  // 63 and 783 are in both
  bits.clear();
  EXPECT_TRUE(bits.all_below(0));
  EXPECT_EQ(bits.count(), 0);
}

namespace {
struct BattleRecord {
  int moves = 0;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over every move's cells
  int count0 = 0, count1 = 0;
};

// Both sides played by the computer on a seeded board, each choice drawn with the next seed.
// `byTable`: the lists are passed as copies, which takes the agent's per-cell table route.
BattleRecord ComputerBattle(int n, uint64_t seed, bool byTable) {
  std::mt19937_64 rng(seed);
  BattleBoard b;
  b.prepare(n);
  b.reset(starting_cells(n, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); }));
  BattleRecord rec;
  for (; rec.moves < 5000; ++rec.moves) {
    const int side = b.current_player_index;
    const Player& mover = b.player(side);
    const Player& victim = b.player(1 - side);
    const uint64_t draw = rng();
    CellInfo c = byTable ? mover.agent().run(b.table(), b.table_board, b.players(), std::vector<int>(mover.cell_indexes()),
                                             std::vector<int>(victim.cell_indexes()), draw)
                         : mover.run_agent(b.table(), b.table_board, b.players(), victim.cell_indexes(), draw);
    for (int cell : {c.from_cell, c.to_cell}) rec.hash = (rec.hash ^ static_cast<uint64_t>(cell)) * 1099511628211ull;
    b.play_move(c.from_cell, c.to_cell, GAME_MODEL::CHALLENGE, false);
    if (b.phase_end() == BattleBoard::Turn::GAME_OVER) {
      ++rec.moves;
      break;
    }
  }
  rec.count0 = b.count(0);
  rec.count1 = b.count(1);
  return rec;
}
}  // namespace

// Seeded computer battles pinned move for move (the figures come from the per-cell table route),
// so that any change of the rules or of the draws is a deliberate one.
TEST(RowAgent, SeededBattlesPlayAsPinned) {
  struct Golden {
    int n;
    uint64_t seed;
    int moves;
    uint64_t hash;
    int count0, count1;
  };
  for (const Golden& g : {Golden{9, 1, 108, 16806510933866565533ull, 42, 39},
                          Golden{16, 2, 297, 2177615797582758204ull, 128, 111},
                          Golden{28, 3, 909, 2179296441265446360ull, 372, 408}}) {
    BattleRecord r = ComputerBattle(g.n, g.seed, false);
    EXPECT_EQ(r.moves, g.moves) << g.n;
    EXPECT_EQ(r.hash, g.hash) << g.n;
    EXPECT_EQ(std::make_pair(r.count0, r.count1), std::make_pair(g.count0, g.count1)) << g.n;
  }
  // The table route plays the small one the same way.
  BattleRecord byTable = ComputerBattle(9, 1, true);
  EXPECT_EQ(byTable.hash, 16806510933866565533ull);
}
