// The embedded store's one writer: the writes waiting are committed together, each under a
// savepoint of its own, and none is answered before its batch is on disk. The batches are made
// deterministic by holding the writer inside a first job while the others queue up behind it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <future>

#include "server/ApiHandler.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// A VFS over the default one whose syncs fail while `failing` is set, as a disk that cannot make
// the log durable would.
class FailingSyncVfs {
 public:
  static constexpr const char* kName = "zm-failing-sync";
  static std::atomic<bool> failing;

  static void Register() {
    static const bool registered = [] {
      base_ = sqlite3_vfs_find(nullptr);
      vfs_ = *base_;
      vfs_.zName = kName;
      vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
      vfs_.xOpen = Open;
      return sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
    }();
    ASSERT_TRUE(registered);
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    file->base.pMethods = nullptr;
    const int rc = base_->xOpen(base_, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (failing) return SQLITE_IOERR_FSYNC;
    return Real(f)->pMethods->xSync(Real(f), flags);
  }

  static inline sqlite3_vfs* base_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static const sqlite3_io_methods kMethods;
};

std::atomic<bool> FailingSyncVfs::failing{false};

const sqlite3_io_methods FailingSyncVfs::kMethods = {
    2,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); },
    [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xWrite(Real(f), p, n, at); },
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    Sync,
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int drop) { return Real(f)->pMethods->xShmUnmap(Real(f), drop); },
    nullptr,
    nullptr,
};

// Holds the writer inside a job of its own until Release(): what is submitted meanwhile waits and
// goes into the next batch, all of it together.
class HeldWriter {
 public:
  explicit HeldWriter(SqliteWriter& writer) {
    SqliteWriter::Job hold;
    hold.work = [this](GameStore&) {
      inside_.set_value();
      release_.get_future().wait();
      return true;
    };
    hold.done = [](bool) {};
    writer.Submit(std::move(hold));
    inside_.get_future().wait();
  }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> inside_, release_;
};

json ShootGameOver(const std::string& ucode, int score) {
  json over = {{"ucode", ucode}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Parvel"}, {"type", 0},
               {"score", score}, {"best_score", score}, {"pre_best_score", 0}, {"coin", 1}, {"stars", 0}};
  zmtest::Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
  return over;
}

// Answers that arrive on the writer's thread, waited for by the test.
struct Answers {
  std::vector<std::promise<ApiResponse>> promises;
  std::vector<std::future<ApiResponse>> futures;
  explicit Answers(size_t n) : promises(n) {
    for (auto& p : promises) futures.push_back(p.get_future());
  }
  ApiHandler::Answer To(size_t i) {
    return [this, i](ApiResponse out) { promises[i].set_value(std::move(out)); };
  }
};

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(store.Open(folder.File("w.db"), error)) << error;
    store.LoadRankings();
  }
  zmtest::TempFolder folder;
  SqliteStore store;
};

TEST_F(Batch, AWriteThatFailsFailsAloneAndTheOthersOfItsBatchCommit) {
  // A statement of one request fails inside the batch: a trigger refuses game-overs of "bad".
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("w.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON game_overs WHEN NEW.ucode = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const unsigned long long batches = store.writer().batches();
  HeldWriter held(store.writer());
  std::vector<std::future<Store::Added>> added;
  std::vector<std::promise<Store::Added>> results(4);
  const char* players[] = {"one", "bad", "two", "three"};
  for (size_t i = 0; i < 4; ++i) {
    added.push_back(results[i].get_future());
    store.AddGameOverAsync("shoot", players[i], json{{"score", 10 + i}}, std::string("key ").append(players[i]),
                           RankMove{"Parvel", static_cast<long long>(10 + i)}, 1,
                           [&results, i](Store::Added a, json) { results[i].set_value(a); });
  }
  held.Release();
  EXPECT_EQ(added[0].get(), Store::Added::New);
  EXPECT_EQ(added[1].get(), Store::Added::Failed);
  EXPECT_EQ(added[2].get(), Store::Added::New);
  EXPECT_EQ(added[3].get(), Store::Added::New);
  EXPECT_EQ(store.writer().batches(), batches + 2) << "the held job's batch, then the four together";
  EXPECT_EQ(store.GameOverCount("shoot"), 3);
  EXPECT_EQ(store.RankedCount("Parvel"), 3);
  EXPECT_FALSE(store.HeldScore("Parvel", "bad").has_value());
  EXPECT_EQ(*store.HeldScore("Parvel", "three"), 13.0);

  // The same holds after a restart: what was answered stored is in the file.
  SqliteStore reopened;
  std::string error;
  ASSERT_TRUE(reopened.Open(folder.File("w.db"), error)) << error;
  reopened.LoadRankings();
  EXPECT_EQ(reopened.GameOverCount("shoot"), 3);
  EXPECT_EQ(reopened.RankedCount("Parvel"), 3);
}

TEST_F(Batch, TwoCopiesOfOneSignedBodyInOneBatchStoreOnceAndGetTheSameReply) {
  ApiHandler handler(store, zmtest::kSigningKey);
  const std::string body = ShootGameOver("twice", 77).dump();
  const std::string other = ShootGameOver("else", 5).dump();
  const unsigned long long batches = store.writer().batches();
  Answers answers(3);
  {
    HeldWriter held(store.writer());
    handler.HandleAsync("POST", "/api/ParvelingGameOver", body, "", answers.To(0));
    handler.HandleAsync("POST", "/api/ParvelingGameOver", other, "", answers.To(1));
    handler.HandleAsync("POST", "/api/ParvelingGameOver", body, "", answers.To(2));
    held.Release();
  }
  const ApiResponse first = answers.futures[0].get(), second = answers.futures[2].get();
  EXPECT_EQ(answers.futures[1].get().status, 200);
  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(json::parse(first.body), json::parse(second.body));
  EXPECT_EQ(store.writer().batches(), batches + 2);
  EXPECT_EQ(store.GameOverCount("shoot"), 2) << "the copy is not stored again";
  EXPECT_EQ(store.RankedCount("Parvel"), 2);
  EXPECT_EQ(*store.HeldScore("Parvel", "twice"), 77.0);

  // Sent again in a later batch: still the first reply, nothing stored.
  const ApiResponse third = handler.Handle("POST", "/api/ParvelingGameOver", body);
  EXPECT_EQ(json::parse(third.body), json::parse(first.body));
  EXPECT_EQ(store.GameOverCount("shoot"), 2);
}

TEST(BatchSync, NoWriteIsAnsweredStoredWhenItsBatchCannotBeSynced) {
  FailingSyncVfs::Register();
  zmtest::TempFolder folder;
  SqliteStore store;
  std::string error;
  ASSERT_TRUE(store.Open(folder.File("f.db"), error, FailingSyncVfs::kName)) << error;
  ApiHandler handler(store, zmtest::kSigningKey);
  ASSERT_EQ(handler.Handle("POST", "/api/ParvelingGameOver", ShootGameOver("before", 3).dump()).status, 200);
  const auto ranking = [&] {
    return handler.Handle("GET", "/api/QueryRanking", json{{"dappid", "Parvel"}, {"ucode", "late"}}.dump()).body;
  };
  json shownBefore = json::parse(ranking());

  Answers answers(3);
  {
    HeldWriter held(store.writer());
    FailingSyncVfs::failing = true;
    handler.HandleAsync("POST", "/api/ParvelingGameOver", ShootGameOver("late", 900).dump(), "", answers.To(0));
    handler.HandleAsync("POST", "/api/ParvelingGameOver", ShootGameOver("later", 800).dump(), "", answers.To(1));
    json registration = {{"ucode", "late"}, {"acode", "a"}, {"dappid", "Parvel"}};
    zmtest::Sign(registration, {"ucode", "dappid"});
    handler.HandleAsync("POST", "/api/Parveling", registration.dump(), "", answers.To(2));
    held.Release();
  }
  // The held job's batch syncs too (and fails): its own answer is not looked at.
  for (auto& answer : answers.futures) {
    const ApiResponse out = answer.get();
    EXPECT_EQ(out.status, 500) << out.body;
  }
  FailingSyncVfs::failing = false;
  EXPECT_FALSE(store.HeldScore("Parvel", "late").has_value()) << "the index follows committed writes only";
  json shownAfter = json::parse(ranking());
  shownBefore.erase("time");
  shownAfter.erase("time");
  EXPECT_EQ(shownAfter, shownBefore);

  // The disk is back: the client's retry of the same body is stored, once.
  const ApiResponse retry = handler.Handle("POST", "/api/ParvelingGameOver", ShootGameOver("late", 900).dump());
  EXPECT_EQ(retry.status, 200) << retry.body;
  EXPECT_EQ(*store.HeldScore("Parvel", "late"), 900.0);
  EXPECT_EQ(store.GameOverCount("shoot"), 2);
}

}  // namespace
