// The rules driver behind zenmoor-battle: one JSON request line in, one JSON reply line out, using
// the game's own rules code. A position is {"size": N, "sides": [[side 0 cells], [side 1 cells]]},
// each side's cells in list order.
#pragma once

#include <string>
#include <string_view>

namespace Zenmoor::Game::Battle::RulesCli {

// The reply to one request line: {"ok": true, ...} or {"ok": false, "error": "..."}. Never throws.
std::string Answer(std::string_view line);

}  // namespace Zenmoor::Game::Battle::RulesCli
