// The two programs of the end-to-end test: zenmoor-server on 127.0.0.1 (a fresh certificate, data
// file and signing key in a temporary folder) and the game driven over its JSON-lines stdin/stdout.
#pragma once

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/ServerTestUtil.h"
#include "tests/support/BuildPaths.h"

namespace zme2e {

// A child process with its stdin and stdout as pipes (stderr to a file).
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      FILE* err = std::fopen(errFile.c_str(), "w");
      if (err) dup2(fileno(err), STDERR_FILENO);
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~Child() { Stop(SIGTERM); }

  bool running() const { return pid_ > 0; }
  bool WriteLine(const std::string& line) {
    std::string text = line + "\n";
    return write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // One line of stdout, or "" after `timeoutMs` or at the end of output.
  std::string ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[65536];
      ssize_t n = read(fromChild_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Ends the child; returns its exit status (-1 when it was not running).
  int Stop(int sig) {
    if (pid_ <= 0) return -1;
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    int status = 0;
    // Give it a moment to leave by itself (end of input), then signal it.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        close(fromChild_);
        return status;
      }
      usleep(20000);
    }
    kill(pid_, sig);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    close(fromChild_);
    return status;
  }
  // Waits for a program that ends by itself (one run for a set number of frames, or one that
  // refuses to start) and returns its exit status. No deadline: how long a start takes depends on
  // the machine's load, and the test runner's own timeout ends a program that never stops.
  int Wait() {
    if (pid_ <= 0) return -1;
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    close(fromChild_);
    return status;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
};

// zenmoor-server on a free port of 127.0.0.1.
class Server {
 public:
  explicit Server(const zmtest::TempFolder& folder)
      : keyFile_(folder.File("signing.key")) {
    std::ofstream(keyFile_) << zmtest::kSigningKey << "\n";
    child_ = std::make_unique<Child>(
        std::vector<std::string>{zmtest::BuildPath("server"), "--port", "0", "--self-signed", folder.File("tls"), "--data",
                                 folder.File("server.db"), "--signing-key-file", keyFile_},
        std::vector<std::string>{}, folder.File("server.log"));
    const std::string line = child_->ReadLine(20000);
    const std::string marker = "https://127.0.0.1:";
    auto at = line.find(marker);
    if (at != std::string::npos) port = std::stoi(line.substr(at + marker.size()));
    caFile = folder.File("tls/cert.pem");
  }
  ~Server() { Stop(); }
  // Stops the server (its port refuses connections from then on); returns its exit status.
  int Stop() { return child_->Stop(SIGTERM); }
  std::string Base() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

  int port = 0;
  std::string caFile;

 private:
  std::string keyFile_;
  std::unique_ptr<Child> child_;
};

// The game in --drive mode: one command, one reply.
// A config.json in the folder with the keys the game reads for the server, the signing key and the
// CA file, all pointing at `server`; returns its path.
inline std::string WriteGameConfig(const zmtest::TempFolder& folder, const Server& server) {
  const std::string api = server.Base() + "api/";
  nlohmann::json config;
  config["server"] = {{"api1", server.Base()}, {"api2", api}, {"api3", api}, {"api4", api},
                      {"indie_ranking", api + "IndieQueryRanking"}, {"sign_key", zmtest::kSigningKey}};
  config["net"] = {{"ca_file", server.caFile}};
  const std::string path = folder.File("config.json");
  std::ofstream(path) << config.dump(2);
  return path;
}

class Game {
 public:
  Game(const zmtest::TempFolder& folder, const std::string& config)
      : child_({zmtest::BuildPath("game"), "--drive", "--seed", "7", "--data-dir", folder.File("data"), "--config", config},
               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, folder.File("game.log")) {}

  nlohmann::json Send(const nlohmann::json& command, int timeoutMs = 60000) {
    if (!child_.WriteLine(command.dump())) return {{"ok", false}, {"error", "the game is gone"}};
    const std::string line = child_.ReadLine(timeoutMs);
    nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
    if (!reply.is_object()) return {{"ok", false}, {"error", "no reply to " + command.dump() + ": " + line}};
    return reply;
  }
  nlohmann::json Frames(int n) { return Send({{"cmd", "frames"}, {"n", n}}); }
  std::string Scene() { return Send({{"cmd", "scene"}}).value("scene", ""); }
  nlohmann::json Find(const std::string& path) { return Send({{"cmd", "find"}, {"path", path}}); }
  nlohmann::json Click(const std::string& path) { return Send({{"cmd", "click"}, {"path", path}}); }
  nlohmann::json Type(const std::string& path, const std::string& text) {
    return Send({{"cmd", "type"}, {"path", path}, {"text", text}, {"clear", true}});
  }
  // Runs frames until the scene is `name` or `seconds` of game time have passed.
  bool WaitForScene(const std::string& name, float seconds) {
    for (int waited = 0; waited < seconds * 60; waited += 15) {
      if (Scene() == name) return true;
      Frames(15);
    }
    return Scene() == name;
  }
  // Runs frames until `done` holds, for what the server decides: its answer takes real time however
  // many frames run meanwhile (on a loaded machine many more than on an idle one), so the bound is
  // real time, the game's own request time-out (server.timeout_seconds, 30 s), after which the game
  // gives up on the request itself.
  bool WaitForServer(const std::function<bool()>& done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return done();
      Frames(6);
    }
    return true;
  }
  // Runs frames until `path` exists and is active, for a screen that shows the server's answer (a
  // ranking's rows): bounded by real time, as WaitForServer is.
  bool WaitForServerActive(const std::string& path, double seconds = 30) {
    return WaitForServer([&] {
      nlohmann::json found = Find(path);
      return found.value("ok", false) && found.value("active", false);
    }, seconds);
  }
  // Runs frames until `path` exists and is active, up to `seconds`.
  bool WaitForActive(const std::string& path, float seconds) {
    for (int waited = 0; waited <= seconds * 60; waited += 10) {
      nlohmann::json found = Find(path);
      if (found.value("ok", false) && found.value("active", false)) return true;
      Frames(10);
    }
    return false;
  }
  // Plays the player's side until the battle is over: each turn the move that takes the most of the
  // computer's cells (a copy before a jump, then the lowest target, then the earliest source), found from "battle.state" and
  // made by clicking the two cells. Returns the last state.
  nlohmann::json PlayOut(int maxTurns = 400) {
    constexpr int kEmpty = 32767;
    nlohmann::json st;
    for (int turn = 0; turn < maxTurns; ++turn) {
      st = Send({{"cmd", "battle.state"}});
      if (st.value("state", "") != "Playing") return st;
      if (st.value("current_player_index", 0) != 0) {
        Frames(15);
        continue;
      }
      const int n = st.value("col_count", 0);
      const auto& board = st["board"];
      int bestKey = -1, from = -1, to = -1;
      for (int source : st["player_cells"]) {
        for (int target = 0; target < n * n; ++target) {
          if (board[target] != kEmpty) continue;
          const int d = std::max(std::abs(target / n - source / n), std::abs(target % n - source % n));
          if (d < 1 || d > 2) continue;
          int captured = 0;
          for (int v : st["virus_cells"]) {
            if (std::max(std::abs(v / n - target / n), std::abs(v % n - target % n)) == 1) ++captured;
          }
          const int key = captured * 2 + (d == 1 ? 1 : 0);
          if (key > bestKey || (key == bestKey && target < to)) {
            bestKey = key;
            from = source;
            to = target;
          }
        }
      }
      if (from < 0) {
        Frames(15);
        continue;
      }
      Click("GameMain/background/view-" + std::to_string(from));
      Frames(2);
      Click("GameMain/background/view-" + std::to_string(to));
      Frames(30);
    }
    return Send({{"cmd", "battle.state"}});
  }

  int Quit() {
    Send({{"cmd", "quit"}}, 10000);
    return child_.Stop(SIGTERM);
  }

 private:
  Child child_;
};

}  // namespace zme2e
