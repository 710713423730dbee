// Small guards against what repeats as fast as it can: a pause that doubles with each failure up to a
// ceiling, a log line let through once per interval with the count of the lines held back, and a
// rate limit per key (a player, an address).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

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

// A token bucket per key: `burst` requests at once, then `perSecond`. Keys whose bucket has filled
// again are forgotten once more than `maxKeys` are held, so memory stays bounded.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perSecond, double burst, size_t maxKeys = 100000)
      : perSecond_(perSecond), burst_(burst), maxKeys_(maxKeys) {}

  bool Allow(const std::string& key, Clock::time_point now) {
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
      if (buckets_.size() >= maxKeys_) Forget(now);
      it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, seconds) * perSecond_);
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }
  size_t keys() const { return buckets_.size(); }

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void Forget(Clock::time_point now) {
    const auto refill = std::chrono::duration<double>(burst_ / perSecond_);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.last >= refill; });
    if (buckets_.size() >= maxKeys_) buckets_.clear();  // all busy at once: start over rather than grow
  }

  double perSecond_, burst_;
  size_t maxKeys_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace Zenmoor::Server
