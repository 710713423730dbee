// The rules driver behind zenmoor-battle: one JSON request line in, one JSON reply line out, using
// the game's own rules code. A position is {"size": N, "sides": [[side 0 cells], [side 1 cells]]},
// each side's cells in list order.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Zenmoor::Game::Battle::RulesCli {

// The reply to one request line: {"ok": true, ...} or {"ok": false, "error": "..."}. Never throws.
std::string Answer(std::string_view line);

// A battle kept between lines: "open" sets it up once, then "play" and "reply" send moves only and
// get back what changed; the position queries without a "position" ask about it. Every stateless
// query is answered as Answer answers it.
class Session {
 public:
  Session();
  ~Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;

  // The reply to one request line, as Answer. Never throws.
  std::string Answer(std::string_view line);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace Zenmoor::Game::Battle::RulesCli
