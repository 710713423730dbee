#include "server/SqliteWriter.h"

#include <exception>

#include <spdlog/spdlog.h>

namespace Zenmoor::Server {

void SqliteWriter::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  running_ = true;
  if (sync_) {
    {
      std::lock_guard syncLock(syncMutex_);
      syncStopping_ = false;
    }
    syncThread_ = std::thread([this] { SyncLoop(); });
  }
  thread_ = std::thread([this] { Loop(); });
}

void SqliteWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (syncThread_.joinable()) {
    // The writer has handed over its last batch: the sync thread answers it, then ends.
    {
      std::lock_guard lock(syncMutex_);
      syncStopping_ = true;
    }
    syncWake_.notify_all();
    syncThread_.join();
  }
}

void SqliteWriter::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (running_ && !stopping_) {
      const bool wake = queue_.empty();  // a busy writer looks at the queue again before it sleeps
      queue_.push_back(std::move(job));
      ++waiting_;
      if (wake) wake_.notify_one();
      return;
    }
  }
  job.done(false);
}

void SqliteWriter::Loop() {
  std::vector<Job> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and nothing left
    if (queue_.size() <= kMaxBatch) {
      batch.swap(queue_);
    } else {
      batch.assign(std::make_move_iterator(queue_.begin()),
                   std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(kMaxBatch)));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(kMaxBatch));
    }
    waiting_ -= batch.size();
    lock.unlock();
    if (syncFailed_) {
      // The log could not be made durable once: nothing more is written until a restart.
      Committed refused;
      refused.kept.assign(batch.size(), 0);
      refused.jobs.swap(batch);
      Answer(refused, false);
      lock.lock();
      continue;
    }
    Committed done = RunBatch(batch);
    batch.clear();
    if (sync_) {
      {
        std::lock_guard syncLock(syncMutex_);
        toSync_.push_back(std::move(done));
      }
      syncWake_.notify_one();
    } else {
      Answer(done, true);  // the commit synced the log itself
    }
    lock.lock();
  }
  running_ = false;
}

SqliteWriter::Committed SqliteWriter::RunBatch(std::vector<Job>& batch) {
  Committed out;
  out.kept.assign(batch.size(), 0);
  if (beforeBatch_) beforeBatch_();
  {
    std::lock_guard lock(fileLock_);
    const auto start = std::chrono::steady_clock::now();
    if (file_.Begin()) {
      for (size_t i = 0; i < batch.size(); ++i) {
        if (!file_.Savepoint()) continue;
        bool ok = false;
        try {
          ok = batch[i].work(file_);
        } catch (const std::exception& e) {
          spdlog::error("storage: a write failed: {}", e.what());
        }
        file_.EndSavepoint(ok);
        out.kept[i] = ok;
      }
      out.committed = file_.Commit();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    if (micros > longestBatch_.load()) longestBatch_ = micros;  // one writer thread: no lost update
    if (took > kSlowBatch) ++slowBatches_;
  }
  if (afterCommit_) afterCommit_();
  ++batches_;
  out.jobs.swap(batch);
  return out;
}

void SqliteWriter::Answer(Committed& batch, bool synced) {
  for (size_t i = 0; i < batch.jobs.size(); ++i) {
    const bool stored = synced && batch.committed && batch.kept[i];
    if (stored) ++stored_;
    try {
      batch.jobs[i].done(stored);
    } catch (const std::exception& e) {
      spdlog::error("storage: answering a write failed: {}", e.what());
    }
  }
}

void SqliteWriter::SyncLoop() {
  std::vector<Committed> covered;
  std::unique_lock lock(syncMutex_);
  for (;;) {
    syncWake_.wait(lock, [this] { return syncStopping_ || !toSync_.empty(); });
    if (toSync_.empty()) break;  // stopping, and nothing left
    covered.swap(toSync_);
    lock.unlock();
    // Every batch taken here had returned from its commit: this sync, started now, covers them all.
    bool anyCommitted = false;
    for (const Committed& batch : covered) anyCommitted = anyCommitted || batch.committed;
    bool synced = true;
    if (anyCommitted && syncFailed_) {
      synced = false;  // a later sync could report success for pages an earlier failure lost
    } else if (anyCommitted) {
      ++syncs_;
      const auto start = std::chrono::steady_clock::now();
      synced = sync_();
      const long long micros =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
      syncMicros_ += micros;
      if (micros > longestSync_.load()) longestSync_ = micros;  // one sync thread
      if (!synced) {
        // After a failed sync the system may have dropped the pages it could not write, and a later
        // sync would report success without them: no write is taken until the server restarts
        // (and the store reads back what the disk holds).
        syncFailed_ = true;
        spdlog::error("storage: the log could not be synced; {} batches are not stored, and no write is taken "
                      "until the server is restarted",
                      covered.size());
      }
    }
    // Only now, with the batches on disk (or known not to be), is any of their requests answered.
    for (Committed& batch : covered) Answer(batch, synced);
    covered.clear();
    lock.lock();
  }
}

}  // namespace Zenmoor::Server
