#include "server/SqliteWriter.h"

#include <exception>

#include <spdlog/spdlog.h>

namespace Zenmoor::Server {

void SqliteWriter::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  running_ = true;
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
    RunBatch(batch);
    batch.clear();
    lock.lock();
  }
  running_ = false;
}

void SqliteWriter::RunBatch(std::vector<Job>& batch) {
  std::vector<char> kept(batch.size(), 0);
  bool committed = false;
  {
    std::lock_guard lock(fileLock_);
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
        kept[i] = ok;
      }
      committed = file_.Commit();
    }
  }
  ++batches_;
  // Only now, with the batch on disk (or known lost), is any request answered.
  for (size_t i = 0; i < batch.size(); ++i) {
    const bool stored = committed && kept[i];
    if (stored) ++stored_;
    try {
      batch[i].done(stored);
    } catch (const std::exception& e) {
      spdlog::error("storage: answering a write failed: {}", e.what());
    }
  }
  if (afterBatch_) {
    std::lock_guard lock(fileLock_);
    afterBatch_(file_);
  }
}

}  // namespace Zenmoor::Server
