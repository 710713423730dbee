// The server's log: readable lines on stderr for a terminal, and with a log file, the same events as
// JSON lines ({"time", "level", "event", then the event's fields}) in a file rotated by size. What is
// logged never holds a secret: no header values, no request bodies, no keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <spdlog/common.h>

namespace Zenmoor::Server {

struct LogOptions {
  std::string file;                    // JSON lines here when set
  size_t maxFileBytes = 10u << 20;     // a file is rotated when it would grow beyond this
  size_t rotatedFiles = 5;             // file.1 … file.N kept besides the current one
  std::string level = "info";          // trace, debug, info, warn, error, critical or off
};

// Makes the process's default logger from the options. False with `error` set when the level is
// unknown or the file cannot be opened. Log files are created readable by their owner only.
bool SetUpLogging(const LogOptions& options, std::string& error);

// Logs one event with its fields (an object of scalars). Plain spdlog calls elsewhere are logged too:
// in the file as {"event": "message", "message": "..."}.
void LogEvent(spdlog::level::level_enum level, std::string_view event, const nlohmann::json& fields = {});

// The JSON line of an event (no newline).
std::string EventLine(spdlog::log_clock::time_point time, spdlog::level::level_enum level, std::string_view event,
                      const nlohmann::json& fields);
// The readable line of an event: its name, then key=value pairs (texts with spaces quoted).
std::string EventText(std::string_view event, const nlohmann::json& fields);

}  // namespace Zenmoor::Server
