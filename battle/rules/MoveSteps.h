// A move as the timed steps it is played out in. The rules decide every step here; the battle
// room shows each step and waits between them, and BattleBoard::play_move takes them all at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/rules/BattleTypes.h"

namespace Zenmoor::Game::Battle {

class BattleBoard;

struct MoveStep {
  enum class Kind : uint8_t {
    LIFT,     // the move begins: a jump vacates its source `cell`; a copy leaves it (`cell` is EMPTY_CELL)
    PLACE,    // the mover takes the target `cell`
    SCORE,    // the mover gains `points` (the player's moves in the score mode)
    CAPTURE,  // the mover takes `cell` from the other side
    GALE,     // the capture was big enough to raise the gale
    END,      // played out: the turn passes
  };
  Kind kind = Kind::END;
  int cell = EMPTY_CELL;
  int points = 0;
  float wait = 0;  // game seconds between this step and the next
  bool operator==(const MoveStep&) const = default;
};

// The pauses of a move: after the lift, after the landing, after each captured cell.
inline constexpr float LIFT_WAIT = 0.2f, PLACE_WAIT = 0.2f, CAPTURE_WAIT = 0.1f;

class MoveSteps {
 public:
  // A move from `from` to `to` of side `mover`; BattleBoard::begin_move checks it and makes it.
  MoveSteps(int from, int to, uint8_t mover, bool jump, GAME_MODEL model, bool winding);

  // Takes the next step on `board` and returns it; nothing once END has been given. Each step is
  // decided on the board as it stands when it is due, so that a virus that grew or a cell the gale
  // blew away during the pauses counts: the cells to capture (in the other side's list order),
  // the points and the gale are fixed when the step after the landing is taken.
  std::optional<MoveStep> next(BattleBoard& board);

  uint8_t mover() const { return mover_; }
  int from() const { return from_; }
  int to() const { return to_; }
  bool jump() const { return jump_; }
  // The cells the move captures, in order, once the step after the landing is taken.
  const std::vector<int>& captured() const { return captured_; }

 private:
  enum class Stage : uint8_t { LIFT, PLACE, DECIDE, CAPTURE, GALE, END, DONE };
  int from_, to_;
  uint8_t mover_;
  bool jump_;
  GAME_MODEL model_;
  bool winding_;
  Stage stage_ = Stage::LIFT;
  std::vector<int> captured_;
  size_t nextCapture_ = 0;
  bool gale_ = false;
};

}  // namespace Zenmoor::Game::Battle
