// RankDataControl: the ranking query and its reply. The query names a ranking (dappid) and a play
// mode and goes as a GET with a JSON body, without a signature or a token; the reply carries the
// rows best first, the player's place and the number of ranked players.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "account/ModelBase.h"
#include "engine/json/Json.h"
#include "ranks/RankData.h"

namespace Zenmoor::Game::Ranks {

class RankDataControl : public ModelBase {
 public:
  std::int64_t time = 0;
  std::int64_t myRanking = 0;
  std::int64_t total = 0;
  int playMode = 0;
  std::optional<std::vector<RankData>> datas;

  using Callback = std::function<void(const RankDataControl*)>;
  // Sends the query to `url`, or to the default ranking query when it is empty. The callback gets
  // the reply, or null without one (no response, a failed status, a body that is not the record).
  // Returns false when the query could not be sent (the reason is in the error log); the callback
  // does not run then.
  static bool GetLimitlessRanks(std::string_view dappid, int playMode, Callback callback, std::string_view url);
};

}  // namespace Zenmoor::Game::Ranks

template <>
const engine::json::Schema<Zenmoor::Game::Ranks::RankData>& engine::json::SchemaOf<Zenmoor::Game::Ranks::RankData>();
template <>
const engine::json::Schema<Zenmoor::Game::Ranks::RankDataControl>&
engine::json::SchemaOf<Zenmoor::Game::Ranks::RankDataControl>();
