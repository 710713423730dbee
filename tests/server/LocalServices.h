// PostgreSQL and Redis for tests, started on this machine in a temporary folder and stopped by the
// process ids started: PostgreSQL listens on a unix socket in that folder only, Redis on a unix
// socket (no TCP port, so nothing to collide with), neither saves anything beyond the test. As root
// (CI) PostgreSQL runs as the "postgres" user (or "nobody"), which owns its folder, since it refuses
// to run as root. A missing program is a failure with a message that names the fix, never a skip.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <hiredis/hiredis.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerTestUtil.h"

namespace zmtest {

// A program by name: on PATH, else in the newest /usr/lib/postgresql/N/bin. "" when missing.
inline std::string FindProgram(const std::string& name) {
  namespace fs = std::filesystem;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const fs::path candidate = fs::path(dir) / name;
      if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path candidate = entry.path() / "bin" / name;
    const int version = std::atoi(entry.path().filename().c_str());
    if (::access(candidate.c_str(), X_OK) == 0 && version > bestVersion) {
      best = candidate.string();
      bestVersion = version;
    }
  }
  return best;
}

// Who runs PostgreSQL: ourselves, or as root an unprivileged user.
struct RunAs {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
  static RunAs ForPostgres() {
    RunAs as;
    if (::geteuid() != 0) return as;
    for (const char* name : {"postgres", "nobody"}) {
      if (const passwd* pw = ::getpwnam(name)) {
        as.change = true;
        as.uid = pw->pw_uid;
        as.gid = pw->pw_gid;
        return as;
      }
    }
    throw std::runtime_error("running as root, and neither a postgres nor a nobody user exists to run PostgreSQL");
  }
};

// A child process; its output goes to `log`. It is sent SIGTERM if this process dies first.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::string& log, RunAs as = {}) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      const int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) ::dup2(devnull, 0);
      if (as.change && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) _exit(126);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // after the change of user, which would clear it
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      _exit(127);
    }
  }
  Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Child& operator=(Child&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
  }
  ~Child() { Stop(SIGKILL); }

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = status;
      pid_ = -1;
      return false;
    }
    return true;
  }
  // Sends `signal` and waits for the end (SIGKILL after 20 s). The wait status, or -1.
  int Stop(int signal = SIGTERM) {
    if (pid_ <= 0) return exitStatus_;
    ::kill(pid_, signal);
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return exitStatus_ = status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitStatus_ = status;
  }
  // Waits for the end by itself; the wait status.
  int Wait() {
    if (pid_ <= 0) return exitStatus_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitStatus_ = status;
  }

 private:
  pid_t pid_ = -1;
  int exitStatus_ = -1;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls `ready` every 20 ms for up to 30 s while `child` runs.
template <typename Ready>
void WaitUntil(Child& child, Ready&& ready, const std::string& what, const std::string& log) {
  for (int i = 0; i < 1500; ++i) {
    if (ready()) return;
    if (!child.running()) throw std::runtime_error(what + " ended at start:\n" + ReadText(log));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error(what + " did not become ready in 30 s:\n" + ReadText(log));
}

// A temporary folder the PostgreSQL user can reach: as root, where the system's temporary folder
// is closed to other users (mode 0700), it goes under /var/tmp instead.
struct PostgresFolder {
  PostgresFolder() {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path();
    if (::geteuid() == 0 && (fs::status(base).permissions() & fs::perms::others_exec) == fs::perms::none)
      base = "/var/tmp";
    std::random_device rd;
    path = base / ("zm-pg-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~PostgresFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

class LocalPostgres {
 public:
  // `durable`: fsync on (benchmarks); tests run without it, as no test crashes the machine.
  explicit LocalPostgres(bool durable = false) {
    const std::string initdb = FindProgram("initdb"), postgres = FindProgram("postgres");
    if (initdb.empty() || postgres.empty())
      throw std::runtime_error("PostgreSQL is not installed (initdb and postgres not found): run scripts/install-deps");
    const RunAs as = RunAs::ForPostgres();
    ::chmod(folder_.path.c_str(), 0700);
    if (as.change && ::chown(folder_.path.c_str(), as.uid, as.gid) != 0)
      throw std::runtime_error("cannot hand " + folder_.path.string() + " to the PostgreSQL user");
    const std::string data = folder_.File("data"), log = folder_.File("postgres.log");
    {
      Child init({initdb, "-D", data, "-U", "zm", "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"}, log, as);
      const int status = init.Wait();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("initdb failed:\n" + ReadText(log));
    }
    std::vector<std::string> argv = {postgres, "-D", data, "-k", folder_.path.string(), "-c", "listen_addresses=",
                                     "-p", "5432", "-c", "max_connections=200", "-c", "shared_buffers=64MB"};
    if (!durable)
      for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
        argv.push_back("-c");
        argv.push_back(setting);
      }
    server_ = Child(argv, log, as);
    WaitUntil(server_, [&] { return PQping(ConnInfo("postgres").c_str()) == PQPING_OK; }, "PostgreSQL", log);
  }
  ~LocalPostgres() { server_.Stop(SIGINT); }  // a fast shutdown

  std::string ConnInfo(const std::string& database) const {
    return "host=" + folder_.path.string() + " port=5432 user=zm dbname=" + database;
  }
  // A fresh empty database; its connection string.
  std::string NewDatabase() {
    static std::atomic<int> counter{0};
    const std::string name = "zm_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    PGconn* c = PQconnectdb(ConnInfo("postgres").c_str());
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("CREATE DATABASE failed: " + message);
    return ConnInfo(name);
  }
  pid_t pid() const { return server_.pid(); }
  const std::filesystem::path& folder() const { return folder_.path; }

 private:
  PostgresFolder folder_;
  Child server_;
};

class LocalRedis {
 public:
  LocalRedis() {
    const std::string redis = FindProgram("redis-server");
    if (redis.empty()) throw std::runtime_error("Redis is not installed (redis-server not found): run scripts/install-deps");
    socket_ = folder_.File("redis.sock");
    const std::string log = folder_.File("redis.log");
    server_ = Child({redis, "--port", "0", "--unixsocket", socket_, "--unixsocketperm", "700", "--save", "",
                     "--appendonly", "no", "--dir", folder_.path.string(), "--daemonize", "no"},
                    log);
    WaitUntil(server_, [&] { return Command({"PING"}) == "PONG"; }, "Redis", log);
  }
  ~LocalRedis() { server_.Stop(SIGTERM); }

  const std::string& socket() const { return socket_; }
  // One command's text, status or integer reply ("" on none or an error).
  std::string Command(const std::vector<std::string>& args) const {
    redisContext* c = redisConnectUnix(socket_.c_str());
    std::string out;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.c_str());
      lens.push_back(a.size());
    }
    if (c && !c->err) {
      if (auto* r = static_cast<redisReply*>(
              redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()))) {
        if (r->str) out.assign(r->str, r->len);
        if (r->type == REDIS_REPLY_INTEGER) out = std::to_string(r->integer);
        freeReplyObject(r);
      }
    }
    redisFree(c);
    return out;
  }
  // Deletes every key that starts with `prefix`, as a restart of Redis without persistence does.
  void DeleteKeys(const std::string& prefix) const {
    Command({"EVAL", "for _, k in ipairs(redis.call('KEYS', ARGV[1])) do redis.call('DEL', k) end", "0", prefix + "*"});
  }
  pid_t pid() const { return server_.pid(); }

 private:
  TempFolder folder_;
  std::string socket_;
  Child server_;
};

// One PostgreSQL and one Redis for the whole test program, started on first use.
struct SharedServices {
  LocalPostgres postgres;
  LocalRedis redis;
  static SharedServices& Get() {
    static SharedServices services;
    return services;
  }
};

}  // namespace zmtest
