/*
 * Checks that a move played step by step gives the right steps and leaves the same board as
 * play_move. begin_move validates the move and returns a MoveSteps; each next(b) then applies one
 * step to the board and returns it, until nothing is left. The caller owns the board between steps
 * and may change it, and the captures are read only after the landing. The same board has to be
 * passed to every call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/rules/BattleBoard.h"
#include "battle/rules/MoveSteps.h"

using namespace Zenmoor::Game::Battle;
using Kind = MoveStep::Kind;

namespace {

// Plays the move to its end: the board is changed through the reference, while the caller's
// MoveSteps, taken by value, is not advanced.
std::vector<MoveStep> AllSteps(BattleBoard& b, MoveSteps steps) {
  std::vector<MoveStep> out;
  while (auto s = steps.next(b)) out.push_back(*s);
  return out;
}

}  // namespace

// The order, cells and pauses of whole moves, side by side with what play_move makes of them.
TEST(MoveSteps, MovesComeAsTimedStepsInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<int> player, virus;
    int from, to;
    GAME_MODEL model;
    bool winding;
    // Each step reads kind, cell, points, pause. A copy lifts with EMPTY_CELL because its source
    // stays; a jump lifts with the source cell, which is vacated.
    std::vector<MoveStep> steps;
  } cases[] = {
      {"score-mode copy converting three, in list order",
       {33}, {35, 65, 53, 43}, 33, 44, GAME_MODEL::CLASSICS, false,
       {{Kind::LIFT, EMPTY_CELL, 0, LIFT_WAIT},
        {Kind::PLACE, 44, 0, PLACE_WAIT},
        {Kind::SCORE, EMPTY_CELL, 50, 0},
        {Kind::CAPTURE, 35, 0, CAPTURE_WAIT},
        {Kind::CAPTURE, 53, 0, CAPTURE_WAIT},
        {Kind::CAPTURE, 43, 0, CAPTURE_WAIT},
        {Kind::END, EMPTY_CELL, 0, 0}}},
      {"level-mode jump: the source is vacated, no points",
       {42}, {73}, 42, 62, GAME_MODEL::CHALLENGE, true,
       {{Kind::LIFT, 42, 0, LIFT_WAIT},
        {Kind::PLACE, 62, 0, PLACE_WAIT},
        {Kind::CAPTURE, 73, 0, CAPTURE_WAIT},
        {Kind::END, EMPTY_CELL, 0, 0}}},
      {"a score-mode move capturing nothing still scores 5",
       {0}, {99}, 0, 1, GAME_MODEL::CLASSICS, true,
       {{Kind::LIFT, EMPTY_CELL, 0, LIFT_WAIT},
        {Kind::PLACE, 1, 0, PLACE_WAIT},
        {Kind::SCORE, EMPTY_CELL, 5, 0},
        {Kind::END, EMPTY_CELL, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleBoard b;
    b.prepare(10);
    b.load_position(c.player, c.virus);
    // Copied before any step is played, so both ways of moving start from the same position.
    BattleBoard whole = b;
    EXPECT_EQ(AllSteps(b, b.begin_move(c.from, c.to, c.model, c.winding)), c.steps);
    auto r = whole.play_move(c.from, c.to, c.model, c.winding);
    EXPECT_EQ(whole.board, b.board);
    EXPECT_EQ(whole.player(0).cell_indexes(), b.player(0).cell_indexes());
    EXPECT_EQ(whole.player(1).cell_indexes(), b.player(1).cell_indexes());
    EXPECT_TRUE(b.consistent());
  }
}

TEST(MoveSteps, AGaleIsDueAfterTheLastCaptureOfABigWindRunMove) {
  BattleBoard b;
  b.prepare(10);
  b.load_position({22}, {23, 24, 25, 33, 35, 43, 44, 45});
  auto steps = AllSteps(b, b.begin_move(22, 34, GAME_MODEL::CLASSICS, true));
  // Lift, place and score come first, then eight captures at indexes 3 to 10, the gale at 11 and
  // the end at 12: 13 in all.
  ASSERT_EQ(steps.size(), 13u);
  EXPECT_EQ(steps[2], (MoveStep{Kind::SCORE, EMPTY_CELL, 325, 0}));
  EXPECT_EQ(steps[10].kind, Kind::CAPTURE);
  EXPECT_EQ(steps[11], (MoveStep{Kind::GALE, EMPTY_CELL, 0, 0}));
  EXPECT_EQ(steps[12].kind, Kind::END);
  // The computer's big capture raises none.
  b.load_position({23, 24, 25, 33, 35, 43, 44, 45}, {22});
  // The side at current_player_index is the mover, so it must be switched before the computer's
  // cell 22 may move. The move is otherwise the same, yet it brings neither points nor a gale.
  b.current_player_index = 1;
  for (const MoveStep& s : AllSteps(b, b.begin_move(22, 34, GAME_MODEL::CLASSICS, true))) {
    EXPECT_NE(s.kind, Kind::GALE);
    EXPECT_NE(s.kind, Kind::SCORE);
  }
}

// What changes during the pauses counts: the captures are read when the landing's pause is over.
TEST(MoveSteps, TheCapturesAreTakenFromTheBoardAsItIsAfterTheLanding) {
  BattleBoard b;
  b.prepare(10);
  b.load_position({33}, {35, 43});
  // At this moment 44 touches 35 and 43. A capture list fixed here would hold 35 and miss 45.
  MoveSteps steps = b.begin_move(33, 44, GAME_MODEL::CHALLENGE, false);
  EXPECT_EQ(steps.next(b)->kind, Kind::LIFT);
  EXPECT_EQ(steps.next(b)->kind, Kind::PLACE);
  b.set_board_virus(45);  // a seed lands beside the target in the pause
  b.reset_board(35);      // and the gale blows a virus away
  std::vector<int> captured;
  while (auto s = steps.next(b)) {
    if (s->kind == Kind::CAPTURE) captured.push_back(s->cell);
  }
  // The computer's list went from 35, 43 to 35, 43, 45 and then to 43, 45; the captures follow
  // that last order.
  EXPECT_EQ(captured, (std::vector<int>{43, 45}));
  EXPECT_EQ(steps.captured(), captured);
  EXPECT_EQ(b.player(0).cell_indexes(), (std::vector<int>{33, 44, 43, 45}));
  EXPECT_TRUE(b.player(1).cell_indexes().empty());
  EXPECT_FALSE(steps.next(b).has_value());  // played out
}

TEST(MoveSteps, MovesTheRulesDoNotAllowAreRefusedBeforeAnyChange) {
  BattleBoard b;
  b.prepare(7);
  b.load_position({24}, {0});
  // Kept to show that the refusals below leave the board array untouched.
  const BattleBoard before = b;
  struct Case {
    int from, to;
  } cases[] = {{0, 1}, {24, 27}, {24, 49}, {24, 24}, {-1, 24}, {24, 0}};
  // In turn: the opponent's cell, a target three columns away, one past the last cell, the source
  // itself, a source off the board, and an occupied target that is also too far.
  for (const Case& c : cases) {
    EXPECT_FALSE(b.allows_move(c.from, c.to)) << c.from << " -> " << c.to;
    // The refusal comes from begin_move itself, before a first step could lift anything.
    EXPECT_THROW(b.begin_move(c.from, c.to, GAME_MODEL::CHALLENGE, false), std::invalid_argument);
  }
  // Two columns away and free, so this jump is allowed; it is only asked about, not played.
  EXPECT_TRUE(b.allows_move(24, 26));
  EXPECT_EQ(b.board, before.board);
}
