/*
 * Sends the server's log to stderr as readable text and, when a log file is named, to a rotating
 * file as JSON lines. SetUpLogging must run first, as it builds the default logger with these
 * sinks. LogEvent then hands the fields themselves to the JSON sink and a flattened text to the
 * others, while a plain spdlog call reaches the JSON sink's log() and is wrapped there as a
 * "message" event.
 */
#include "server/ServerLog.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "server/RecordSchema.h"

namespace Zenmoor::Server {
namespace {

using nlohmann::json;

// Splits the milliseconds since the epoch into whole seconds for gmtime_r and a remainder for the
// fraction: 1700000000123 gives 1700000000 and 123, written 2023-11-14T22:13:20.123Z.
std::string IsoTime(spdlog::log_clock::time_point time) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

// Turns every message into a JSON line and hands it to the rotating file.
class JsonLinesSink final : public spdlog::sinks::sink {
 public:
  explicit JsonLinesSink(std::shared_ptr<spdlog::sinks::sink> file) : file_(std::move(file)) {
    // The line already carries its time and level, so the file must write the bare payload;
    // spdlog's usual prefix would break the JSON.
    file_->set_pattern("%v");
  }
  void log(const spdlog::details::log_msg& msg) override {
    json fields{{"message", std::string_view(msg.payload.data(), msg.payload.size())}};
    Forward(msg, EventLine(msg.time, msg.level, "message", fields));
  }
  void WriteEvent(const spdlog::details::log_msg& msg, std::string_view event, const json& fields) {
    Forward(msg, EventLine(msg.time, msg.level, event, fields));
  }
  void flush() override { file_->flush(); }
  // Patterns and formatters set on the logger are ignored here, so they can't replace the "%v" of
  // the file below.
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

 private:
  void Forward(const spdlog::details::log_msg& msg, const std::string& line) {
    // The copy only views `line`, which lives in the caller until the file sink's log() has
    // returned.
    spdlog::details::log_msg copy(msg.time, msg.source, msg.logger_name, msg.level, line);
    file_->log(copy);
  }
  std::shared_ptr<spdlog::sinks::sink> file_;
};

}  // namespace

std::string EventLine(spdlog::log_clock::time_point time, spdlog::level::level_enum level, std::string_view event,
                      const json& fields) {
  // The three leading keys first, in this order, then the event's own.
  std::string line = "{\"time\":\"" + IsoTime(time) + "\",\"level\":" +
                     JsonText(std::string(spdlog::level::to_string_view(level).data(),
                                      spdlog::level::to_string_view(level).size())) +
                     ",\"event\":" + JsonText(std::string(event));
  if (fields.is_object()) {
    for (const auto& [key, value] : fields.items()) {
      // A field with one of the leading names is dropped, or the object would hold that key twice.
      if (key == "time" || key == "level" || key == "event") continue;
      line.append(",").append(JsonText(key)).append(":").append(JsonText(value));
    }
  }
  return line + "}";
}

std::string EventText(std::string_view event, const json& fields) {
  std::string text(event);
  if (!fields.is_object()) return text;
  for (const auto& [key, value] : fields.items()) {
    text += " " + key + "=";
    if (value.is_string()) {
      const std::string& s = value.get_ref<const std::string&>();
      // An empty text or one with a space, tab, quote or equals sign is quoted, so that pairs stay
      // apart: {"a": "x y", "n": 3} gives a="x y" n=3.
      text += s.empty() || s.find_first_of(" \t\"=") != std::string::npos ? JsonText(s) : s;
    } else {
      text += JsonText(value);
    }
  }
  return text;
}

bool SetUpLogging(const LogOptions& options, std::string& error) {
  const auto level = spdlog::level::from_str(options.level);
  // from_str answers off for a name it doesn't know, so off counts as valid only when it was asked
  // for by name.
  if (level == spdlog::level::off && options.level != "off") {
    error = "unknown log level " + options.level + " (trace, debug, info, warn, error, critical, off)";
    return false;
  }
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  if (!options.file.empty()) {
    spdlog::file_event_handlers handlers;
    // Each file, also those made by a rotation, is the owner's alone: it holds addresses and codes.
    handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) { ::fchmod(::fileno(file), 0600); };
    try {
      // A size limit below 4096 is raised to 4096. The false means no rotation at opening, so a
      // restart goes on appending to the current file.
      auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          options.file, std::max<size_t>(options.maxFileBytes, 4096), options.rotatedFiles, false, handlers);
      sinks.push_back(std::make_shared<JsonLinesSink>(std::move(file)));
    } catch (const spdlog::spdlog_ex& e) {
      error = "cannot open the log file " + options.file + ": " + e.what();
      return false;
    }
  }
  auto logger = std::make_shared<spdlog::logger>("zenmoor-server", sinks.begin(), sinks.end());
  logger->set_level(level);
  // Warnings and worse are flushed at once; lesser messages wait for the flush that runs each
  // second.
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(std::move(logger));
  spdlog::flush_every(std::chrono::seconds(1));
  return true;
}

// Walks the sinks itself instead of calling the logger, which would pass on the text alone and
// lose the fields. It therefore has to repeat the logger's own steps: the level checks of logger
// and sink, and the flush at the end.
void LogEvent(spdlog::level::level_enum level, std::string_view event, const json& fields) {
  spdlog::logger* logger = spdlog::default_logger_raw();
  if (!logger || !logger->should_log(level)) return;
  const std::string text = EventText(event, fields);
  // Made once, so the terminal and the file show the same time for the event. It views `text`,
  // which must outlive the loop.
  const spdlog::details::log_msg msg(logger->name(), level, text);
  for (const auto& sink : logger->sinks()) {
    if (!sink->should_log(level)) continue;
    if (auto* json = dynamic_cast<JsonLinesSink*>(sink.get())) {
      json->WriteEvent(msg, event, fields);
    } else {
      sink->log(msg);
    }
  }
  if (logger->flush_level() <= level) logger->flush();
}

}  // namespace Zenmoor::Server
