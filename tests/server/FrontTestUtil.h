// Helpers of the HTTPS front's tests: raw TLS clients for 127.0.0.1 on OpenSSL (bodies in
// FrontTestUtil.cpp) and the server program run as a child process whose output lines can be waited for.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <openssl/types.h>

#include "tests/server/ServerTestUtil.h"
#include "tests/support/BuildPaths.h"

namespace zmtest {

// The TCP socket under a TlsStream, closed when it goes (or by close()).
class TcpSocket {
 public:
  explicit TcpSocket(int fd) : fd_(fd) {}
  ~TcpSocket() { close(); }
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  int native_handle() const { return fd_; }
  void close();

 private:
  int fd_;
};

// The client side's TLS settings: with a `caFile` the server must present a certificate it signed,
// with "" any certificate is taken. native_handle() gives the SSL_CTX for a test's own settings.
class TlsContext {
 public:
  explicit TlsContext(const std::string& caFile);  // throws when the file cannot be loaded
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  SSL_CTX* native_handle() const { return ctx_; }

 private:
  SSL_CTX* ctx_;
};

// A blocking TLS client stream over a connected socket. native_handle() gives the SSL for settings
// made before the handshake. read_some and write_some move at least one byte or fail, as a
// synchronous stream's do, so that generic write/read loops can drive it: they take a buffer (a
// type with data() and size()) or a sequence of them (the first non-empty one is used) and report
// into an error code (std::error_code, or any with clear(), assign() and category()): the peer's
// close gives ESHUTDOWN with a TLS close and ECONNRESET without, a TLS failure EPROTO.
class TlsStream {
 public:
  TlsStream(TlsContext& context, int fd);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;
  SSL* native_handle() const { return ssl_; }
  TcpSocket& next_layer() { return socket_; }

  std::error_code Handshake();
  size_t Read(void* data, size_t size, std::error_code& ec);
  size_t Write(const void* data, size_t size, std::error_code& ec);

  template <class Buffers, class ErrorCode>
  size_t read_some(const Buffers& buffers, ErrorCode& ec) {
    std::error_code e;
    auto [data, size] = First<void*>(buffers);
    const size_t n = Read(data, size, e);
    Report(e, ec);
    return n;
  }
  template <class Buffers, class ErrorCode>
  size_t write_some(const Buffers& buffers, ErrorCode& ec) {
    std::error_code e;
    auto [data, size] = First<const void*>(buffers);
    const size_t n = Write(data, size, e);
    Report(e, ec);
    return n;
  }

 private:
  template <class Pointer, class Buffers>
  static std::pair<Pointer, size_t> First(const Buffers& buffers) {
    if constexpr (requires { buffers.data(); buffers.size(); }) {
      return {buffers.data(), buffers.size()};
    } else {
      for (const auto& b : buffers)
        if (b.size() > 0) return {b.data(), b.size()};
      return {nullptr, 0};
    }
  }
  template <class ErrorCode>
  static void Report(const std::error_code& e, ErrorCode& ec) {
    if constexpr (std::is_same_v<ErrorCode, std::error_code>) {
      ec = e;
    } else {
      ec.clear();
      if (e) ec.assign(e.value(), ec.category());  // errno values, in the code's system category
    }
  }

  TcpSocket socket_;
  SSL* ssl_;
};

// A TLS client connection to 127.0.0.1 that trusts `caFile` (or, with "", any certificate). The
// constructor connects (throws when nothing listens); Handshake() gives an error code, empty on
// success.
struct TlsClient {
  TlsClient(unsigned short port, const std::string& caFile);
  std::error_code Handshake() { return stream.Handshake(); }
  // True when the server presented the certificate in `certificateFile`.
  bool PeerIs(const std::string& certificateFile);
  // Writes `bytes` and returns what came back until the server closed.
  std::string Exchange(const std::string& bytes);

  TlsContext ctx;
  TlsStream stream;
};

// Writes raw bytes over a fresh TLS connection and returns what came back before the server closed.
std::string RawExchange(unsigned short port, const std::string& caFile, const std::string& bytes);

// One HTTP/1.1 request as bytes (Content-Length set from the body).
inline std::string HttpRequest(const std::string& method, const std::string& path, const std::string& body,
                               const std::vector<std::string>& headers = {}, bool close = true) {
  std::string out = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  if (!body.empty() || method == "POST" || method == "GET")
    out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  if (close) out += "Connection: close\r\n";
  return out + "\r\n" + body;
}

// The zenmoor-server program on a free port of 127.0.0.1 with a signing key file; stderr is kept for
// WaitForLine. Killed if a test ends before stopping it.
struct ServerProcess {
  ServerProcess(const TempFolder& folder, std::vector<std::string> args) {
    const std::string keyFile = folder.File("signing.key");
    std::ofstream(keyFile) << kSigningKey << "\n";
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    args.insert(args.begin(), {zmtest::BuildPath("server"), "--port", "0", "--signing-key-file", keyFile});
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    reader = std::thread([this, fd = err[0]] { ReadStderr(fd); });
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    if (lines && fgets(line, sizeof line, lines)) {
      const std::string text = line, marker = "https://127.0.0.1:";
      if (text.find(marker) != std::string::npos)
        port = static_cast<unsigned short>(std::stoi(text.substr(text.find(marker) + marker.size())));
    }
    if (lines) fclose(lines);
  }
  ~ServerProcess() {
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    if (reader.joinable()) reader.join();  // ends with the program's stderr
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

  // Waits until a stderr line holding `text` has come (true), or the program has closed stderr or
  // `limit` has passed (false: the test fails rather than hangs). Every line so far: stderrText().
  bool WaitForLine(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex);
    bool found = false;
    arrived.wait_for(lock, limit, [&] {
      while (!found && seen < lines.size()) found = lines[seen++].find(text) != std::string::npos;
      return found || ended;
    });
    return found;
  }
  std::string stderrText() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
  }

  // Sends SIGTERM and waits for the exit status.
  int Terminate() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    return status;
  }

  pid_t pid = 0;
  unsigned short port = 0;

 private:
  // Reads the program's stderr into `lines` as it comes, so that the program never blocks on it.
  void ReadStderr(int fd) {
    std::string pending;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
      pending.append(chunk, static_cast<size_t>(n));
      std::lock_guard lock(mutex);
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        lines.push_back(pending.substr(0, end));
      arrived.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex);
    ended = true;
    arrived.notify_all();
  }
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
  size_t seen = 0;  // lines already looked at by WaitForLine
  bool ended = false;
  std::thread reader;
};

}  // namespace zmtest

#include "server/SqliteStore.h"
#include "server/ApiHandler.h"
#include "server/HttpsServer.h"

namespace zmtest {

// A server on 127.0.0.1 with a fresh self-signed certificate and an in-memory store, serving on its
// own threads until the object goes.
struct RunningFront {
  RunningFront(const TempFolder& folder, Zenmoor::Server::FrontOptions options = {}) : server(handler, options) {
    std::string error;
    EXPECT_TRUE(Zenmoor::Server::EnsureSelfSigned(folder.File("tls"), tls, error)) << error;
    EXPECT_TRUE(store.Open(":memory:", error)) << error;
    EXPECT_TRUE(server.Start("127.0.0.1", 0, tls, error)) << error;
    thread = std::thread([this] { server.Run(); });
  }
  ~RunningFront() {
    server.Stop();
    thread.join();
  }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  // Sends raw request bytes on one connection and returns everything answered.
  std::string Raw(const std::string& bytes) const { return RawExchange(server.port(), tls.certificate, bytes); }

  Zenmoor::Server::TlsFiles tls;
  Zenmoor::Server::SqliteStore store;
  Zenmoor::Server::ApiHandler handler{store, kSigningKey};
  Zenmoor::Server::HttpsServer server;
  std::thread thread;
};

}  // namespace zmtest
