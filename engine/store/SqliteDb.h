// A thin owner of a SQLite connection and its prepared statements, shared by Prefs and
// CredentialStore. Statements take bound parameters only; no SQL text is ever built from data.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::store {

class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  // Parameters are numbered from 1, as in SQLite.
  void BindText(int index, std::string_view text);
  void BindBlob(int index, const void* data, size_t size);
  void BindInt(int index, int64_t value);
  void BindDouble(int index, double value);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Resets the statement and clears its bindings so it can be reused.
  void Reset();

  int ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
  int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
  double ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string ColumnText(int column) const;  // text or blob bytes, NULs kept

 private:
  friend class Database;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when missing) a database file, or ":memory:". On failure `error` says why.
  bool Open(const std::string& path, std::string& error);
  void Close();
  bool isOpen() const { return db_ != nullptr; }

  // Runs fixed SQL text (schema, pragmas, transaction control). Returns false and logs on error.
  bool Exec(const char* sql);
  Statement Prepare(const char* sql);
  bool inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  std::string lastError() const;
  // The extended result code of the last call on this connection (SQLITE_OK when none failed).
  int lastCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace engine::store
