// The game API behind the HTTPS front: one call per request, from method, path and body to a status
// and a JSON body. Signed records are checked against the signing key; a request that is not what
// the client sends is answered with a 4xx status and {"error": <status>, "reason": <text>}.
//
// Rankings move only by signed values (game-overs, and the battle registration, which signs its
// bests), a best level by one at a time, and only under the ranking ids the game has.
// The same signed game-over (or the same registration or message record) counts once: it is
// answered as the first time and nothing is stored again. Places, totals and the top rows come
// from the in-memory index, filled from the store before the first request.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/GameStore.h"
#include "server/RankIndex.h"
#include "server/Throttle.h"

namespace Zenmoor::Server {

struct ApiResponse {
  int status = 200;
  std::string body;  // JSON text
};

class ApiHandler {
 public:
  ApiHandler(GameStore& store, std::string signingKey);

  // `address` is the client's IP address ("" when unknown): requests are limited per address, and
  // game-overs and messages per player, answered 429 beyond the limit.
  ApiResponse Handle(std::string_view method, std::string_view target, std::string_view body,
                     std::string_view address = {});
  // The clock of the rate limits (tests set their own).
  void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }

  static constexpr double kAddressPerSecond = 50, kAddressBurst = 200;
  static constexpr double kPlayerWritesPerSecond = 1, kPlayerWritesBurst = 30;
  // 200 {"status":"ok"} when the store answers, 503 otherwise.
  ApiResponse Health();
  // Requests by endpoint and status and ranking sizes, in the Prometheus text format.
  std::string MetricsText() const;
  // Fills the ranking index from the store (done before the first request if not called).
  void LoadRankings();

  static constexpr int kMaxRankRows = 100;

 private:
  ApiResponse BattleUser(std::string_view body);
  ApiResponse ShootUser(std::string_view body);
  ApiResponse BattleGameOver(std::string_view body);
  ApiResponse ShootGameOver(std::string_view body);
  ApiResponse Message(std::string_view body);
  ApiResponse QueryRanking(std::string_view body);

  struct RankMove {
    std::string rankId;
    long long value;
  };
  std::optional<ApiResponse> Register(std::string_view path, std::string_view game, const nlohmann::json& record,
                                      const std::string& ucode,
                                      const std::function<void(nlohmann::json&, const nlohmann::json&)>& merge,
                                      const std::vector<RankMove>& moves);
  // Raises the index after the store has committed the same rise.
  void Follow(const std::string& rankId, const std::string& ucode, long long value, long long timeMs);
  long long LevelAfter(const std::string& ucode, long long level) const;
  ApiResponse StoreGameOver(std::string_view path, std::string_view game, const nlohmann::json& record,
                            const std::string& ucode, const std::string& rankId, long long value);
  const nlohmann::json& TopRows(const std::string& rankId);

  GameStore& store_;
  std::string signingKey_;
  RankIndex index_;
  bool rankingsLoaded_ = false;
  std::unordered_map<std::string, nlohmann::json> topRows_;  // per ranking id, until it changes
  std::map<std::pair<std::string, int>, unsigned long long> requests_;  // (endpoint, status) -> count
  std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
  RateLimiter perAddress_{kAddressPerSecond, kAddressBurst};
  RateLimiter playerWrites_{kPlayerWritesPerSecond, kPlayerWritesBurst};
  bool LimitPlayer(std::string_view body);
  bool Barred(std::string_view body);
};

}  // namespace Zenmoor::Server
