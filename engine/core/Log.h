// Logging over spdlog: to stderr, to an optional file, and into a ring of recent lines that the
// driver and tests read. Never pass a secret to these functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
}  // namespace Debug

struct LogLine {
  uint64_t seq;
  std::string level;  // "info", "warning", "error"
  std::string text;
};

namespace LogRing {
// Lines with a sequence number greater than `since`, oldest first (the ring keeps the last 2000).
std::vector<LogLine> Since(uint64_t since);
uint64_t LastSeq();
// Whether any line at or after `since` contains `text` (for tests).
bool Contains(std::string_view text, uint64_t since = 0);
}  // namespace LogRing

namespace LogSetup {
// Console lines go to stderr so stdout stays free for the driver's replies. A log file of an
// earlier run is kept as "<logFile>.1" (replacing an older one); the new file (mode 0600) gets
// each line as it is logged, whatever its level. stderr gets warnings and errors only when
// `quietConsole`, else every line.
void Init(bool quietConsole, const std::string& logFile = "");
}

}  // namespace engine
