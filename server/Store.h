// Where the game API keeps its data: the players' records, every game-over, the feedback messages,
// the rankings, the replies to requests already answered, the barred players and the rate limits.
// Two implementations: SqliteStore (one file, rankings indexed in memory, limits in the process) and
// ClusterStore (records in PostgreSQL, rankings and limits in Redis, shared by any number of server
// instances).
//
// Every write is durable when the call returns true, or when its completion reports it stored. A ranking entry is raised only, never lowered,
// whatever order the writes arrive in. A replay key is claimed once: a second call with the same key
// stores nothing and hands back what the first one stored.
//
// A store may be shared by several handlers on several threads (both implementations lock, pool or
// queue what they hold). The writes come in two forms: one that returns the outcome, and one that
// hands it to a completion, which the embedded store calls on its writer thread once the batch the
// write went into is committed and synced (the other store calls it before returning).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/RecordMerge.h"

namespace Zenmoor::Server {

struct RankMove {
  std::string rankId;
  long long value;
};

struct RankRow {
  std::string ucode;
  double score = 0;
  std::optional<std::string> name;  // the nickname of the battle user with that code
  long long time = 0;               // when the value was reached, ms since the epoch
};

struct RankingPage {
  std::vector<RankRow> rows;  // best first; equal values in the order they were reached
  // Instead of `rows`, when the store keeps the top rows ready: the same object until they change,
  // so that a caller may keep what it makes of them.
  std::shared_ptr<const std::vector<RankRow>> kept;
  long long total = 0;        // players ranked
  long long place = 0;        // 1-based place of the asked player; 0 when not ranked

  const std::vector<RankRow>& Rows() const { return kept ? *kept : rows; }
};

struct RateLimit {
  const char* name;
  double perSecond;
  double burst;
};

struct StoredMessage {
  std::string ucode, ask, question, contact;
};

class Store {
 public:
  virtual ~Store() = default;

  // What the store is, for the start-up line (no secret in it).
  virtual std::string Describe() const = 0;
  // True when every part of the store answers.
  virtual bool Healthy() = 0;
  // Makes the rankings ready for queries (the embedded store fills its index from the file).
  virtual void LoadRankings() = 0;
  // The store's own metrics, in Prometheus text (none unless a store has some).
  virtual std::string MetricsText() const { return {}; }

  struct Saved {
    bool ok = false;      // false: nothing was stored
    bool replay = false;  // the replay key was claimed before: `reply` is the first reply
    std::string reply;
  };
  // Builds the reply body of a stored record from the merged record and its row id.
  using MakeReply = std::function<std::string(nlohmann::json merged, long long id)>;

  // A user registration, in one transaction: claims `replayKey`, merges `record` with the stored copy
  // of (game, ucode) by `rules`, saves it (the battle record's "name" as the player's nickname),
  // raises each move's ranking entry at `timeMs` and stores the reply.
  virtual Saved Register(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                         const MergeRules& rules, std::string_view replayKey, const std::vector<RankMove>& moves,
                         long long timeMs, const MakeReply& makeReply) = 0;

  // A game-over under its replay key, with its ranking rise in the same transaction. On a replay
  // nothing is stored and `original` receives the record first stored.
  enum class Added { New, Replay, Failed };
  virtual Added AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                            std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                            nlohmann::json* original) = 0;

  // A feedback message under its replay key; the reply is made from the record and the message id.
  virtual Saved AddMessage(const StoredMessage& message, const nlohmann::json& record, std::string_view replayKey,
                           const MakeReply& makeReply) = 0;

  // The same writes, completed through `done` (see above). `done` must not wait for another write.
  using SavedDone = std::function<void(Saved)>;
  using AddedDone = std::function<void(Added, nlohmann::json original)>;
  virtual void RegisterAsync(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                             const MergeRules& rules, std::string_view replayKey, const std::vector<RankMove>& moves,
                             long long timeMs, const MakeReply& makeReply, SavedDone done) {
    done(Register(game, ucode, record, rules, replayKey, moves, timeMs, makeReply));
  }
  virtual void AddGameOverAsync(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                                std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                                AddedDone done) {
    nlohmann::json original;
    const Added added = AddGameOver(game, ucode, record, replayKey, move, timeMs, &original);
    done(added, std::move(original));
  }
  virtual void AddMessageAsync(const StoredMessage& message, const nlohmann::json& record, std::string_view replayKey,
                               const MakeReply& makeReply, SavedDone done) {
    done(AddMessage(message, record, replayKey, makeReply));
  }

  // The ranked value of the player, if ranked.
  virtual std::optional<double> HeldScore(const std::string& rankId, const std::string& ucode) = 0;
  // The first `limit` rows, the number ranked and the place of `me` ("" for nobody). The rows come
  // in `rows`, or in `kept` (see RankingPage).
  virtual RankingPage Ranking(const std::string& rankId, const std::string& me, int limit) = 0;
  virtual long long RankedCount(const std::string& rankId) = 0;

  // Removes the player's ranking entries (every ranking id): the count removed, -1 on a failure.
  virtual long long RemoveScores(std::string_view ucode) = 0;
  // Bars the player: the entries go, and its records are refused from then on.
  virtual bool Bar(std::string_view ucode) = 0;
  virtual bool IsBarred(std::string_view ucode) = 0;

  // A token bucket per (limit, key), shared by every handler of the store: true when one more
  // request may pass. The embedded store counts time by `now`; the Redis one by Redis's own clock,
  // the one clock every instance shares.
  virtual bool Allow(const RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) = 0;

  // Forgets the replies to registrations and messages stored more than `age` ago: the same record
  // sent after that is taken as new (a registration merges again, which keeps every best; a message
  // is stored again). Game-overs keep their replay keys with their records. The count removed, -1 on
  // a failure.
  virtual long long PruneReplies(std::chrono::seconds age) = 0;

  // Reads for operators and tests.
  virtual std::optional<nlohmann::json> FindUser(std::string_view game, std::string_view ucode) = 0;
  virtual long long GameOverCount(std::string_view game) = 0;
  virtual std::vector<StoredMessage> Messages() = 0;
};

}  // namespace Zenmoor::Server
