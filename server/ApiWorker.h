// How the I/O threads of the HTTPS front reach the API handler: side by side (the handler and its
// store guard themselves), or one call at a time, either on a thread of their own fed by a queue (the
// I/O threads go on with TLS and parsing meanwhile) or on the calling I/O thread under a lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace Zenmoor::Server {

enum class ApiThreading {
  Concurrent,  // the I/O thread that read a request runs it, whatever the others run
  Lock,        // the I/O thread that read a request runs it, one at a time
  Queue,       // one API thread; I/O threads hand requests to it
};

// "concurrent", "lock" or "queue"; false for any other text.
bool ParseApiThreading(std::string_view text, ApiThreading& out);

class ApiWorker {
 public:
  explicit ApiWorker(ApiThreading mode) : mode_(mode) {}
  ~ApiWorker() { Stop(); }
  ApiWorker(const ApiWorker&) = delete;
  ApiWorker& operator=(const ApiWorker&) = delete;

  // Starts the API thread (queue mode; nothing in lock mode).
  void Start();
  // Ends the API thread after the call under way; calls still queued are dropped unanswered.
  void Stop();

  // Runs `job` in its turn: now, now under the lock, or later on the API thread. The job hands its
  // result back to its connection itself.
  void Run(std::function<void()> job);

  // Calls waiting for their turn (any thread).
  size_t waiting() const { return waiting_.load(); }
  ApiThreading mode() const { return mode_; }

 private:
  void Loop();

  const ApiThreading mode_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::atomic<bool> stopping_{false};  // set under the mutex, read without it between calls
  bool idle_ = false;  // the API thread sleeps, or is about to: a new call must wake it
  std::atomic<size_t> waiting_{0};
  std::thread thread_;
};

}  // namespace Zenmoor::Server
