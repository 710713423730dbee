// The server's log: JSON lines in a file rotated by size, readable lines on stderr, no secret in
// either.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "server/ServerLog.h"
#include "tests/server/FrontTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// Reads a whole file as lines without their ends; a file that cannot be opened gives an empty
// list, so callers need their own check that something was read.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(ServerLog, EventsAreJsonLinesInFilesRotatedBySize) {
  zmtest::TempFolder folder;
  const std::string file = folder.File("server.log");
  std::string error;
  // 4096 bytes a file and two rotated files: at most three files remain, the current one and .1
  // and .2.
  ASSERT_TRUE(SetUpLogging({file, 4096, 2, "info"}, error)) << error;
  for (int i = 0; i < 200; ++i) {
    // The quote and the line break in the path must be escaped, or the event would spread over two
    // lines and neither would parse below.
    LogEvent(spdlog::level::info, "request", {{"path", "/api/\"x\"\nnext"}, {"status", 200 + i}});
    // Four warnings, at i = 0, 50, 100 and 150. The last has only 49 events after it, so it is
    // still there when the oldest lines are gone.
    if (i % 50 == 0) spdlog::warn("plain line {}", i);
  }
  LogEvent(spdlog::level::debug, "hidden", {{"n", 1}});  // below the level
  // The files are read while the logger is still open, so what it holds in memory has to be
  // written out first.
  spdlog::default_logger()->flush();
  const std::vector<std::string> files = {file, folder.File("server.1.log"), folder.File("server.2.log")};
  size_t lines = 0, plain = 0;
  for (const auto& path : files) {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_LE(std::filesystem::file_size(path), 4096u + 200) << path;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    for (const std::string& line : Lines(path)) {
      // With exceptions turned off, a line that is not JSON gives a discarded value, which
      // is_object then refuses with the line shown.
      const json event = json::parse(line, nullptr, false);
      ASSERT_TRUE(event.is_object()) << line;
      EXPECT_EQ(line.rfind("{\"time\":\"", 0), 0u) << line;  // time, level and event lead
      EXPECT_EQ(event["time"].get<std::string>().size(), 24u) << line;  // 2026-12-23T21:30:00.123Z
      EXPECT_NE(event["event"], "hidden");
      if (event["event"] == "request") {
        EXPECT_EQ(event["level"], "info");
        EXPECT_EQ(event["path"], "/api/\"x\"\nnext");
      } else {
        EXPECT_EQ(event["event"], "message");
        EXPECT_EQ(event["level"], "warning");
        EXPECT_EQ(event["message"].get<std::string>().rfind("plain line ", 0), 0u);
        ++plain;
      }
      ++lines;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("server.3.log"))) << "two rotated files kept";
  EXPECT_GT(lines, 20u);
  // 204 lines were logged at info or above, so fewer than 200 shows that some were dropped.
  EXPECT_LT(lines, 200u) << "the oldest lines went with the oldest file";
  EXPECT_GE(plain, 1u);

  EXPECT_FALSE(SetUpLogging({"", 0, 0, "loud"}, error));
  EXPECT_NE(error.find("loud"), std::string::npos);
  // A plain file where a folder is needed makes opening the log fail whatever rights the test runs
  // with.
  std::ofstream(folder.File("plain")) << "a file, not a folder";
  EXPECT_FALSE(SetUpLogging({folder.File("plain/x.log"), 4096, 1, "info"}, error));
  EXPECT_NE(error.find("plain/x.log"), std::string::npos) << error;
  // Later tests in this process must not go on logging to files in the folder that is removed when
  // this test ends.
  spdlog::set_default_logger(spdlog::stderr_color_mt("server-log-test"));
}

TEST(ServerLog, TheProgramLogsEachRequestWithoutTheTokenOrTheKey) {
  zmtest::TempFolder folder;
  const std::string file = folder.File("logs.json");
  zmtest::ServerProcess server(folder, {"--self-signed", folder.File("tls"), "--data", folder.File("d.db"),
                                        "--log-file", file, "--log-level", "debug"});
  ASSERT_GT(server.port, 0) << server.stderrText();
  json feedback = {{"ucode", "p"}, {"dappid", "message"}, {"q", "hello"}, {"contact", "13800138000"}};
  zmtest::Sign(feedback, {"ucode", "dappid"});
  const std::string token = "token-6f1d2c-keep-out-of-logs";
  auto r = zmtest::Request("POST", server.Url("/api/Message"), feedback.dump(), folder.File("tls/cert.pem"),
                           {"Content-Type: application/json; charset=UTF-8", "Authorization: " + token});
  ASSERT_EQ(r.status, 200) << r.error << r.body;
  // The response can arrive before the request is logged, so wait for the line before stopping the
  // server.
  ASSERT_TRUE(server.WaitForLine("request client=127.0.0.1 method=POST")) << server.stderrText();
  const int status = server.Terminate();
  // The server must end by itself with code 0; being killed by the signal would fail WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  bool sawRequest = false, sawListening = false;
  std::string all;
  for (const std::string& line : Lines(file)) {
    all += line + "\n";
    const json event = json::parse(line, nullptr, false);
    ASSERT_TRUE(event.is_object()) << line;
    // Other requests may be logged too; only the one sent above is checked.
    if (event["event"] == "request" && event["path"] == "/api/Message") {
      sawRequest = true;
      EXPECT_EQ(event["status"], 200);
      EXPECT_EQ(event["method"], "POST");
      EXPECT_EQ(event["client"], "127.0.0.1");
      EXPECT_TRUE(event["ms"].is_number());
    }
    sawListening |= event["event"] == "listening";
  }
  EXPECT_TRUE(sawRequest) << all;
  EXPECT_TRUE(sawListening) << all;
  // Each secret was used in the request or its signature, and the level is debug, so the more
  // talkative lines are searched as well.
  for (const std::string& secret : {token, zmtest::kSigningKey, std::string("13800138000")}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    EXPECT_EQ(server.stderrText().find(secret), std::string::npos) << secret;
  }
}
