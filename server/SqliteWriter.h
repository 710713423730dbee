// The one writer of the embedded store. Every write is a job queued here; the writer thread takes
// all the jobs waiting, runs them in one transaction, each under a savepoint of its own (a job that
// fails or throws undoes its own statements only), commits once (one sync of the log for the whole
// batch: group commit) and only then tells each job whether it is stored. A failed commit fails
// every job of its batch, and none of them is told it is stored.
#pragma once

#include <atomic>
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
    // After the commit (or its failure), on the writer thread: true when the job's work is on disk.
    // It must not wait for another write.
    std::function<void(bool stored)> done;
  };

  // `fileLock` is held while a batch uses the connection (reads that share it take it too).
  SqliteWriter(GameStore& file, std::mutex& fileLock) : file_(file), fileLock_(fileLock) {}
  ~SqliteWriter() { Stop(); }
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  // Runs on the writer thread after each batch's answers, with the connection held (the store's
  // checkpoints). Set before Start().
  void SetAfterBatch(std::function<void(GameStore&)> afterBatch) { afterBatch_ = std::move(afterBatch); }

  void Start();
  // Runs the jobs queued so far, then ends the thread. Jobs submitted afterwards fail at once.
  void Stop();
  // Queues a job (any thread). Without a running writer its `done` is called at once with false.
  void Submit(Job job);

  bool running() const { return running_.load(); }
  // Batches committed or failed, and jobs stored, since the start (for metrics and tests).
  unsigned long long batches() const { return batches_.load(); }
  unsigned long long stored() const { return stored_.load(); }
  // Jobs queued and not yet taken.
  size_t waiting() const { return waiting_.load(); }

  static constexpr size_t kMaxBatch = 4096;

 private:
  void Loop();
  void RunBatch(std::vector<Job>& batch);

  GameStore& file_;
  std::mutex& fileLock_;
  std::function<void(GameStore&)> afterBatch_;
  std::mutex mutex_;  // guards queue_ and stopping_
  std::condition_variable wake_;
  std::vector<Job> queue_;
  bool stopping_ = false;
  std::atomic<bool> running_{false};
  std::atomic<unsigned long long> batches_{0}, stored_{0};
  std::atomic<size_t> waiting_{0};
  std::thread thread_;
};

}  // namespace Zenmoor::Server
