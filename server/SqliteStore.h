// The embedded store: one SQLite file (GameStore) for everything durable, the rankings in an
// in-memory order-statistic index (RankIndex) filled from the file and following each committed
// rise, the top rows cached per ranking, and the rate limits in this process. One server process
// per file: a second process on the same file would not see the first one's rises in its index.
#pragma once

#include <mutex>
#include <unordered_map>

#include "server/GameStore.h"
#include "server/RankIndex.h"
#include "server/Store.h"
#include "server/Throttle.h"

namespace Zenmoor::Server {

class SqliteStore final : public Store {
 public:
  SqliteStore() = default;
  // See GameStore::Open.
  bool Open(const std::string& path, std::string& error);
  // The file underneath, for the operator's commands (backup) and for tests.
  GameStore& file() { return file_; }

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

  static constexpr size_t kCachedRows = 100;

 private:
  void EnsureLoaded();
  void Follow(const std::string& rankId, const std::string& ucode, long long value, long long timeMs);
  const std::vector<RankRow>& TopRows(const std::string& rankId);

  std::recursive_mutex mutex_;
  GameStore file_;
  std::string path_;
  RankIndex index_;
  bool loaded_ = false;
  std::unordered_map<std::string, std::vector<RankRow>> topRows_;  // per ranking id, until it changes
  std::unordered_map<std::string, RateLimiter> limiters_;
};

}  // namespace Zenmoor::Server
