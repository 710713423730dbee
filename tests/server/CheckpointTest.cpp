// The embedded store's checkpoints under a steady stream of writes: below the log's bound the writer
// never waits for a checkpoint (the log grows, the passes copy it alongside); beyond it the writer
// waits once for a last pass, which lets its next batch start the log over. Every write is stored
// either way. The rounds are counted by the store, so the test waits for rounds, not for time.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "server/SqliteStore.h"
#include "tests/server/ServerTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// Game-overs from one thread, one after another, until stopped; counts the ones stored.
class SteadyWrites {
 public:
  explicit SteadyWrites(SqliteStore& store)
      : thread_([this, &store] {
          for (long long i = 0; !stop_; ++i) {
            const std::string player = "p" + std::to_string(i % 500);
            const auto added = store.AddGameOver("shoot", player, json{{"score", i}, {"pad", std::string(300, 'x')}},
                                                 "steady " + std::to_string(i), RankMove{"Parvel", i}, 1, nullptr);
            if (added == Store::Added::New) ++stored_;
            ++sent_;
          }
        }) {}
  ~SteadyWrites() { Stop(); }
  SteadyWrites(const SteadyWrites&) = delete;
  SteadyWrites& operator=(const SteadyWrites&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long long sent() const { return sent_; }
  long long stored() const { return stored_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long long> sent_{0}, stored_{0};
  std::thread thread_;
};

// Waits (for at most a minute, which no run on a working machine comes near) until `done` holds.
template <class Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(Checkpoints, TheWriterWaitsForALastPassOnlyBeyondTheLogBound) {
  struct Case {
    const char* name;
    long long logBound;
    bool pauses;
  };
  const Case cases[] = {
      {"bound far beyond what the writes make", 1ll << 40, false},
      {"bound a few pages", 16 << 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zmtest::TempFolder folder;
    SqliteStore store;
    store.SetCheckpoints(std::chrono::milliseconds(5), c.logBound);
    std::string error;
    ASSERT_TRUE(store.Open(folder.File("c.db"), error)) << error;
    SteadyWrites writes(store);
    // Rounds with writes going on during each: some of them end with log left to copy.
    ASSERT_TRUE(WaitFor([&] { return writes.sent() > 50; }));
    const auto rounds = store.checkpointRounds();
    ASSERT_TRUE(WaitFor([&] { return store.checkpointRounds() >= rounds + 20 && writes.sent() > 400; }));
    if (c.pauses) {
      ASSERT_TRUE(WaitFor([&] { return store.writerPauses() > 0; }));
    } else {
      EXPECT_EQ(store.writerPauses(), 0u);
      // The passes had a log to copy. Whether it is empty at the last one depends on where a
      // checkpoint falls between batches (a batch that finds the log copied whole starts it over),
      // which a loaded machine decides, so only the largest log seen is asked for.
      EXPECT_GT(store.longestLog(), 0);
    }
    writes.Stop();
    EXPECT_EQ(writes.stored(), writes.sent());
    EXPECT_EQ(store.GameOverCount("shoot"), writes.sent());
  }
}

}  // namespace
