// The store of a deployment beyond one machine: records, game-overs, feedback, replies, barred
// players and the durable copy of every ranking entry in PostgreSQL; the rankings for queries and
// the rate limits in Redis. Any number of server instances may share one: each write is one
// PostgreSQL transaction whose merges and rises happen inside the statements (an upsert that keeps
// the greater value), so concurrent instances never lose an update; Redis follows each committed
// rise with a script that only raises. A write answered on a replay also brings that player's
// Redis entries up to PostgreSQL's, so a rise committed by an instance that died before it reached
// Redis is there once the client sends again. RebuildRankings() fills Redis anew from PostgreSQL;
// an instance that finds Redis without its rankings (restarted without its data) starts that itself,
// in the background, one instance of the deployment at a time, and serves on meanwhile.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "server/PostgresPool.h"
#include "server/RedisRankings.h"
#include "server/Store.h"

namespace Zenmoor::Server {

struct ClusterSettings {
  std::string postgres;          // connection string built by BuildConnectionString
  std::string postgresShown;     // the same for logs, password masked
  size_t pool = 4;
  std::string redis;             // host:port or a socket path
  std::string redisPassword;
  std::string redisPrefix = "zm:";
};

class ClusterStore final : public Store {
 public:
  explicit ClusterStore(ClusterSettings settings);
  ~ClusterStore() override;
  // Connects, brings the schema up to date and checks Redis. False with `error` set.
  bool Open(std::string& error);
  // Fills Redis's rankings and nicknames from PostgreSQL and swaps them in at once; rises committed
  // meanwhile are applied again after the swap. The number of entries.
  long long RebuildRankings();

  std::string Describe() const override;
  bool Healthy() override;
  void LoadRankings() override;
  Saved Register(std::string_view game, std::string_view ucode, const nlohmann::json& record, const MergeRules& rules,
                 std::string_view replayKey, const std::vector<RankMove>& moves, long long timeMs,
                 const MakeReply& makeReply) override;
  Added AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                    std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                    nlohmann::json* original) override;
  Saved AddMessage(const StoredMessage& message, const nlohmann::json& record, std::string_view replayKey,
                   const MakeReply& makeReply) override;
  std::optional<double> HeldScore(const std::string& rankId, const std::string& ucode) override;
  RankingPage Ranking(const std::string& rankId, const std::string& me, int limit) override;
  long long RankedCount(const std::string& rankId) override;
  long long RemoveScores(std::string_view ucode) override;
  bool Bar(std::string_view ucode) override;
  bool IsBarred(std::string_view ucode) override;
  bool Allow(const RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) override;
  long long PruneReplies(std::chrono::seconds age) override;
  std::optional<nlohmann::json> FindUser(std::string_view game, std::string_view ucode) override;
  long long GameOverCount(std::string_view game) override;
  std::vector<StoredMessage> Messages() override;

 private:
  // Brings the player's Redis entries and nickname up to what PostgreSQL holds.
  void Heal(const std::string& ucode);
  // Starts a rebuild on a thread of its own unless one runs here or in another instance.
  void RebuildInBackground();

  ClusterSettings settings_;
  PostgresPool pool_;
  RedisRankings redis_;
  std::mutex rebuilding_;  // guards rebuilder_
  std::atomic<bool> rebuildRunning_{false};
  std::thread rebuilder_;
};

}  // namespace Zenmoor::Server
