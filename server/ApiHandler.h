// The game API behind the HTTPS front: one call per request, from method, path and body to a status
// and a JSON body. Signed records are checked against the signing key; a request that is not what
// the client sends is answered with a 4xx status and {"error": <status>, "reason": <text>}.
//
// Rankings move only by signed values (game-overs, and the battle registration, which signs its
// bests), a best level by one at a time, and only under the ranking ids the game has.
// The same signed game-over (or the same registration or message record) counts once: it is
// answered as the first time and nothing is stored again. Places, totals and the top rows come
// from the store's ranking index (in memory for SQLite, sorted sets in Redis), never from a scan.
//
// Thread-safe as its store is (both are): calls may run side by side, and SetClock comes before the
// first. Several handlers, each in its own process, may share one store. A write is answered once
// the store has it on disk: HandleAsync hands the answer to a completion, which the embedded store
// calls from its writer thread after the commit of the batch the write went into.
#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/RecordSchema.h"
#include "server/Store.h"

namespace Zenmoor::Server {

struct ApiResponse {
  int status = 200;
  std::string body;  // JSON text
};

class ApiHandler {
 public:
  ApiHandler(Store& store, std::string signingKey);
  // Waits for every request still being answered: an answer that arrives from the store's threads
  // finishes its count here after the caller has it.
  ~ApiHandler();
  ApiHandler(const ApiHandler&) = delete;
  ApiHandler& operator=(const ApiHandler&) = delete;

  using Answer = std::function<void(ApiResponse)>;
  // `address` is the client's IP address ("" when unknown): requests are limited per address, and
  // game-overs and messages per player, answered 429 beyond the limit. `answer` is called exactly
  // once: at once for a read or a refusal, after the commit for a write (on the store's thread);
  // it must not block.
  void HandleAsync(std::string_view method, std::string_view target, std::string_view body, std::string_view address,
                   Answer answer);
  // The same, waiting for the answer.
  ApiResponse Handle(std::string_view method, std::string_view target, std::string_view body,
                     std::string_view address = {});
  // Waits until every request handed to the store has been answered.
  void WaitForAnswers();
  // The clock of the rate limits (tests set their own).
  void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }

  static constexpr double kAddressPerSecond = 50, kAddressBurst = 200;
  static constexpr double kPlayerWritesPerSecond = 1, kPlayerWritesBurst = 30;
  // 200 {"status":"ok"} when the store answers, 503 otherwise.
  ApiResponse Health();
  // Requests by endpoint and status and ranking sizes, in the Prometheus text format.
  std::string MetricsText() const;
  // Makes the store's rankings ready (done before the first request if not called).
  void LoadRankings();

  static constexpr int kMaxRankRows = 100;

 private:
  void BattleUser(ParsedRecord parsed, Answer answer);
  void ShootUser(ParsedRecord parsed, Answer answer);
  void BattleGameOver(ParsedRecord parsed, Answer answer);
  void ShootGameOver(ParsedRecord parsed, Answer answer);
  void Message(ParsedRecord parsed, Answer answer);
  void QueryRanking(ParsedRecord parsed, Answer answer);

  void Register(std::string_view path, std::string_view game, nlohmann::json record, const std::string& ucode,
                const MergeRules& rules, const std::vector<RankMove>& moves, Answer answer);
  long long LevelAfter(const std::string& ucode, long long level);
  void StoreGameOver(std::string_view path, std::string_view game, nlohmann::json record, const std::string& ucode,
                     const std::string& rankId, long long value, Answer answer);
  void Count(std::string_view endpoint, int status);

  Store& store_;
  std::string signingKey_;
  std::atomic<bool> rankingsLoaded_{false};
  std::mutex loading_;
  mutable std::mutex counting_;  // guards requests_
  // (endpoint, status) -> count; the endpoints are the routes' own texts, which live as long.
  std::map<std::pair<std::string_view, int>, unsigned long long> requests_;
  std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
  static constexpr RateLimit kPerAddress{"address", kAddressPerSecond, kAddressBurst};
  static constexpr RateLimit kPlayerWrites{"player", kPlayerWritesPerSecond, kPlayerWritesBurst};
  // The top rows of each ranking as JSON text, for the rows the store kept (see RankingPage).
  struct Rendered {
    std::shared_ptr<const std::vector<RankRow>> rows;
    std::shared_ptr<const std::string> text;
  };
  std::shared_ptr<const std::string> RowsText(const std::string& rankId, const RankingPage& page);
  std::mutex rendering_;  // guards rendered_
  std::unordered_map<std::string, Rendered> rendered_;
  std::mutex answering_;  // guards unanswered_
  std::condition_variable answered_;
  long long unanswered_ = 0;
  bool LimitPlayer(const std::string& code);
  bool Barred(const std::string& code);
};

}  // namespace Zenmoor::Server
