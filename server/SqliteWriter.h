// The one writer of the embedded store. Every write is a job queued here; the writer thread takes
// all the jobs waiting, runs them in one transaction, each under a savepoint of its own (a job that
// fails or throws undoes its own statements only), and commits once (group commit). A failed commit
// fails every job of its batch, and none of them is told it is stored.
//
// With a sync step (SetSync), the commit does not wait for the disk: the batch goes to a thread of
// its own that makes the log durable and only then tells each job whether it is stored, while the
// writer runs the next batch. Every job is answered after a sync that started once its batch's
// commit had returned; one sync covers all the batches committed before it started. A failed sync
// tells every job of the batches it covers that it is not stored (their rows are in the file, not
// known to be on the disk), and from then on every write is refused until the process restarts: the
// system may have dropped the pages it could not write, and a later sync would not say so.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/GameStore.h"

namespace Zenmoor::Server {

class SqliteWriter {
 public:
  struct Job {
    // Runs inside the batch's transaction: true to keep what it did.
    std::function<bool(GameStore&)> work;
    // After the commit (or its failure) and the sync that covers it, on the writer's thread or the
    // sync's: true when the job's work is on disk. It must not wait for another write.
    std::function<void(bool stored)> done;
  };

  // `fileLock` is held while a batch uses the connection (reads that share it take it too).
  SqliteWriter(GameStore& file, std::mutex& fileLock) : file_(file), fileLock_(fileLock) {}
  ~SqliteWriter() { Stop(); }
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  // Makes what the batches committed so far wrote durable; true when it did. Called on the sync
  // thread, alongside the writer's next batch. Without one, each commit is its own sync (the file's
  // synchronous setting) and jobs are answered on the writer's thread. Set before Start().
  void SetSync(std::function<bool()> sync) { sync_ = std::move(sync); }
  // Run on the writer thread before each batch's transaction and after its commit returned (the
  // store's hand-over with its checkpoints). Set before Start().
  void SetAroundBatch(std::function<void()> before, std::function<void()> after) {
    beforeBatch_ = std::move(before);
    afterCommit_ = std::move(after);
  }

  void Start();
  // Runs the jobs queued so far, then ends the thread. Jobs submitted afterwards fail at once.
  void Stop();
  // Queues a job (any thread). Without a running writer its `done` is called at once with false.
  void Submit(Job job);

  bool running() const { return running_.load(); }
  // Batches committed or failed (counted once the commit returned), syncs started, and jobs stored,
  // since the start (for metrics and tests).
  unsigned long long batches() const { return batches_.load(); }
  unsigned long long syncs() const { return syncs_.load(); }
  // A sync of the log failed: every write since is refused until the writer's process restarts.
  bool syncFailed() const { return syncFailed_.load(); }
  unsigned long long stored() const { return stored_.load(); }
  // How long batches held the writer (from its transaction's start to the commit's return): the
  // longest since the start, in microseconds, and how many took longer than kSlowBatch.
  long long longestBatchMicros() const { return longestBatch_.load(); }
  unsigned long long slowBatches() const { return slowBatches_.load(); }
  static constexpr std::chrono::milliseconds kSlowBatch{5};
  // Time spent in syncs of the log since the start, and the longest one, in microseconds.
  long long syncMicros() const { return syncMicros_.load(); }
  long long longestSyncMicros() const { return longestSync_.load(); }
  // Jobs queued and not yet taken.
  size_t waiting() const { return waiting_.load(); }

  static constexpr size_t kMaxBatch = 4096;

 private:
  // A batch done with its transaction: its jobs, and whether each is kept in the file.
  struct Committed {
    std::vector<Job> jobs;
    std::vector<char> kept;
    bool committed = false;
  };
  void Loop();
  Committed RunBatch(std::vector<Job>& batch);
  void Answer(Committed& batch, bool synced);
  void SyncLoop();

  GameStore& file_;
  std::mutex& fileLock_;
  std::function<bool()> sync_;
  std::function<void()> beforeBatch_, afterCommit_;
  std::mutex mutex_;  // guards queue_ and stopping_
  std::condition_variable wake_;
  std::vector<Job> queue_;
  bool stopping_ = false;
  std::mutex syncMutex_;  // guards toSync_ and syncStopping_
  std::condition_variable syncWake_;
  std::vector<Committed> toSync_;
  bool syncStopping_ = false;
  std::atomic<bool> running_{false};
  std::atomic<unsigned long long> batches_{0}, syncs_{0}, stored_{0}, slowBatches_{0};
  std::atomic<bool> syncFailed_{false};
  std::atomic<long long> longestBatch_{0}, syncMicros_{0}, longestSync_{0};
  std::atomic<size_t> waiting_{0};
  std::thread thread_, syncThread_;
};

}  // namespace Zenmoor::Server
