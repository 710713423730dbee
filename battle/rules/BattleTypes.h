// The battle game's vocabulary: cell kinds, modes, player kinds, a candidate move, the empty value.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "account/BattleGameModel.h"

namespace Zenmoor::Game::Battle {

// Value stored for an empty cell (and the initial selected cell).
inline constexpr int EMPTY_CELL = 32767;

enum class CELL_TYPE : int { CELL = 0, AI = 1, BODY = 2 };
enum class PLAYER_STATE : int { HUMAN = 0, AI = 1 };

std::string_view ToString(CELL_TYPE t);
std::string_view ToString(GAME_MODEL m);
std::string_view ToString(PLAYER_STATE s);

// A candidate move and its value.
struct CellInfo {
  int score = 0;
  int from_cell = EMPTY_CELL;
  int to_cell = EMPTY_CELL;
  bool operator==(const CellInfo&) const = default;
};

// Where the rules write their diagnostic lines; the game points it at its log, tests may capture it.
namespace RulesLog {
using Sink = std::function<void(std::string_view)>;
void SetSink(Sink sink);
void Write(std::string_view line);
}  // namespace RulesLog

}  // namespace Zenmoor::Game::Battle
