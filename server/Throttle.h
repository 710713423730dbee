// Two small guards against a failure that repeats as fast as it is retried: a pause that doubles
// with each failure up to a ceiling, and a log line let through once per interval with the count of
// the lines held back.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace Zenmoor::Server {

class Backoff {
 public:
  Backoff(std::chrono::milliseconds first = std::chrono::milliseconds(5),
          std::chrono::milliseconds last = std::chrono::milliseconds(1000))
      : first_(first), last_(last) {}
  // The pause before the next try after one more failure.
  std::chrono::milliseconds Next() {
    current_ = std::clamp(current_ * 2, first_, last_);
    return current_;
  }
  void Reset() { current_ = std::chrono::milliseconds(0); }

 private:
  std::chrono::milliseconds first_, last_;
  std::chrono::milliseconds current_{0};
};

class LogLimiter {
 public:
  explicit LogLimiter(std::chrono::steady_clock::duration interval) : interval_(interval) {}
  // True when a line may be written at `now`; `held` is then the number held back since the last one.
  bool Allow(std::chrono::steady_clock::time_point now, size_t& held) {
    if (logged_ && now - last_ < interval_) {
      ++held_;
      return false;
    }
    held = held_;
    held_ = 0;
    last_ = now;
    logged_ = true;
    return true;
  }

 private:
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point last_{};
  bool logged_ = false;
  size_t held_ = 0;
};

}  // namespace Zenmoor::Server
