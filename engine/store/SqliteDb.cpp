/*
 * Ties the lifetime of SQLite connections and prepared statements to C++ objects.
 * Database::Prepare hands out a Statement, which the caller binds, steps, reads by column and
 * resets before the next use. Exec and Prepare log their errors, whereas Step returns SQLite's
 * code for the caller to judge.
 */
#include "engine/store/SqliteDb.h"

#include "engine/core/Log.h"

namespace engine::store {

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // The statement held so far is finalized first or it would leak; the self check keeps an
    // object from finalizing what it is about to keep.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = o.stmt_;
    o.stmt_ = nullptr;
  }
  return *this;
}

void Statement::BindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::BindBlob(int index, const void* data, size_t size) {
  // A zero-length blob must still be a blob, not NULL.
  static const char kEmpty = 0;
  sqlite3_bind_blob64(stmt_, index, size ? data : &kEmpty, size, SQLITE_TRANSIENT);
}

void Statement::BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::BindDouble(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

int Statement::Step() { return sqlite3_step(stmt_); }

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the old bindings, which would carry over into the next run.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::ColumnText(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  // NULL and zero-length values both come back as an empty string; ColumnType tells them apart.
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

Database::~Database() { Close(); }

bool Database::Open(const std::string& path, std::string& error) {
  Close();
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails; it holds the message and must still
    // be closed.
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

void Database::Close() {
  if (!db_) return;
  // With statements still alive, the v2 call defers the real close until the last is finalized, so
  // a Statement may outlive its Database.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::Exec(const char* sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    Debug::LogError(std::string("sqlite: ") + (message ? message : sqlite3_errstr(rc)));
    sqlite3_free(message);
    return false;
  }
  return true;
}

Statement Database::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    Debug::LogError("sqlite: cannot prepare statement: " + lastError());
    return Statement();
  }
  return Statement(stmt);
}

std::string Database::lastError() const { return db_ ? sqlite3_errmsg(db_) : "database not open"; }

}  // namespace engine::store
