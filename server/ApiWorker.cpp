#include "server/ApiWorker.h"

#include <utility>

namespace Zenmoor::Server {

bool ParseApiThreading(std::string_view text, ApiThreading& out) {
  if (text == "concurrent") {
    out = ApiThreading::Concurrent;
  } else if (text == "queue") {
    out = ApiThreading::Queue;
  } else if (text == "lock") {
    out = ApiThreading::Lock;
  } else {
    return false;
  }
  return true;
}

void ApiWorker::Start() {
  if (mode_ != ApiThreading::Queue || thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Loop(); });
}

void ApiWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    waiting_ = 0;
  }
  // The jobs hold their connections: they are released here, outside the lock.
}

void ApiWorker::Run(std::function<void()> job) {
  if (mode_ == ApiThreading::Concurrent) {
    ++waiting_;  // counted while it runs, as the other modes count theirs
    job();
    --waiting_;
    return;
  }
  if (mode_ == ApiThreading::Lock) {
    ++waiting_;
    std::lock_guard lock(mutex_);
    --waiting_;
    job();
    return;
  }
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++waiting_;
    wake = idle_;  // a busy API thread looks at the queue again before it sleeps
    idle_ = false;
  }
  if (wake) wake_.notify_one();
}

void ApiWorker::Loop() {
  std::deque<std::function<void()>> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_ = queue_.empty();
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // Every call waiting now, in order, without taking the lock for each.
    batch.swap(queue_);
    lock.unlock();
    while (!batch.empty()) {
      batch.front()();
      batch.pop_front();  // the connection the call holds is let go before the next call
      --waiting_;
      if (stopping_.load()) break;
    }
    batch.clear();
    lock.lock();
  }
}

}  // namespace Zenmoor::Server
