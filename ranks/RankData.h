// One row of a ranking reply: who (the user id or code as the server gives it, and a nickname that
// may carry the prefix "111111_"), the ranked value and the entry's time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Zenmoor::Game::Ranks {

struct RankData {
  std::optional<std::string> uid;
  double score = 0;
  std::optional<std::string> name;
  int64_t time = 0;
  bool mine = false;  // not on the wire: the player's own row, marked when the reply is read
};

}  // namespace Zenmoor::Game::Ranks
