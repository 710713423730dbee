/*
 * Plays one move as a state machine: each call to next applies one change to the board and returns
 * the step describing it, with its wait. Stages run from lift through place, scoring, captures and
 * gale to the end, after which next returns nothing. A player's score-mode jump converting two
 * cells yields LIFT, PLACE, SCORE, CAPTURE, CAPTURE, END.
 */
#include "battle/rules/MoveSteps.h"

#include "battle/rules/BattleBoard.h"

namespace Zenmoor::Game::Battle {

MoveSteps::MoveSteps(int from, int to, uint8_t mover, bool jump, GAME_MODEL model, bool winding)
    : from_(from), to_(to), mover_(mover), jump_(jump), model_(model), winding_(winding) {}

std::optional<MoveStep> MoveSteps::next(BattleBoard& board) {
  using Kind = MoveStep::Kind;
  Player& mover = board.player(mover_);
  switch (stage_) {
    case Stage::LIFT:
      stage_ = Stage::PLACE;
      board.available_attack_cells.clear();
      // Only a jump gives up its start cell; any other move keeps it, and the step then carries
      // EMPTY_CELL.
      if (jump_) board.reset_board(from_);
      return MoveStep{Kind::LIFT, jump_ ? from_ : EMPTY_CELL, 0, LIFT_WAIT};
    case Stage::PLACE:
      stage_ = Stage::DECIDE;
      board.set_board_state(to_, mover);
      return MoveStep{Kind::PLACE, to_, 0, PLACE_WAIT};
    case Stage::DECIDE: {
      // Asked once, after landing and before any cell changes sides, so the capture steps walk a
      // fixed list and the score and gale rest on the same count.
      captured_ = board.captures(to_, mover);
      const int n = static_cast<int>(captured_.size());
      gale_ = strong_wind_due(mover_, model_, n, winding_);
      stage_ = Stage::CAPTURE;
      if (mover_ == 0 && model_ == GAME_MODEL::CLASSICS) return MoveStep{Kind::SCORE, EMPTY_CELL, classic_move_score(n), 0};
      // A stage with nothing to show falls through by calling next again; stage_ has already
      // advanced, so this cannot loop.
      return next(board);
    }
    case Stage::CAPTURE:
      if (nextCapture_ < captured_.size()) {
        const int cell = captured_[nextCapture_++];
        board.set_board_state(cell, mover);  // also takes it out of the other side's list
        return MoveStep{Kind::CAPTURE, cell, 0, CAPTURE_WAIT};
      }
      stage_ = Stage::GALE;
      return next(board);
    case Stage::GALE:
      stage_ = Stage::END;
      if (gale_) return MoveStep{Kind::GALE, EMPTY_CELL, 0, 0};
      return next(board);
    case Stage::END:
      stage_ = Stage::DONE;
      return MoveStep{Kind::END, EMPTY_CELL, 0, 0};
    case Stage::DONE:
      break;
  }
  return std::nullopt;
}

}  // namespace Zenmoor::Game::Battle
