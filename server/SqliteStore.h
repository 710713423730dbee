// The embedded store: one SQLite file (GameStore) for everything durable, the rankings in an
// in-memory order-statistic index (RankIndex) filled from the file and following each committed
// rise, the top rows cached per ranking, the barred players and the rate limits in this process.
// One server process per file: a second process on the same file would not see the first one's
// rises in its index.
//
// Every write goes through one writer (SqliteWriter): the writes waiting are committed together,
// the log is synced for them while the writer commits the next ones, and each is answered only
// after that sync; the index follows a write only once it is durable. Reads never wait behind the writer: rankings, bests and bars come from
// memory, records from a connection of their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "server/GameStore.h"
#include "server/RankIndex.h"
#include "server/SqliteWriter.h"
#include "server/Store.h"
#include "server/Throttle.h"

namespace Zenmoor::Server {

class SqliteStore final : public Store {
 public:
  SqliteStore() = default;
  ~SqliteStore() override;
  // See GameStore::Open. Opens the writer's and the readers' connections and starts the writer.
  bool Open(const std::string& path, std::string& error, const char* vfs = nullptr);
  // The writer, for its counters (and for tests that hold it between batches).
  SqliteWriter& writer() { return writer_; }
  // How often the log is copied into the file, and the log the writer lets grow before it waits
  // for a checkpoint's last pass (kCheckpointEvery and kLogBound unless set, before Open).
  void SetCheckpoints(std::chrono::milliseconds every, long long logBound) {
    checkpointEvery_ = every;
    logBound_ = logBound;
  }
  // Checkpoint rounds done, the writer's waits for a last pass, and the log's bytes at the last
  // round, since the store opened.
  unsigned long long checkpointRounds() const { return checkpointRounds_.load(); }
  unsigned long long writerPauses() const { return writerPauses_.load(); }
  long long logBytes() const { return logBytes_.load(); }
  // The most bytes of log seen at a checkpoint since the store opened.
  long long longestLog() const { return longestLog_.load(); }
  // SQL statements run on both connections since the store opened.
  long long statementsRun() const;

  std::string Describe() const override;
  bool Healthy() override;
  void LoadRankings() override;
  std::string MetricsText() const override;
  Saved Register(std::string_view game, std::string_view ucode, const nlohmann::json& record, const MergeRules& rules,
                 std::string_view replayKey, const std::vector<RankMove>& moves, long long timeMs,
                 const MakeReply& makeReply) override;
  Added AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                    std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                    nlohmann::json* original) override;
  Saved AddMessage(const StoredMessage& message, const nlohmann::json& record, std::string_view replayKey,
                   const MakeReply& makeReply) override;
  void RegisterAsync(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                     const MergeRules& rules, std::string_view replayKey, const std::vector<RankMove>& moves,
                     long long timeMs, const MakeReply& makeReply, SavedDone done) override;
  void AddGameOverAsync(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                        std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                        AddedDone done) override;
  void AddMessageAsync(const StoredMessage& message, const nlohmann::json& record, std::string_view replayKey,
                       const MakeReply& makeReply, SavedDone done) override;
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
  static constexpr std::chrono::milliseconds kCheckpointEvery{1000};
  static constexpr int kWriterCachePages = 32768;  // 32 MB of 1 KB pages (128 MB for an older file of 4 KB pages)
  static constexpr long long kLogReserve = 256ll << 20;  // bytes of log file written over, not grown
  static constexpr long long kLastPassPages = 256;  // passes go on while more than this is left
  // The log the writer lets grow before it waits for a last pass (half the reserve: a period's
  // growth under a full load stays inside the reserve).
  static constexpr long long kLogBound = kLogReserve / 2;
  static constexpr long long kLogFrameHeader = 24;  // bytes the log adds to each page it holds
  static constexpr int kFileGrowth = 16 << 20;  // bytes the file grows by at a time

 private:
  using TopRows = std::shared_ptr<const std::vector<RankRow>>;
  // Runs `read` on the readers' connection (the writer's between batches for an in-memory file).
  template <class Read>
  auto Reading(Read read);
  void EnsureLoaded();
  void Follow(const std::string& rankId, const std::string& ucode, double value, long long timeMs);
  void NameChanged(const std::string& ucode);
  void Forget(const std::string& ucode);
  void Invalidate(const std::string& rankId);
  TopRows CachedTop(const std::string& rankId);
  std::vector<RankRow> Named(const std::vector<RankIndex::Entry>& entries);

  // Copies the log into the database file on a thread of its own, so that the writer never copies
  // pages nor waits for the file's sync.
  void CheckpointLoop();
  // The writer's side of the checkpoints' last pass: waits while one is wanted, then marks a batch
  // under way; and marks it done once committed.
  void BeforeBatch();
  void AfterCommit();

  GameStore file_;    // the writer's connection
  GameStore reader_;  // the readers' connection (not opened for an in-memory file)
  GameStore checkpointer_;  // the checkpoints' connection (likewise)
  std::thread checkpoints_;
  std::mutex checkpointLock_;  // guards stopping_, restartWanted_ and writing_
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  bool restartWanted_ = false;  // a last pass waits for the writer (guarded by checkpointLock_)
  bool writing_ = false;  // the writer is in a batch (likewise)
  std::atomic<unsigned long long> writerPauses_{0};
  std::atomic<long long> longestPause_{0};
  long long logPageBytes_ = 0;  // bytes of log per page written (set at open)
  std::atomic<long long> logBytes_{0}, longestLog_{0};  // the log's size at the checkpoints
  std::atomic<unsigned long long> checkpointRounds_{0};
  std::chrono::milliseconds checkpointEvery_ = kCheckpointEvery;
  long long logBound_ = kLogBound;
  std::string path_;
  std::mutex fileLock_;    // the writer's connection, held by the writer for a batch
  std::mutex readerLock_;  // the readers' connection
  std::shared_mutex indexLock_;  // index_ and barred_
  RankIndex index_;
  std::unordered_set<std::string> barred_;
  std::mutex loading_;
  std::atomic<bool> loaded_{false};
  std::mutex cacheLock_;  // topRows_ and generations_
  std::unordered_map<std::string, TopRows> topRows_;  // per ranking id, until it changes
  std::unordered_map<std::string, unsigned long long> generations_;  // changes per ranking id
  std::mutex limitLock_;
  std::unordered_map<std::string, RateLimiter> limiters_;
  // Last: stopped first, while what its completions touch is still there.
  SqliteWriter writer_{file_, fileLock_};
};

}  // namespace Zenmoor::Server
