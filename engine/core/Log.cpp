/*
 * Sends every message through one spdlog logger whose sinks are stderr, an in-memory ring and,
 * once Init() is given a path, a file. The logger is built on first use with a console that shows
 * warnings and errors, so logging works before Init() runs. Init() then swaps in a new logger over
 * the same ring, so earlier lines stay readable and sequence numbers carry on.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace engine {

namespace {

constexpr size_t kRingSize = 2000;

// base_sink holds mutex_ while it calls sink_it_, so the two readers below take the same lock
// themselves.
class RingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogLine> Since(uint64_t since) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LogLine> out;
    for (auto& l : lines_) {
      if (l.seq > since) out.push_back(l);
    }
    return out;
  }
  uint64_t last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seq_;
  }

 protected:
  // Runs with mutex_ already held; locking it again here would deadlock.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string level = msg.level >= spdlog::level::err    ? "error"
                        : msg.level == spdlog::level::warn ? "warning"
                                                           : "info";
    // Stores a copy because the payload is a view that lasts only for this call. The first line
    // gets number 1, so Since(0) returns everything still held.
    lines_.push_back({++seq_, std::move(level), std::string(msg.payload.data(), msg.payload.size())});
    if (lines_.size() > kRingSize) lines_.pop_front();
  }
  void flush_() override {}

 private:
  std::deque<LogLine> lines_;
  uint64_t seq_ = 0;
};

std::shared_ptr<RingSink>& Ring() {
  static auto ring = std::make_shared<RingSink>();
  return ring;
}

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger;
  if (!logger) {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(spdlog::level::warn);
    logger = std::make_shared<spdlog::logger>("zenmoor", spdlog::sinks_init_list{console, Ring()});
    logger->set_level(spdlog::level::debug);
  }
  return logger;
}

}  // namespace

namespace Debug {
void Log(std::string_view message) { Logger()->info("{}", message); }
void LogWarning(std::string_view message) { Logger()->warn("{}", message); }
void LogError(std::string_view message) { Logger()->error("{}", message); }
}  // namespace Debug

namespace LogRing {
std::vector<LogLine> Since(uint64_t since) { return Ring()->Since(since); }
uint64_t LastSeq() { return Ring()->last(); }
bool Contains(std::string_view text, uint64_t since) {
  for (auto& l : Ring()->Since(since)) {
    if (l.text.find(text) != std::string::npos) return true;
  }
  return false;
}
}  // namespace LogRing

namespace LogSetup {
void Init(bool quietConsole, const std::string& logFile) {
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  console->set_level(quietConsole ? spdlog::level::warn : spdlog::level::trace);
  std::vector<spdlog::sink_ptr> sinks{console, Ring()};
  std::string problem;
  // Failures are kept in `problem` until the new logger exists to report them. ENOENT is normal on
  // a first run.
  if (!logFile.empty()) {
    // The previous run's log, crashed or not, stays readable beside the new one.
    if (::rename(logFile.c_str(), (logFile + ".1").c_str()) != 0 && errno != ENOENT)
      problem = "cannot keep the previous log as " + logFile + ".1: " + std::strerror(errno);
    // Creates the file with owner-only access first, since the mode counts only at creation.
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    try {
      // False means append rather than truncate, so old lines survive if the rename failed.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFile, false));
    } catch (const spdlog::spdlog_ex& ex) {
      problem = std::string("no log file: ") + ex.what();  // console and ring remain
    }
  }
  auto logger = std::make_shared<spdlog::logger>("zenmoor", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::debug);
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  // Each line reaches the file as it is logged, so a killed run leaves every line before the kill.
  logger->flush_on(spdlog::level::trace);
  Logger() = logger;
  if (!problem.empty()) logger->warn("{}", problem);
}
}  // namespace LogSetup

}  // namespace engine
