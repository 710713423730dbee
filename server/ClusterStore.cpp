/*
 * Writes go to PostgreSQL first and reach Redis after the commit, so Redis can lag behind but can
 * be brought level from the committed rows. Register and AddMessage claim a replay key in the same
 * transaction as their data and store the reply under it, while AddGameOver relies on the key held
 * by the game-over row. On a replay, Register and AddGameOver call Heal, which copies the player's
 * rows to Redis again. The write methods turn exceptions into a failure result; lookups such as
 * FindUser and IsBarred let them reach the caller. Open comes first, since it brings up the
 * schema.
 */
#include "server/ClusterStore.h"

#include <map>

#include <spdlog/spdlog.h>

#include "server/RecordSchema.h"

namespace Zenmoor::Server {
namespace {

using nlohmann::json;


// Parsing runs with exceptions off, so null, broken or non-object text all end as an empty object.
// Callers can then set keys on the result without checking its type.
json ParseObject(const char* text) {
  json value = json::parse(text ? text : "", nullptr, false);
  return value.is_object() ? value : json::object();
}

// Raises an entry only: a late or replayed value below the held one changes nothing.
constexpr const char* kRaiseRank =
    "INSERT INTO ranks(rank_id, ucode, score, time) VALUES($1, $2, $3::double precision, $4::bigint) "
    "ON CONFLICT (rank_id, ucode) DO UPDATE SET score = excluded.score, time = excluded.time, "
    "updated = clock_timestamp() WHERE excluded.score > ranks.score";

// The game-over and its rise in one statement: the rise happens only when the record is new.
constexpr const char* kAddGameOver =
    "WITH g AS (INSERT INTO game_overs(game, ucode, record, replay_key) VALUES($1, $2, $3::jsonb, $4) "
    "  ON CONFLICT (replay_key) DO NOTHING RETURNING id), "
    "r AS (INSERT INTO ranks(rank_id, ucode, score, time) "
    "  SELECT $5, $2, $6::double precision, $7::bigint WHERE $8::boolean AND EXISTS (SELECT 1 FROM g) "
    "  ON CONFLICT (rank_id, ucode) DO UPDATE SET score = excluded.score, time = excluded.time, "
    "  updated = clock_timestamp() WHERE excluded.score > ranks.score RETURNING 1) "
    "SELECT (SELECT count(*) FROM g), (SELECT count(*) FROM r)";

// The 'id' key is cut from the incoming record because the id lives in its own column;
// excluded.record is the row as proposed, so the merge sees it without the key too. RETURNING
// hands back the row after the merge, whether it was inserted or updated. Only the merge
// expression is built into the text; the values travel as parameters.
std::string UpsertUserSql(const MergeRules& rules) {
  return "INSERT INTO users AS u (game, ucode, record) VALUES($1, $2, $3::jsonb - 'id') "
         "ON CONFLICT (game, ucode) DO UPDATE SET record = " +
         MergeSql(rules, "u.record", "excluded.record") +
         ", updated = clock_timestamp() "
         "RETURNING id, record::text, name";
}

// A claimed replay key: false when another request claimed it first (its reply goes to `reply`).
bool Claim(pqxx::work& w, const std::string& key, std::string& reply) {
  // The insert doubles as the test: one affected row means the key is ours. With a unique
  // replay_key, a second request with the same key waits here until the first transaction ends. If
  // that one commits, the insert does nothing and the stored reply is read below; if it rolls
  // back, this request takes the key.
  if (w.exec_params("INSERT INTO replies(replay_key, reply) VALUES($1, '') ON CONFLICT DO NOTHING", key)
          .affected_rows() == 1)
    return true;
  reply = w.exec_params("SELECT reply FROM replies WHERE replay_key = $1", key)[0][0].c_str();
  return false;
}

}  // namespace

// pool_ and redis_ read settings_, not the parameter, which has been moved from by then. This
// works because settings_ is declared before them in the class, and members are built in that
// order.
ClusterStore::ClusterStore(ClusterSettings settings)
    : settings_(std::move(settings)),
      pool_(settings_.postgres, settings_.pool),
      redis_(settings_.redis, settings_.redisPassword, settings_.redisPrefix, settings_.pool) {}

// Waits for a rebuild under way, since its thread uses pool_ and redis_, and destroying a
// std::thread that is still joinable ends the process. The thread does not take rebuilding_
// itself, so joining with the mutex held cannot deadlock.
ClusterStore::~ClusterStore() {
  std::lock_guard lock(rebuilding_);
  if (rebuilder_.joinable()) rebuilder_.join();
}

void ClusterStore::RebuildInBackground() {
  std::lock_guard lock(rebuilding_);
  if (rebuildRunning_) return;
  if (rebuilder_.joinable()) rebuilder_.join();  // the last one, ended
  // One instance at a time; if it dies, another takes over when the lock lapses (a second rebuild
  // at once would only be work done twice).
  if (!redis_.TakeRebuildLock(120)) return;
  // Set before the mutex is released, so the next caller sees either a running rebuild or a thread
  // that has finished its work and has only to be joined.
  rebuildRunning_ = true;
  rebuilder_ = std::thread([this] {
    try {
      spdlog::warn("rankings: Redis holds none, filling them from PostgreSQL");
      const long long entries = RebuildRankings();
      spdlog::info("rankings: {} entries rebuilt", entries);
      // Reached only after a complete rebuild. After an exception the lock is left to lapse, which
      // puts off the next attempt.
      redis_.DropRebuildLock();
    } catch (const std::exception& e) {
      // An exception that left the thread function would end the process, so it stops here.
      // Healthy() asks for another rebuild as long as Redis reports none built.
      spdlog::error("rankings: the rebuild failed: {}", e.what());
    }
    rebuildRunning_ = false;
  });
}

// The schema is migrated before Redis is tried. `error` comes from Migrate, from the failed PING
// or from the exception, depending on which step failed.
bool ClusterStore::Open(std::string& error) {
  try {
    if (!pool_.Migrate(error)) return false;
    if (!redis_.Ping()) {
      error = "redis does not answer PING";
      return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Uses the masked connection string and leaves the Redis password out, so the text can go into a
// log.
std::string ClusterStore::Describe() const {
  return "PostgreSQL (" + settings_.postgresShown + "; " + std::to_string(settings_.pool) +
         " connections) and Redis " + settings_.redis + " (keys " + settings_.redisPrefix + "*)";
}

bool ClusterStore::Healthy() {
  try {
    pool_.With([](pqxx::connection& c) { pqxx::nontransaction(c).exec("SELECT 1"); });
    if (!redis_.Ping()) return false;
    // Rankings lost with Redis's data come back from PostgreSQL meanwhile; writes go on.
    if (!redis_.Built()) RebuildInBackground();
    return true;
  } catch (const std::exception& e) {
    spdlog::warn("health: {}", e.what());
    return false;
  }
}

// Fills Redis on the calling thread and lets a failure out as an exception, where
// RebuildInBackground logs it on its own thread.
void ClusterStore::LoadRankings() {
  if (redis_.Built()) return;
  spdlog::info("rankings: Redis holds none yet, filling them from PostgreSQL");
  const long long entries = RebuildRankings();
  spdlog::info("rankings: {} entries loaded", entries);
}

long long ClusterStore::RebuildRankings() {
  // Rises committed from here on may reach the old keys only: they are applied again after the swap.
  const std::string since = pool_.With([](pqxx::connection& c) {
    // Taken from the database's clock because `updated` is stamped by that same clock. The 60
    // seconds cover transactions that stamped a row early and committed late: with a start at
    // 12:00:00, a rise stamped 11:59:30 but committed at 12:00:05 is still found by the queries
    // after the swap.
    return std::string(pqxx::nontransaction(c).exec("SELECT (clock_timestamp() - interval '60 seconds')::text")[0][0].c_str());
  });
  RedisRankings::Rebuild rebuild(redis_);
  long long entries = 0;
  std::string lastId, lastCode;
  // Each page starts after the last (rank_id, ucode) of the one before, so rows inserted meanwhile
  // do not shift the pages as an OFFSET would. The connection goes back to the pool between pages.
  // A short page ends the loop: 45,000 rows come as 20,000, 20,000 and 5,000, while exactly 40,000
  // need a third, empty page.
  for (bool more = true; more;) {
    pqxx::result rows = pool_.With([&](pqxx::connection& c) {
      return pqxx::nontransaction(c).exec_params(
          "SELECT rank_id, ucode, score, time FROM ranks WHERE (rank_id, ucode) > ($1, $2) "
          "ORDER BY rank_id, ucode LIMIT 20000",
          lastId, lastCode);
    });
    for (const auto& row : rows) {
      rebuild.Add(row[0].c_str(), row[1].c_str(), row[2].as<double>(), row[3].as<long long>());
      ++entries;
    }
    more = rows.size() == 20000;
    if (more) {
      lastId = rows[rows.size() - 1][0].c_str();
      lastCode = rows[rows.size() - 1][1].c_str();
    }
  }
  // The cursor is used again for the names, so it must start from the beginning, not from the last
  // player of the rankings.
  lastCode.clear();
  for (bool more = true; more;) {
    pqxx::result rows = pool_.With([&](pqxx::connection& c) {
      return pqxx::nontransaction(c).exec_params(
          "SELECT ucode, name FROM users WHERE game = 'battle' AND name <> '' AND ucode > $1 ORDER BY ucode LIMIT 20000",
          lastCode);
    });
    for (const auto& row : rows) rebuild.Name(row[0].c_str(), row[1].c_str());
    more = rows.size() == 20000;
    if (more) lastCode = rows[rows.size() - 1][0].c_str();
  }
  rebuild.Commit();
  // These queries must follow Commit(), when rises land in the live keys. Rows that the pages had
  // already copied are sent a second time, which does no harm because a rise to the same score
  // changes nothing.
  pool_.With([&](pqxx::connection& c) {
    pqxx::nontransaction n(c);
    std::vector<RedisRankings::Rise> rises;
    for (const auto& row : n.exec_params("SELECT rank_id, ucode, score, time FROM ranks WHERE updated >= $1::timestamptz", since))
      rises.push_back({row[0].c_str(), row[1].c_str(), row[2].as<double>(), row[3].as<long long>()});
    redis_.RaiseMany(rises);
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& row :
         n.exec_params("SELECT ucode, name FROM users WHERE game = 'battle' AND updated >= $1::timestamptz", since))
      names.emplace_back(row[0].c_str(), row[1].c_str());
    redis_.SetNames(names);
  });
  // Counts the entries read page by page; names and the rises applied after the swap are not in
  // it.
  return entries;
}

// Works from the rows PostgreSQL holds, so it adds and raises but takes nothing away. Running it
// again for the same player has no further effect.
void ClusterStore::Heal(const std::string& ucode) {
  pool_.With([&](pqxx::connection& c) {
    pqxx::nontransaction n(c);
    for (const auto& row : n.exec_params("SELECT rank_id, score, time FROM ranks WHERE ucode = $1", ucode))
      redis_.Raise(row[0].c_str(), ucode, row[1].as<double>(), row[2].as<long long>());
    // The loop runs once or not at all, because the upsert's conflict target makes (game, ucode)
    // unique.
    for (const auto& row : n.exec_params("SELECT name FROM users WHERE game = 'battle' AND ucode = $1", ucode))
      redis_.SetName(ucode, row[0].c_str());
  });
}

// Claim, merge, reply and rises share one transaction. If any of them throws, the work object
// rolls everything back, the claim included, and the client can send the same key again.
Store::Saved ClusterStore::Register(std::string_view game, std::string_view ucode, const json& record,
                                    const MergeRules& rules, std::string_view replayKey,
                                    const std::vector<RankMove>& moves, long long timeMs, const MakeReply& makeReply) {
  const std::string code(ucode), key(replayKey), kind(game), text = JsonText(record);
  Saved out;
  std::string name;
  try {
    const std::string sql = UpsertUserSql(rules);
    pool_.With([&](pqxx::connection& c) {
      pqxx::work w(c);
      // Starts from a fresh result, so nothing from an earlier run of this lambda could remain if
      // it were run again.
      out = Saved{};
      if (!Claim(w, key, out.reply)) {
        out.replay = true;
        w.commit();
        return;
      }
      const pqxx::result user = w.exec_params(sql, kind, code, text);
      // The reply is made from the merged record and its id, which exist only after the upsert. It
      // is then stored over the placeholder that Claim inserted, so a replay gets the same text.
      out.reply = makeReply(ParseObject(user[0][1].c_str()), user[0][0].as<long long>());
      name = user[0][2].is_null() ? "" : user[0][2].c_str();
      w.exec_params("UPDATE replies SET reply = $2 WHERE replay_key = $1", key, out.reply);
      for (const RankMove& move : moves) w.exec_params(kRaiseRank, move.rankId, code, static_cast<double>(move.value), timeMs);
      w.commit();
    });
    if (out.replay) {
      Heal(code);
    } else {
      // Done after the commit, so Redis does not show a rise that could still be rolled back. If
      // Redis throws here, the caller gets a failure although the data is committed; the resend is
      // then a replay and Heal supplies what is missing.
      for (const RankMove& move : moves) redis_.Raise(move.rankId, code, static_cast<double>(move.value), timeMs);
      if (game == "battle") redis_.SetName(code, name);
    }
    out.ok = true;
  } catch (const std::exception& e) {
    spdlog::error("storage: registration of {} failed: {}", code, e.what());
    out = Saved{};
  }
  return out;
}

Store::Added ClusterStore::AddGameOver(std::string_view game, std::string_view ucode, const json& record,
                                       std::string_view replayKey, const std::optional<RankMove>& move,
                                       long long timeMs, json* original) {
  const std::string code(ucode), key(replayKey), kind(game), text = JsonText(record);
  try {
    const bool fresh = pool_.With([&](pqxx::connection& c) {
      pqxx::nontransaction n(c);  // one statement: atomic on its own, one round trip
      // Without a move the rank parameters are mere fillers: $8 is false, so the statement's
      // second part selects no row to insert.
      const pqxx::result r = n.exec_params(kAddGameOver, kind, code, text, key, move ? move->rankId : std::string(),
                                           move ? static_cast<double>(move->value) : 0.0, timeMs, move.has_value());
      // The first column counts inserted game-overs: 1 for a new one, 0 when the replay key was
      // there already.
      if (r[0][0].as<long long>() == 1) return true;
      if (original) *original = ParseObject(n.exec_params("SELECT record::text FROM game_overs WHERE replay_key = $1", key)[0][0].c_str());
      return false;
    });
    if (!fresh) {
      Heal(code);
      return Added::Replay;
    }
    // Sent even when PostgreSQL kept a higher score, since Redis compares for itself and ignores a
    // lower value.
    if (move) redis_.Raise(move->rankId, code, static_cast<double>(move->value), timeMs);
    return Added::New;
  } catch (const std::exception& e) {
    spdlog::error("storage: game-over of {} failed: {}", code, e.what());
    return Added::Failed;
  }
}

// Follows the same claim and reply steps as Register, but messages have no copy in Redis, so a
// replay needs no Heal.
Store::Saved ClusterStore::AddMessage(const StoredMessage& message, const json& record, std::string_view replayKey,
                                      const MakeReply& makeReply) {
  const std::string key(replayKey), text = JsonText(record);
  Saved out;
  try {
    pool_.With([&](pqxx::connection& c) {
      pqxx::work w(c);
      out = Saved{};
      if (!Claim(w, key, out.reply)) {
        out.replay = true;
        w.commit();
        return;
      }
      const long long id = w.exec_params(
          "INSERT INTO messages(ucode, ask, question, contact, record) VALUES($1, $2, $3, $4, $5::jsonb) RETURNING id",
          message.ucode, message.ask, message.question, message.contact, text)[0][0].as<long long>();
      out.reply = makeReply(record, id);
      w.exec_params("UPDATE replies SET reply = $2 WHERE replay_key = $1", key, out.reply);
      w.commit();
    });
    out.ok = true;
  } catch (const std::exception& e) {
    spdlog::error("storage: message of {} failed: {}", message.ucode, e.what());
    out = Saved{};
  }
  return out;
}

std::optional<double> ClusterStore::HeldScore(const std::string& rankId, const std::string& ucode) {
  return redis_.Held(rankId, ucode);
}

RankingPage ClusterStore::Ranking(const std::string& rankId, const std::string& me, int limit) {
  return redis_.Page(rankId, me, limit);
}

// Feeds metrics, so a Redis failure gives 0 and a warning instead of an exception; a 0 can
// therefore also mean that Redis did not answer.
long long ClusterStore::RankedCount(const std::string& rankId) {
  try {
    return redis_.Count(rankId);
  } catch (const std::exception& e) {
    spdlog::warn("metrics: {}", e.what());
    return 0;
  }
}

long long ClusterStore::RemoveScores(std::string_view ucode) {
  const std::string code(ucode);
  try {
    const long long removed = pool_.With([&](pqxx::connection& c) {
      return static_cast<long long>(
          pqxx::nontransaction(c).exec_params("DELETE FROM ranks WHERE ucode = $1", code).affected_rows());
    });
    // The durable rows go first, so a Heal that reads between the two steps finds nothing to put
    // back. If this call throws, the result is -1 although the rows are gone; calling again
    // deletes 0 rows and retries the Redis part.
    redis_.Remove(code);
    return removed;
  } catch (const std::exception& e) {
    spdlog::error("storage: removing the entries of {} failed: {}", code, e.what());
    return -1;
  }
}

// The bar and the removal commit together, so no barred player keeps rows because of a failure
// between them. Barring someone twice succeeds, as the second insert does nothing.
bool ClusterStore::Bar(std::string_view ucode) {
  const std::string code(ucode);
  try {
    pool_.With([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_params("INSERT INTO barred(ucode) VALUES($1) ON CONFLICT DO NOTHING", code);
      w.exec_params("DELETE FROM ranks WHERE ucode = $1", code);
      w.commit();
    });
    redis_.Remove(code);
    return true;
  } catch (const std::exception& e) {
    spdlog::error("storage: barring {} failed: {}", code, e.what());
    return false;
  }
}

// A database failure throws instead of returning false, so it cannot pass for "not barred".
bool ClusterStore::IsBarred(std::string_view ucode) {
  const std::string code(ucode);
  return pool_.With([&](pqxx::connection& c) {
    return !pqxx::nontransaction(c).exec_params("SELECT 1 FROM barred WHERE ucode = $1", code).empty();
  });
}

bool ClusterStore::Allow(const RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point) {
  return redis_.Allow(limit, key);  // on Redis's clock, the same for every instance
}

// Once its row is gone a replay key can be claimed anew, and a resend would be handled as a new
// request. The age must therefore exceed the time in which clients may still send again.
long long ClusterStore::PruneReplies(std::chrono::seconds age) {
  try {
    return pool_.With([&](pqxx::connection& c) {
      return static_cast<long long>(
          pqxx::nontransaction(c)
              .exec_params("DELETE FROM replies WHERE received < now() - make_interval(secs => $1)",
                           static_cast<double>(age.count()))
              .affected_rows());
    });
  } catch (const std::exception& e) {
    spdlog::error("storage: pruning replies failed: {}", e.what());
    return -1;
  }
}

std::optional<json> ClusterStore::FindUser(std::string_view game, std::string_view ucode) {
  const std::string kind(game), code(ucode);
  return pool_.With([&](pqxx::connection& c) -> std::optional<json> {
    const pqxx::result r = pqxx::nontransaction(c).exec_params(
        "SELECT id, record::text FROM users WHERE game = $1 AND ucode = $2", kind, code);
    if (r.empty()) return std::nullopt;
    json record = ParseObject(r[0][1].c_str());
    // Puts back the id that the upsert strips from the stored record.
    record["id"] = r[0][0].as<long long>();
    return record;
  });
}

long long ClusterStore::GameOverCount(std::string_view game) {
  const std::string kind(game);
  return pool_.With([&](pqxx::connection& c) {
    return pqxx::nontransaction(c).exec_params("SELECT count(*) FROM game_overs WHERE game = $1", kind)[0][0].as<long long>();
  });
}

std::vector<StoredMessage> ClusterStore::Messages() {
  return pool_.With([](pqxx::connection& c) {
    std::vector<StoredMessage> out;
    // The result owns its rows, so they outlast the temporary transaction that fetched them.
    for (const auto& row : pqxx::nontransaction(c).exec("SELECT ucode, ask, question, contact FROM messages ORDER BY id"))
      out.push_back({row[0].c_str(), row[1].c_str(), row[2].c_str(), row[3].c_str()});
    return out;
  });
}

}  // namespace Zenmoor::Server
