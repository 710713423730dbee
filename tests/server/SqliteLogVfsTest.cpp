// The log's writes gathered per commit: a few large writes to the log file per commit, visible to the other
// connections as soon as the commit returns, durable after a sync, and a write that fails fails the
// commit with nothing of it visible.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "server/GameStore.h"
#include "server/SqliteLogVfs.h"
#include "tests/server/ServerTestUtil.h"
#include "tests/server/WrappedVfs.h"

using namespace Zenmoor::Server;
using zmtest::TempFolder;
using nlohmann::json;

namespace {

// A VFS over the default one that counts the writes and syncs its logs see, and fails a log's
// writes while `failWrites` is set, as a full disk would.
class CountingVfs {
 public:
  static constexpr const char* kName = "zm-counting";
  static inline std::atomic<int> writes{0};
  static inline std::atomic<int> syncs{0};
  static inline std::atomic<bool> failWrites{false};

  static void Register() { ASSERT_TRUE(zmtest::WrappedVfs<CountingVfs>::Register(kName)); }

  static int Write(bool log, sqlite3_file* real, const void* p, int n, sqlite3_int64 at) {
    if (log) {
      if (failWrites) return SQLITE_IOERR_WRITE;
      ++writes;
    }
    return real->pMethods->xWrite(real, p, n, at);
  }
  static int Sync(bool log, sqlite3_file* real, int flags) {
    if (log) ++syncs;
    return real->pMethods->xSync(real, flags);
  }
};

class LogGathering : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingVfs::Register();
    CountingVfs::failWrites = false;
    std::string error;
    ASSERT_TRUE(writer.Open(path, error, CountingVfs::kName)) << error;
    ASSERT_TRUE(other.Open(path, error)) << error;
    writer.SetAutoCheckpoint(0);
  }
  void TearDown() override { CountingVfs::failWrites = false; }

  // One transaction of `count` players spread over many pages of the tables and indexes.
  bool Commit(int first, int count) {
    if (!writer.Begin()) return false;
    for (int i = first; i < first + count; ++i) {
      const std::string ucode = Code(i);
      writer.SaveUser("shoot", ucode, "", json{{"best_score", i}, {"pad", std::string(300, 'x')}});
      writer.RaiseRank("Parvel", ucode, i, i);
    }
    return writer.Commit();
  }
  static constexpr std::uintmax_t kWriteBytes = 124 * 1024;  // the most one write puts out
  static std::string Code(int i) { return "u" + std::to_string(i * 7919 % 100003); }

  TempFolder folder;
  std::string path = folder.File("gathered.db");
  GameStore writer, other;
};

TEST_F(LogGathering, ACommitIsOneWriteSeenAtOnceAndSyncedWhenAsked) {
  for (const bool syncAtCommit : {true, false}) {
    SCOPED_TRACE(syncAtCommit ? "synced at commit" : "synced by SyncLog");
    writer.SetSyncAtCommit(syncAtCommit);
    const int first = syncAtCommit ? 0 : 1000;
    const int writes = CountingVfs::writes, syncs = CountingVfs::syncs;
    const long long gathered = SqliteLogVfs::LogWrites();
    const auto logBefore = std::filesystem::file_size(path + "-wal");
    ASSERT_TRUE(Commit(first, 200));  // about 130 pages, each written whole with its frame header
    const auto appended = std::filesystem::file_size(path + "-wal") - logBefore;
    ASSERT_GT(appended, 100u * 1024);
    const int expected = static_cast<int>((appended + kWriteBytes - 1) / kWriteBytes);
    EXPECT_EQ(CountingVfs::writes - writes, expected);
    EXPECT_EQ(SqliteLogVfs::LogWrites() - gathered, expected);
    EXPECT_EQ(CountingVfs::syncs - syncs, syncAtCommit ? 1 : 0);
    for (const int i : {first, first + 101, first + 199}) {
      auto user = other.FindUser("shoot", Code(i));
      ASSERT_TRUE(user) << i;
      EXPECT_EQ(user->record.value("best_score", -1), i);
    }
    std::string error;
    ASSERT_TRUE(writer.OpenLogSync(error)) << error;
    ASSERT_TRUE(writer.SyncLog());
    EXPECT_EQ(CountingVfs::syncs - syncs, syncAtCommit ? 2 : 1);
  }
}

TEST_F(LogGathering, AFailedWriteFailsTheCommitAndLeavesNothingOfIt) {
  writer.SetSyncAtCommit(false);
  ASSERT_TRUE(Commit(0, 50));
  CountingVfs::failWrites = true;
  EXPECT_FALSE(Commit(50, 50));
  CountingVfs::failWrites = false;
  EXPECT_FALSE(other.FindUser("shoot", Code(60)));
  EXPECT_FALSE(writer.FindUser("shoot", Code(60)));
  ASSERT_TRUE(Commit(100, 50));
  EXPECT_TRUE(other.FindUser("shoot", Code(120)));
  EXPECT_TRUE(other.FindUser("shoot", Code(10)));
}

TEST_F(LogGathering, TheLogStartingOverAndRecoveryReadWhatWasGathered) {
  writer.SetSyncAtCommit(false);
  std::string error;
  ASSERT_TRUE(writer.OpenLogSync(error)) << error;
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(Commit(round * 100, 100));
    ASSERT_TRUE(writer.SyncLog());
    long long left = -1;
    ASSERT_TRUE(other.Checkpoint(&left));  // all copied: the next commit writes the log from its start
    EXPECT_EQ(left, 0);
  }
  ASSERT_TRUE(Commit(400, 100));  // left in the log, for recovery to read
  ASSERT_TRUE(writer.SyncLog());
  // A copy of the file and its log, taken as a crash would leave them, opens with every commit.
  std::filesystem::copy_file(path, folder.File("copy.db"));
  std::filesystem::copy_file(path + "-wal", folder.File("copy.db-wal"));
  GameStore copy;
  ASSERT_TRUE(copy.Open(folder.File("copy.db"), error)) << error;
  for (const int i : {0, 150, 399, 400, 499}) {
    auto user = copy.FindUser("shoot", Code(i));
    ASSERT_TRUE(user) << i;
    EXPECT_EQ(user->record.value("best_score", -1), i);
  }
  EXPECT_EQ(copy.HeldRank("Parvel", Code(499))->first, 499);
}

TEST(LogGatheringVfs, NamesTheBaseOnceAndRefusesAnUnknownOne) {
  const char* once = SqliteLogVfs::Over(nullptr);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(SqliteLogVfs::Over(nullptr), once);
  EXPECT_EQ(SqliteLogVfs::Over(once), once);  // not gathered twice
  EXPECT_EQ(SqliteLogVfs::Over("no-such-vfs"), nullptr);
  GameStore store;
  std::string error;
  TempFolder folder;
  EXPECT_FALSE(store.Open(folder.File("x.db"), error, "no-such-vfs"));
  EXPECT_NE(error.find("no-such-vfs"), std::string::npos);
}

}  // namespace
