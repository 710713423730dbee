/*
 * Keeps all records in one SQLite database behind a single connection, and runs its record
 * statements through Query, which borrows prepared statements from a cache shared by the whole
 * store. A write is its own transaction unless it is grouped, either by Transaction or by Begin,
 * Savepoint, EndSavepoint and Commit. The log can also be synced separately, through a second
 * handle that OpenLogSync opens and SyncLog uses. Open must succeed before records are read or
 * written. The methods take no lock around the cache, so calls that use it must not overlap.
 */
#include "server/GameStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <vector>
#include <cstring>

#include <spdlog/spdlog.h>

#include "server/PageCache.h"
#include "server/RecordSchema.h"
#include "server/SqliteLogVfs.h"

namespace Zenmoor::Server {
namespace {

// One prepared statement. Taken from the connection's cache of prepared statements when it is free
// there (reset and unbound when done), else prepared for this use alone and finalised after it.
class Query {
 public:
  // Has three outcomes: a free cached statement is borrowed, an unknown text is prepared and
  // cached, and a text already in use gets a private statement. The last case arises when a caller
  // runs the same query again while still reading its rows. slot_ points into the cache, so
  // entries must stay in place when a nested Query adds another.
  Query(sqlite3* db, GameStore::Statements& cache, const char* sql) : db_(db) {
    auto it = cache.find(sql);
    const bool taken = it != cache.end() && it->second.inUse;  // a nested use of the same text
    if (it != cache.end() && !taken) {
      slot_ = &it->second;
    } else if (!taken) {
      sqlite3_stmt* stmt = nullptr;
      // The persistent flag tells SQLite that the statement will be kept for long. A failed
      // prepare is not cached, so the next use tries again; for this Query stmt_ stays null, binds
      // are skipped and Row() returns false.
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK)
        slot_ = &cache.emplace(sql, GameStore::Statement{stmt, false}).first->second;
      else
        spdlog::error("storage: cannot prepare a statement: {}", sqlite3_errmsg(db));
    }
    if (slot_) {
      slot_->inUse = true;
      stmt_ = slot_->stmt;
    } else if (taken && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::error("storage: cannot prepare a statement: {}", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Query() {
    if (slot_) {
      // The reset ends a read that stopped before its last row; otherwise it would stay open and
      // hold back checkpoints. Clearing the bindings keeps this use's values from reaching the
      // next one.
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
      slot_->inUse = false;
    } else {
      sqlite3_finalize(stmt_);
    }
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so a
  // temporary such as the result of JsonText may be passed. A view whose data pointer is null
  // binds NULL, not empty text.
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
    // Row() returns false for a statement that simply finished, so its result says nothing here;
    // failed_ tells an error from a normal end.
    Row();
    return stmt_ && !failed_;
  }
  long long ColInt(int c) const { return sqlite3_column_int64(stmt_, c); }
  double ColReal(int c) const { return sqlite3_column_double(stmt_, c); }
  bool ColNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // The text is fetched before its size because fetching may convert the value and change its
  // length. The view holds until the next Row() or the end of the Query; ColText copies for longer
  // use.
  std::string_view ColView(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string_view();
  }
  std::string ColText(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
  }

 private:
  sqlite3* db_;
  GameStore::Statement* slot_ = nullptr;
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
CREATE TABLE IF NOT EXISTS replies(
  replay_key TEXT PRIMARY KEY,
  reply TEXT NOT NULL,
  received INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)));
CREATE TABLE IF NOT EXISTS barred(
  ucode TEXT PRIMARY KEY,
  since INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)));
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ucode TEXT NOT NULL,
  ask TEXT NOT NULL,
  question TEXT NOT NULL,
  contact TEXT NOT NULL,
  record TEXT NOT NULL,
  received INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)));
)sql";

// Columns added since the first release, added to an older file when it is opened.
constexpr const char* kUpgrade = R"sql(
ALTER TABLE game_overs ADD COLUMN replay_key TEXT;
)sql";
// Kept apart from kUpgrade because it can run at each open, while adding a column that exists is
// an error. The index needs the column, so it comes second, and it passes over rows stored without
// a key.
constexpr const char* kUpgraded = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS game_overs_replay ON game_overs(replay_key) WHERE replay_key IS NOT NULL;
)sql";

int CountStatement(unsigned, void* counter, void*, void*) {
  ++*static_cast<long long*>(counter);
  return 0;
}

// Creates the file for the owner alone when it does not exist yet; SQLite gives its journal files
// the same permissions.
bool CreatePrivate(const std::string& path, std::string& error) {
  // In-memory databases and "file:" names are left to SQLite, as no plain path is there to create.
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return true;
  // O_EXCL makes the check and the creation one step, with the narrow mode from the start. A file
  // that exists already counts as success and keeps its permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return true;
    error = std::string("cannot create the file: ") + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

}  // namespace

// The log handle was opened with a name that belongs to the connection, so it is closed first. The
// statements must be finalised before sqlite3_close, which refuses to close a connection that
// still has any.
GameStore::~GameStore() {
  if (logFile_) {
    if (logFile_->pMethods) logFile_->pMethods->xClose(logFile_);
    sqlite3_free(logFile_);
  }
  for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement.stmt);
  sqlite3_close(db_);
}

bool GameStore::Open(const std::string& path, std::string& error, const char* vfs) {
  // An open store stays as it is, even when another path is given.
  if (db_) return true;
  InstallPageCache();  // before the process's first connection; SQLite's own cache otherwise
  if (!CreatePrivate(path, error)) return false;
  path_ = path;
  const char* gathering = SqliteLogVfs::Over(vfs);
  if (!gathering) {
    error = std::string("no SQLite VFS named ") + (vfs ? vfs : "(default)");
    return false;
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, gathering) != SQLITE_OK) {
    // SQLite usually leaves a handle even when opening fails. The message is read from it before
    // it is closed; a null handle means memory ran out.
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  char* message = nullptr;
  // A new file has 1 KB pages: a write touches a few pages all over the indexes, and each touched
  // page goes whole into the log, so small pages make less to write and sync per write. Pages are
  // read through a memory map of the file (no copy per read) and written through the log.
  const char* setup =
      "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA mmap_size=4294967296;";
  // page_size has to come before journal_mode, because the page size cannot be changed once the
  // database is in WAL mode. The schema uses IF NOT EXISTS throughout, so running it at each open
  // leaves existing tables alone.
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  bool upgraded = false;
  {
    // A new file lacks the column as well, since kSchema creates game_overs without it, and takes
    // the same upgrade. The inner scope resets this query before the table is altered.
    Query q(db_, prepared_, "SELECT 1 FROM pragma_table_info('game_overs') WHERE name = 'replay_key'");
    upgraded = q.Row();
  }
  if ((!upgraded && sqlite3_exec(db_, kUpgrade, nullptr, nullptr, &message) != SQLITE_OK) ||
      sqlite3_exec(db_, kUpgraded, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Installed last, so the statements that set up the database are not counted.
  sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, CountStatement, &statements_);
  return true;
}

bool GameStore::Backup(const std::string& path, std::string& error) {
  std::error_code ec;
  if (path.empty() || path == ":memory:" || std::filesystem::exists(path, ec)) {
    error = path + " exists already or is not a file name";
    return false;
  }
  // Creating the file first gives the copy its private permissions before any data is in it. The
  // open below can then do without the create flag.
  if (!CreatePrivate(path, error)) return false;
  sqlite3* target = nullptr;
  if (sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = target ? sqlite3_errmsg(target) : "out of memory";
    sqlite3_close(target);
    return false;
  }
  bool done = false;
  if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main")) {
    // All pages in one step: the copy is one snapshot of the source.
    done = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
  }
  // A failed backup leaves its error on the target connection, so it is read before that is
  // closed. The partial file is removed afterwards.
  if (!done) error = sqlite3_errmsg(target);
  sqlite3_close(target);
  if (!done) std::filesystem::remove(path, ec);
  return done;
}

// Returns 0 for a player without entries and -1 for a failure. Bar depends on the difference.
long long GameStore::RemoveScores(std::string_view ucode) {
  Query q(db_, prepared_, "DELETE FROM ranks WHERE ucode = ?1");
  q.Text(1, ucode);
  return q.Run() ? sqlite3_changes(db_) : -1;
}

// Opens a transaction of its own, so it must not be called between Begin and Commit: SQLite
// refuses a BEGIN inside a transaction.
bool GameStore::Bar(std::string_view ucode) {
  return Transaction([&] { return AddBarred(ucode) && RemoveScores(ucode) >= 0; });
}

bool GameStore::IsBarred(std::string_view ucode) {
  Query q(db_, prepared_, "SELECT 1 FROM barred WHERE ucode = ?1");
  q.Text(1, ucode);
  return q.Row();
}

bool GameStore::Healthy() {
  if (!db_) return false;
  Query q(db_, prepared_, "SELECT 1");
  return q.Row();
}

void GameStore::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

bool GameStore::Transaction(const std::function<bool()>& work) {
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here, within the
  // busy timeout, and not halfway through the work.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    spdlog::error("storage: cannot begin a transaction: {}", sqlite3_errmsg(db_));
    return false;
  }
  bool done = false;
  try {
    // False from the work rolls back quietly, while an exception rolls back and goes on to the
    // caller. A commit that fails is logged and rolled back below.
    done = work();
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (done && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  if (done) spdlog::error("storage: cannot commit: {}", sqlite3_errmsg(db_));
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool GameStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  spdlog::error("storage: {}: {}", sql, sqlite3_errmsg(db_));
  return false;
}

bool GameStore::Begin() { return Exec("BEGIN IMMEDIATE"); }

bool GameStore::Commit() {
  bool committed = false;
  {
    // The guard covers the COMMIT alone; it is gone before any rollback below.
    SqliteLogVfs::GatheredCommit gathered(!syncAtCommit_);
    committed = Exec("COMMIT");
  }
  if (committed) return true;
  // A failed commit (the log could not be written or synced) leaves nothing of the transaction.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool GameStore::Savepoint() { return Exec("SAVEPOINT request"); }

void GameStore::EndSavepoint(bool keep) {
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE is needed either
  // way. With three requests between Begin and Commit and the second one dropped, the first and
  // third are committed.
  if (!keep) Exec("ROLLBACK TO request");
  Exec("RELEASE request");
}

void GameStore::SetAutoCheckpoint(int pages) { sqlite3_wal_autocheckpoint(db_, pages); }

bool GameStore::Checkpoint(long long* left, long long* logPages) {
  int log = 0, copied = 0;
  // A passive checkpoint copies what it can without waiting for readers or writers.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
  // With 500 pages in the log and 480 copied, 20 are left; -1 stands for counts SQLite could not
  // give. Busy is accepted below, since a later call can go on with the rest.
  if (left) *left = log >= 0 && copied >= 0 ? log - copied : -1;
  if (logPages) *logPages = log;
  if (rc == SQLITE_OK || rc == SQLITE_BUSY) return true;
  spdlog::warn("storage: checkpoint: {}", sqlite3_errmsg(db_));
  return false;
}

long long GameStore::PageSize() {
  Query q(db_, prepared_, "PRAGMA page_size");
  return q.Row() ? q.ColInt(0) : 0;
}

bool GameStore::SyncFile() {
  sqlite3_file* file = nullptr;
  if (!db_ || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  // Syncs the database file itself; SyncLog is the counterpart for the log.
  const int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
  if (rc == SQLITE_OK) return true;
  spdlog::warn("storage: syncing {}: {}", path_, sqlite3_errstr(rc));
  return false;
}

bool GameStore::ReserveLog(long long bytes, std::string& error) {
  if (path_.empty() || path_ == ":memory:" || path_.rfind("file:", 0) == 0) return true;
  const std::string log = path_ + "-wal";
  const int fd = ::open(log.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + log + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const std::vector<char> zeros(1 << 20, 0);
  // Starts at the present end, so what the log already holds is not touched, and a log that is
  // long enough is not written to. From 1 MiB to a wanted 2.5 MiB it writes 1 MiB and then 0.5
  // MiB. A short write goes on from where it stopped.
  for (long long at = st.st_size; ok && at < bytes;) {
    const auto n = static_cast<size_t>(std::min<long long>(bytes - at, static_cast<long long>(zeros.size())));
    const ssize_t written = ::pwrite(fd, zeros.data(), n, at);
    ok = written > 0;
    at += written;
  }
  ok = ok && ::fdatasync(fd) == 0;
  if (!ok) error = "cannot reserve " + log + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

void GameStore::SetSyncAtCommit(bool sync) { syncAtCommit_ = sync; }

bool GameStore::OpenLogSync(std::string& error) {
  if (logFile_) return true;
  sqlite3_vfs* vfs = nullptr;
  const char* name = sqlite3_db_filename(db_, "main");
  // An in-memory or temporary database has an empty file name, and so no log to open.
  if (!name || !*name || sqlite3_file_control(db_, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs) {
    error = "the log of " + path_ + " is not a file of its own";
    return false;
  }
  // The VFS decides how large its file object is, so the memory is sized by szOsFile, not by
  // sizeof.
  auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
  if (!file) {
    error = "out of memory";
    return false;
  }
  // With the memory zeroed, a null pMethods after xOpen means nothing was opened. A VFS may set it
  // even when it fails, and the handle must then be closed.
  std::memset(file, 0, static_cast<size_t>(vfs->szOsFile));
  int flags = 0;
  // sqlite3_filename_wal accepts only a name that SQLite itself supplied, such as the one from
  // sqlite3_db_filename, so path_ would not do here.
  const int rc = vfs->xOpen(vfs, sqlite3_filename_wal(name), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_WAL, &flags);
  if (rc != SQLITE_OK) {
    if (file->pMethods) file->pMethods->xClose(file);
    sqlite3_free(file);
    error = std::string("cannot open the log of ").append(path_).append(": ").append(sqlite3_errstr(rc));
    return false;
  }
  logFile_ = file;
  return true;
}

bool GameStore::SyncLog() {
  if (!logFile_) return false;
  // DATAONLY asks for the contents, without file metadata such as timestamps. One call covers what
  // has been written to the log so far, so it can serve several commits.
  const int rc = logFile_->pMethods->xSync(logFile_, SQLITE_SYNC_NORMAL | SQLITE_SYNC_DATAONLY);
  if (rc == SQLITE_OK) return true;
  spdlog::error("storage: syncing the log of {}: {}", path_, sqlite3_errstr(rc));
  return false;
}

void GameStore::SetCachePages(int pages) {
  const std::string pragma = std::string("PRAGMA cache_size=").append(std::to_string(pages));
  Exec(pragma.c_str());
}

// Asks for the database file to grow in steps of this size: with 1048576, by 1 MiB at a time.
void GameStore::SetGrowth(int bytes) { sqlite3_file_control(db_, "main", SQLITE_FCNTL_CHUNK_SIZE, &bytes); }

bool GameStore::AddBarred(std::string_view ucode) {
  Query q(db_, prepared_, "INSERT OR IGNORE INTO barred(ucode) VALUES(?1)");
  return q.Text(1, ucode).Run();
}

std::vector<std::string> GameStore::BarredCodes() {
  Query q(db_, prepared_, "SELECT ucode FROM barred");
  std::vector<std::string> out;
  while (q.Row()) out.push_back(q.ColText(0));
  return out;
}

std::optional<std::string> GameStore::FindReply(std::string_view replayKey) {
  Query q(db_, prepared_, "SELECT reply FROM replies WHERE replay_key = ?1");
  q.Text(1, replayKey);
  if (!q.Row()) return std::nullopt;
  return q.ColText(0);
}

bool GameStore::SaveReply(std::string_view replayKey, std::string_view reply) {
  // Replacing a row inserts it anew, so `received` starts again and the reply's age counts from
  // the latest save.
  Query q(db_, prepared_, "INSERT OR REPLACE INTO replies(replay_key, reply) VALUES(?1, ?2)");
  return q.Text(1, replayKey).Text(2, reply).Run();
}

long long GameStore::PruneReplies(long long seconds) {
  // Times are whole Unix seconds: at 10000 with an age of 3600, rows received before 6400 go and
  // one from exactly 6400 stays.
  Query q(db_, prepared_, "DELETE FROM replies WHERE received < CAST(strftime('%s','now') AS INTEGER) - ?1");
  q.Int(1, seconds);
  return q.Run() ? sqlite3_changes(db_) : -1;
}

// The visitor gets views into the current row, so it must copy any text it wants to keep after it
// returns.
void GameStore::ForEachRank(const RankVisitor& visit) {
  // Along the index on the order: each ranking's entries come best first.
  Query q(db_, prepared_,
          "SELECT rank_id, ucode, score, time FROM ranks ORDER BY rank_id, score DESC, time, ucode");
  while (q.Row()) visit(q.ColView(0), q.ColView(1), q.ColReal(2), q.ColInt(3));
}

std::optional<std::string> GameStore::BattleName(std::string_view ucode) {
  Query q(db_, prepared_, "SELECT name FROM users WHERE game = 'battle' AND ucode = ?1");
  q.Text(1, ucode);
  // A missing user and a user without a name give the same empty result.
  if (!q.Row() || q.ColNull(0)) return std::nullopt;
  return q.ColText(0);
}

std::optional<GameStore::StoredUser> GameStore::FindUser(std::string_view game, std::string_view ucode) {
  Query q(db_, prepared_, "SELECT id, record FROM users WHERE game = ?1 AND ucode = ?2");
  q.Text(1, game).Text(2, ucode);
  if (!q.Row()) return std::nullopt;
  StoredUser user;
  user.id = q.ColInt(0);
  user.record = nlohmann::json::parse(q.ColText(1), nullptr, false);
  // A stored record that does not parse as an object becomes an empty one, so the caller still
  // gets the user's id.
  if (!user.record.is_object()) user.record = nlohmann::json::object();
  return user;
}

// Replaces the stored record whole, so any merging must be done by the caller beforehand.
// RETURNING gives the id for an update as well as for an insert; 0 means failure, as ids start at
// 1.
long long GameStore::SaveUser(std::string_view game, std::string_view ucode, std::string_view name,
                              const nlohmann::json& record) {
  Query q(db_, prepared_,
          "INSERT INTO users(game, ucode, name, record) VALUES(?1, ?2, ?3, ?4) "
          "ON CONFLICT(game, ucode) DO UPDATE SET name = excluded.name, record = excluded.record "
          "RETURNING id");
  q.Text(1, game).Text(2, ucode).Text(3, name).Text(4, JsonText(record));
  return q.Row() ? q.ColInt(0) : 0;
}

GameStore::Added GameStore::AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                                        std::string_view replayKey, nlohmann::json* original) {
  return AddGameOverText(game, ucode, JsonText(record), replayKey, original);
}

GameStore::Added GameStore::AddGameOverText(std::string_view game, std::string_view ucode, std::string_view recordText,
                                            std::string_view replayKey, nlohmann::json* original) {
  {
    // Looks for the key before inserting, so a replay can return the first record instead of
    // failing on the unique index. That index still refuses a second row with the same key, which
    // then shows as Failed.
    Query q(db_, prepared_, "SELECT record FROM game_overs WHERE replay_key = ?1");
    q.Text(1, replayKey);
    if (q.Row()) {
      if (original) {
        *original = nlohmann::json::parse(q.ColText(0), nullptr, false);
        if (!original->is_object()) *original = nlohmann::json::object();
      }
      return Added::Replay;
    }
  }
  Query q(db_, prepared_, "INSERT INTO game_overs(game, ucode, record, replay_key) VALUES(?1, ?2, ?3, ?4)");
  return q.Text(1, game).Text(2, ucode).Text(3, recordText).Text(4, replayKey).Run() ? Added::New : Added::Failed;
}

long long GameStore::GameOverCount(std::string_view game) {
  Query q(db_, prepared_, "SELECT COUNT(*) FROM game_overs WHERE game = ?1");
  q.Text(1, game);
  return q.Row() ? q.ColInt(0) : 0;
}

// The time moves only with the score, so a tie keeps its earlier date. With 500 held from time 10,
// another 500 at time 20 changes nothing, while 600 at time 20 replaces both values. The result is
// true in either case, as it reports errors and not rises.
bool GameStore::RaiseRank(std::string_view rankId, std::string_view ucode, double score, long long timeMs) {
  Query q(db_, prepared_,
          "INSERT INTO ranks(rank_id, ucode, score, time) VALUES(?1, ?2, ?3, ?4) "
          "ON CONFLICT(rank_id, ucode) DO UPDATE SET score = excluded.score, time = excluded.time "
          "WHERE excluded.score > ranks.score");
  return q.Text(1, rankId).Text(2, ucode).Real(3, score).Int(4, timeMs).Run();
}

std::optional<std::pair<double, long long>> GameStore::HeldRank(std::string_view rankId, std::string_view ucode) {
  Query q(db_, prepared_, "SELECT score, time FROM ranks WHERE rank_id = ?1 AND ucode = ?2");
  q.Text(1, rankId).Text(2, ucode);
  if (!q.Row()) return std::nullopt;
  return std::pair{q.ColReal(0), q.ColInt(1)};
}

std::vector<GameStore::RankRow> GameStore::Ranks(std::string_view rankId, int limit) {
  // Sorted like the ranks_order index: equal scores go to the earlier time, then by ucode, so the
  // order is the same on each call. The left join keeps players without a battle user, whose name
  // stays unset.
  Query q(db_, prepared_,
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

long long GameStore::AddMessage(std::string_view ucode, std::string_view ask, std::string_view question,
                                std::string_view contact, const nlohmann::json& record) {
  Query q(db_, prepared_,
          "INSERT INTO messages(ucode, ask, question, contact, record) VALUES(?1, ?2, ?3, ?4, ?5) "
          "RETURNING id");
  q.Text(1, ucode).Text(2, ask).Text(3, question).Text(4, contact).Text(5, JsonText(record));
  // Returns the new message's id, or 0 when the insert failed.
  return q.Row() ? q.ColInt(0) : 0;
}

std::vector<GameStore::Message> GameStore::Messages() {
  Query q(db_, prepared_, "SELECT ucode, ask, question, contact FROM messages ORDER BY id");
  std::vector<Message> out;
  while (q.Row()) out.push_back({q.ColText(0), q.ColText(1), q.ColText(2), q.ColText(3)});
  return out;
}

}  // namespace Zenmoor::Server
