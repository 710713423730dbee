// The page cache layer over SQLite's own: a commit no longer walks the whole cache to drop pages
// beyond the end of the file, and pages beyond the end are still dropped whenever one is cached
// (a rolled-back transaction that grew the file), so that nothing stale is read back.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "server/PageCache.h"
#include "tests/server/ServerTestUtil.h"

using namespace Zenmoor::Server;

namespace {

// In place before any test opens a connection, as the server installs it before its first one.
const bool kPageCacheInstalled = InstallPageCache();

class PageCacheDb {
 public:
  explicit PageCacheDb(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    Run("PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA cache_size=20000;"
        "CREATE TABLE rows(id INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL);"
        "CREATE INDEX rows_by_key ON rows(key);");
  }
  ~PageCacheDb() { sqlite3_close(db_); }
  PageCacheDb(const PageCacheDb&) = delete;
  PageCacheDb& operator=(const PageCacheDb&) = delete;

  void Run(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
  }
  // Rows with keys in a scattered order, so that the index splits pages all over; one transaction
  // unless one is open.
  void Insert(int from, int count, const std::string& tag) {
    const bool own = sqlite3_get_autocommit(db_) != 0;
    if (own) Run("BEGIN");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO rows(key, value) VALUES(?1, ?2)", -1, &statement, nullptr), SQLITE_OK);
    for (int i = from; i < from + count; ++i) {
      const std::string key = std::to_string((static_cast<unsigned long long>(i) * 2654435761u) % 4294967296u);
      const std::string value = tag + std::to_string(i) + std::string(40, '.');
      sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 2, value.c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (own) Run("COMMIT");
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(PageCache, CommitsThatGrowTheFileDropNothingAndARollbackDropsWhatLayBeyond) {
  ASSERT_TRUE(kPageCacheInstalled);
  zmtest::TempFolder folder;
  PageCacheDb db(folder.File("cache.db"));
  db.Insert(0, 20000, "first");  // a large cache and a file the next writes split pages in

  // Commits that grow the file and split index pages (a split parks a page far beyond the end for a
  // moment): none leaves a page beyond the end cached, so none needs the cache walked.
  const auto asked = PageCacheTruncations(), passed = PageCacheTruncationsPassed();
  for (int i = 0; i < 50; ++i) db.Insert(20000 + i * 200, 200, "more");
  EXPECT_GE(PageCacheTruncations() - asked, 50u);
  EXPECT_EQ(PageCacheTruncationsPassed(), passed);

  // A transaction that grows the file by thousands of pages and is rolled back: its pages beyond
  // the end are dropped, and the file written after it holds only what was committed.
  const std::string pagesBefore = db.Text("PRAGMA page_count");
  db.Run("BEGIN");
  db.Insert(100000, 30000, "undone");
  db.Run("ROLLBACK");
  EXPECT_GT(PageCacheTruncationsPassed(), passed);
  EXPECT_EQ(db.Text("PRAGMA page_count"), pagesBefore);
  db.Insert(200000, 30000, "kept");
  EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.Text("SELECT count(*) FROM rows"), "60000");
  EXPECT_EQ(db.Text("SELECT count(*) FROM rows WHERE value LIKE 'undone%'"), "0");
  EXPECT_EQ(db.Text("SELECT count(*) FROM rows WHERE value LIKE 'kept%'"), "30000");
}

}  // namespace
