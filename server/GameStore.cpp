#include "server/GameStore.h"

#include <sqlite3.h>

#include <spdlog/spdlog.h>

namespace Zenmoor::Server {
namespace {

// One prepared statement, finalised when it goes out of scope.
class Query {
 public:
  Query(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::error("storage: cannot prepare a statement: {}", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  Query& Text(int i, std::string_view v) {
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Int(int i, long long v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Query& Real(int i, double v) {
    if (stmt_) sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  // True for a row; false when done or on an error (logged).
  bool Row() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
      failed_ = true;
      spdlog::error("storage: {}", sqlite3_errmsg(db_));
    }
    return false;
  }
  // Runs a statement that returns no rows.
  bool Run() {
    Row();
    return stmt_ && !failed_;
  }
  long long ColInt(int c) const { return sqlite3_column_int64(stmt_, c); }
  double ColReal(int c) const { return sqlite3_column_double(stmt_, c); }
  bool ColNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  std::string ColText(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game TEXT NOT NULL,
  ucode TEXT NOT NULL,
  name TEXT,
  record TEXT NOT NULL,
  UNIQUE(game, ucode));
CREATE TABLE IF NOT EXISTS game_overs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game TEXT NOT NULL,
  ucode TEXT NOT NULL,
  record TEXT NOT NULL,
  received INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)));
CREATE TABLE IF NOT EXISTS ranks(
  rank_id TEXT NOT NULL,
  ucode TEXT NOT NULL,
  score REAL NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY(rank_id, ucode));
CREATE INDEX IF NOT EXISTS ranks_order ON ranks(rank_id, score DESC, time, ucode);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ucode TEXT NOT NULL,
  ask TEXT NOT NULL,
  question TEXT NOT NULL,
  contact TEXT NOT NULL,
  record TEXT NOT NULL,
  received INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)));
)sql";

std::string Dump(const nlohmann::json& record) {
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

GameStore::~GameStore() { sqlite3_close(db_); }

bool GameStore::Open(const std::string& path, std::string& error) {
  if (db_) return true;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  char* message = nullptr;
  const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

std::optional<GameStore::StoredUser> GameStore::FindUser(std::string_view game, std::string_view ucode) {
  Query q(db_, "SELECT id, record FROM users WHERE game = ?1 AND ucode = ?2");
  q.Text(1, game).Text(2, ucode);
  if (!q.Row()) return std::nullopt;
  StoredUser user;
  user.id = q.ColInt(0);
  user.record = nlohmann::json::parse(q.ColText(1), nullptr, false);
  if (!user.record.is_object()) user.record = nlohmann::json::object();
  return user;
}

long long GameStore::SaveUser(std::string_view game, std::string_view ucode, std::string_view name,
                              const nlohmann::json& record) {
  Query q(db_,
          "INSERT INTO users(game, ucode, name, record) VALUES(?1, ?2, ?3, ?4) "
          "ON CONFLICT(game, ucode) DO UPDATE SET name = excluded.name, record = excluded.record "
          "RETURNING id");
  q.Text(1, game).Text(2, ucode).Text(3, name).Text(4, Dump(record));
  return q.Row() ? q.ColInt(0) : 0;
}

bool GameStore::AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record) {
  Query q(db_, "INSERT INTO game_overs(game, ucode, record) VALUES(?1, ?2, ?3)");
  return q.Text(1, game).Text(2, ucode).Text(3, Dump(record)).Run();
}

long long GameStore::GameOverCount(std::string_view game) {
  Query q(db_, "SELECT COUNT(*) FROM game_overs WHERE game = ?1");
  q.Text(1, game);
  return q.Row() ? q.ColInt(0) : 0;
}

bool GameStore::RaiseRank(std::string_view rankId, std::string_view ucode, double score, long long timeMs) {
  Query q(db_,
          "INSERT INTO ranks(rank_id, ucode, score, time) VALUES(?1, ?2, ?3, ?4) "
          "ON CONFLICT(rank_id, ucode) DO UPDATE SET score = excluded.score, time = excluded.time "
          "WHERE excluded.score > ranks.score");
  return q.Text(1, rankId).Text(2, ucode).Real(3, score).Int(4, timeMs).Run();
}

std::vector<GameStore::RankRow> GameStore::Ranks(std::string_view rankId, int limit) {
  Query q(db_,
          "SELECT r.ucode, r.score, u.name, r.time FROM ranks r "
          "LEFT JOIN users u ON u.game = 'battle' AND u.ucode = r.ucode "
          "WHERE r.rank_id = ?1 ORDER BY r.score DESC, r.time ASC, r.ucode ASC LIMIT ?2");
  q.Text(1, rankId).Int(2, limit);
  std::vector<RankRow> rows;
  while (q.Row()) {
    RankRow row;
    row.ucode = q.ColText(0);
    row.score = q.ColReal(1);
    if (!q.ColNull(2)) row.name = q.ColText(2);
    row.time = q.ColInt(3);
    rows.push_back(std::move(row));
  }
  return rows;
}

long long GameStore::RankCount(std::string_view rankId) {
  Query q(db_, "SELECT COUNT(*) FROM ranks WHERE rank_id = ?1");
  q.Text(1, rankId);
  return q.Row() ? q.ColInt(0) : 0;
}

long long GameStore::PlaceOf(std::string_view rankId, std::string_view ucode) {
  Query q(db_,
          "SELECT 1 + (SELECT COUNT(*) FROM ranks o WHERE o.rank_id = m.rank_id AND "
          "(o.score > m.score OR (o.score = m.score AND (o.time < m.time OR "
          "(o.time = m.time AND o.ucode < m.ucode))))) FROM ranks m WHERE m.rank_id = ?1 AND m.ucode = ?2");
  q.Text(1, rankId).Text(2, ucode);
  return q.Row() ? q.ColInt(0) : 0;
}

long long GameStore::AddMessage(std::string_view ucode, std::string_view ask, std::string_view question,
                                std::string_view contact, const nlohmann::json& record) {
  Query q(db_,
          "INSERT INTO messages(ucode, ask, question, contact, record) VALUES(?1, ?2, ?3, ?4, ?5) "
          "RETURNING id");
  q.Text(1, ucode).Text(2, ask).Text(3, question).Text(4, contact).Text(5, Dump(record));
  return q.Row() ? q.ColInt(0) : 0;
}

std::vector<GameStore::Message> GameStore::Messages() {
  Query q(db_, "SELECT ucode, ask, question, contact FROM messages ORDER BY id");
  std::vector<Message> out;
  while (q.Row()) out.push_back({q.ColText(0), q.ColText(1), q.ColText(2), q.ColText(3)});
  return out;
}

}  // namespace Zenmoor::Server
