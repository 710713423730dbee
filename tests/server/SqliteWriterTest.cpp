// The embedded store's one writer: the writes waiting are committed together, each under a
// savepoint of its own, and none is answered before a sync that started after its batch's commit. The batches are made
// deterministic by holding the writer inside a first job while the others queue up behind it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "server/ApiHandler.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerTestUtil.h"
#include "tests/server/WrappedVfs.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// A VFS over the default one whose syncs fail while `failing` is set, as a disk that cannot make
// the log durable would, and whose syncs of a log wait while held, as a slow disk's would.
class FailingSyncVfs {
 public:
  static constexpr const char* kName = "zm-failing-sync";
  static std::atomic<bool> failing;

  static void HoldLogSyncs() {
    std::lock_guard lock(holdLock_);
    holding_ = true;
  }
  static void ReleaseLogSyncs() {
    {
      std::lock_guard lock(holdLock_);
      holding_ = false;
    }
    released_.notify_all();
  }

  static void Register() { ASSERT_TRUE(zmtest::WrappedVfs<FailingSyncVfs>::Register(kName)); }

  static int Write(bool, sqlite3_file* real, const void* p, int n, sqlite3_int64 at) {
    return real->pMethods->xWrite(real, p, n, at);
  }
  static int Sync(bool log, sqlite3_file* real, int flags) {
    if (log) {
      std::unique_lock lock(holdLock_);
      released_.wait(lock, [] { return !holding_; });
    }
    if (failing) return SQLITE_IOERR_FSYNC;
    return real->pMethods->xSync(real, flags);
  }

 private:
  static inline std::mutex holdLock_;
  static inline std::condition_variable released_;
  static inline bool holding_ = false;
};

std::atomic<bool> FailingSyncVfs::failing{false};

// Holds the writer inside a job of its own until Release(): what is submitted meanwhile waits and
// goes into the next batch, all of it together.
class HeldWriter {
 public:
  // The job owns what it touches: it may still be running when this object is gone.
  explicit HeldWriter(SqliteWriter& writer) {
    auto inside = std::make_shared<std::promise<void>>();
    std::future<void> entered = inside->get_future();
    SqliteWriter::Job hold;
    hold.work = [inside, released = release_.get_future().share()](GameStore&) {
      inside->set_value();
      released.wait();
      return true;
    };
    hold.done = [](bool) {};
    writer.Submit(std::move(hold));
    entered.wait();
  }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> release_;
};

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
  const std::string body = zmtest::ShootGameOver("twice", 77).dump();
  const std::string other = zmtest::ShootGameOver("else", 5).dump();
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
  auto store = std::make_unique<SqliteStore>();
  std::string error;
  ASSERT_TRUE(store->Open(folder.File("f.db"), error, FailingSyncVfs::kName)) << error;
  auto handler = std::make_unique<ApiHandler>(*store, zmtest::kSigningKey);
  ASSERT_EQ(handler->Handle("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("before", 3).dump()).status, 200);
  const auto ranking = [&] {
    return handler->Handle("GET", "/api/QueryRanking", json{{"dappid", "Parvel"}, {"ucode", "late"}}.dump()).body;
  };
  json shownBefore = json::parse(ranking());

  Answers answers(3);
  SqliteWriter& writer = store->writer();
  const unsigned long long batches = writer.batches();
  {
    // The held job's batch goes to a sync that is held in its turn, so the three writes are
    // committed in the next batch before that sync fails.
    FailingSyncVfs::HoldLogSyncs();
    HeldWriter held(writer);
    FailingSyncVfs::failing = true;
    handler->HandleAsync("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("late", 900).dump(), "", answers.To(0));
    handler->HandleAsync("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("later", 800).dump(), "", answers.To(1));
    json registration = {{"ucode", "late"}, {"acode", "a"}, {"dappid", "Parvel"}};
    zmtest::Sign(registration, {"ucode", "dappid"});
    handler->HandleAsync("POST", "/api/Parveling", registration.dump(), "", answers.To(2));
    held.Release();
    while (writer.batches() < batches + 2) std::this_thread::yield();
    FailingSyncVfs::ReleaseLogSyncs();
  }
  // The held job's batch syncs first (and fails): its own answer is not looked at.
  for (auto& answer : answers.futures) {
    const ApiResponse out = answer.get();
    EXPECT_EQ(out.status, 500) << out.body;
  }
  FailingSyncVfs::failing = false;
  EXPECT_FALSE(store->HeldScore("Parvel", "late").has_value()) << "the index follows committed writes only";
  json shownAfter = json::parse(ranking());
  shownBefore.erase("time");
  shownAfter.erase("time");
  EXPECT_EQ(shownAfter, shownBefore);

  // The disk answers again, but a sync that failed may have lost pages that a later sync would not
  // report: the store takes no write until it is opened again, and says it is not healthy.
  EXPECT_FALSE(store->Healthy());
  EXPECT_EQ(handler->Health().status, 503);
  const ApiResponse refused = handler->Handle("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("late", 900).dump());
  EXPECT_EQ(refused.status, 500) << refused.body;
  EXPECT_EQ(handler->Handle("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("new", 10).dump()).status, 500);
  EXPECT_EQ(store->GameOverCount("shoot"), 3) << "before, late and later: nothing written since";

  // Opened again, the store reads what the file holds: the rows of the failed batches were
  // committed, so the client's retry of the same body finds its first copy and is answered as
  // stored, once, and the index follows the file.
  handler.reset();
  store = std::make_unique<SqliteStore>();
  ASSERT_TRUE(store->Open(folder.File("f.db"), error, FailingSyncVfs::kName)) << error;
  store->LoadRankings();
  EXPECT_TRUE(store->Healthy());
  handler = std::make_unique<ApiHandler>(*store, zmtest::kSigningKey);
  const ApiResponse retry = handler->Handle("POST", "/api/ParvelingGameOver", zmtest::ShootGameOver("late", 900).dump());
  EXPECT_EQ(retry.status, 200) << retry.body;
  EXPECT_EQ(*store->HeldScore("Parvel", "late"), 900.0);
  EXPECT_EQ(store->GameOverCount("shoot"), 3) << "the retry is not stored again";
}

// Waits (without a clock) until `reached` holds: the writer's counters move on other threads.
template <class Reached>
void Until(Reached reached) {
  while (!reached()) std::this_thread::yield();
}

bool Answered(std::future<Store::Added>& added) {
  return added.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

class SyncStep : public ::testing::Test {
 protected:
  void SetUp() override {
    FailingSyncVfs::Register();
    std::string error;
    ASSERT_TRUE(store.Open(folder.File("s.db"), error, FailingSyncVfs::kName)) << error;
    store.LoadRankings();
  }
  void TearDown() override {
    FailingSyncVfs::ReleaseLogSyncs();
    FailingSyncVfs::failing = false;
  }
  // A game-over of `player` worth `score` in the ranking "Parvel"; its outcome arrives in `added`.
  std::future<Store::Added> Add(const std::string& player, long long score) {
    auto result = std::make_shared<std::promise<Store::Added>>();
    auto added = result->get_future();
    store.AddGameOverAsync("shoot", player, json{{"score", score}}, std::string("key ").append(player),
                           RankMove{"Parvel", score}, 1, [result](Store::Added a, json) { result->set_value(a); });
    return added;
  }
  zmtest::TempFolder folder;
  SqliteStore store;
};

TEST_F(SyncStep, AWriteIsAnsweredOnlyAfterASyncThatStartedAfterItsCommitAndTheWriterGoesOnMeanwhile) {
  SqliteWriter& writer = store.writer();
  const unsigned long long batches = writer.batches(), syncs = writer.syncs();
  FailingSyncVfs::HoldLogSyncs();
  auto first = Add("first", 10);
  Until([&] { return writer.syncs() == syncs + 1; });  // committed, and its sync started (and held)
  EXPECT_FALSE(Answered(first));
  EXPECT_FALSE(store.HeldScore("Parvel", "first").has_value()) << "its rank is shown once it is durable";

  // The next write commits while the first one's sync is held; the held sync does not cover it.
  auto second = Add("second", 20);
  Until([&] { return writer.batches() == batches + 2; });
  EXPECT_FALSE(Answered(first));
  EXPECT_FALSE(Answered(second));
  EXPECT_EQ(store.GameOverCount("shoot"), 2) << "both committed, neither answered";

  FailingSyncVfs::ReleaseLogSyncs();
  EXPECT_EQ(first.get(), Store::Added::New);
  EXPECT_EQ(second.get(), Store::Added::New);
  EXPECT_EQ(writer.syncs(), syncs + 2) << "the second batch waited for a sync of its own";
  EXPECT_EQ(*store.HeldScore("Parvel", "first"), 10.0);
  EXPECT_EQ(*store.HeldScore("Parvel", "second"), 20.0);
  EXPECT_EQ(writer.stored(), 2u);
}

TEST_F(SyncStep, AFailedSyncFailsEveryWriteOfTheBatchesItCoversAndChangesNoRanking) {
  SqliteWriter& writer = store.writer();
  ASSERT_EQ(store.AddGameOver("shoot", "before", json{{"score", 5}}, "key before", RankMove{"Parvel", 5}, 1, nullptr),
            Store::Added::New);
  const unsigned long long batches = writer.batches(), syncs = writer.syncs();
  FailingSyncVfs::HoldLogSyncs();
  auto held = Add("held", 30);
  Until([&] { return writer.syncs() == syncs + 1; });
  // Two batches more, committed behind the held sync.
  auto one = Add("one", 40);
  Until([&] { return writer.batches() == batches + 2; });
  auto two = Add("two", 50);
  Until([&] { return writer.batches() == batches + 3; });
  FailingSyncVfs::failing = true;
  FailingSyncVfs::ReleaseLogSyncs();
  EXPECT_EQ(held.get(), Store::Added::Failed);
  EXPECT_EQ(one.get(), Store::Added::Failed);
  EXPECT_EQ(two.get(), Store::Added::Failed);
  EXPECT_EQ(writer.syncs(), syncs + 1) << "after the failed sync no other is tried: the two batches behind it fail too";
  EXPECT_EQ(store.RankedCount("Parvel"), 1);
  for (const char* player : {"held", "one", "two"}) EXPECT_FALSE(store.HeldScore("Parvel", player).has_value());

  // The disk answers again; the writer still refuses (and tries no sync) until the store is opened again.
  FailingSyncVfs::failing = false;
  EXPECT_TRUE(writer.syncFailed());
  auto refused = Add("three", 60);
  EXPECT_EQ(refused.get(), Store::Added::Failed);
  EXPECT_EQ(writer.syncs(), syncs + 1);
  EXPECT_EQ(store.GameOverCount("shoot"), 4) << "before, held, one and two";
}

}  // namespace
