/*
 * Names the enum values for text output and holds the single sink that rule diagnostics pass
 * through: SetSink replaces it for the whole process, and Write drops its line while none is set.
 */
#include "battle/rules/BattleTypes.h"

#include <utility>

namespace Zenmoor::Game::Battle {

std::string_view ToString(CELL_TYPE t) {
  switch (t) {
    case CELL_TYPE::CELL: return "CELL";
    case CELL_TYPE::AI: return "AI";
    case CELL_TYPE::BODY: return "BODY";
  }
  return "?";
}

std::string_view ToString(GAME_MODEL m) {
  switch (m) {
    case GAME_MODEL::CHALLENGE: return "CHALLENGE";
    case GAME_MODEL::CLASSICS: return "CLASSICS";
  }
  return "?";
}

std::string_view ToString(PLAYER_STATE s) {
  switch (s) {
    case PLAYER_STATE::HUMAN: return "HUMAN";
    case PLAYER_STATE::AI: return "AI";
  }
  return "?";
}

namespace RulesLog {
namespace {
// Built on first use, so a Write from another file's static initialiser still finds it
// constructed.
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
}  // namespace
void SetSink(Sink sink) { CurrentSink() = std::move(sink); }
void Write(std::string_view line) {
  if (auto& s = CurrentSink()) s(line);
}
}  // namespace RulesLog

}  // namespace Zenmoor::Game::Battle
