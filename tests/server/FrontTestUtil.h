// Helpers of the HTTPS front's tests: raw TLS clients for 127.0.0.1 and the server program run as a
// child process whose output lines can be waited for.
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
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "tests/server/ServerTestUtil.h"
#include "tests/support/BuildPaths.h"

namespace zmtest {

namespace asio = boost::asio;

// A TLS client connection to 127.0.0.1 that trusts `caFile` (or, with "", any certificate).
struct TlsClient {
  TlsClient(unsigned short port, const std::string& caFile) : ctx(asio::ssl::context::tls_client), stream(io, ctx) {
    if (!caFile.empty()) {
      ctx.load_verify_file(caFile);
      ctx.set_verify_mode(asio::ssl::verify_peer);
    }
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
  }
  boost::system::error_code Handshake() {
    boost::system::error_code ec;
    stream.handshake(asio::ssl::stream_base::client, ec);
    return ec;
  }
  // True when the server presented the certificate in `certificateFile`.
  bool PeerIs(const std::string& certificateFile) {
    std::unique_ptr<X509, decltype(&X509_free)> peer(SSL_get1_peer_certificate(stream.native_handle()), X509_free);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(certificateFile.c_str(), "r"), std::fclose);
    if (!peer || !file) return false;
    std::unique_ptr<X509, decltype(&X509_free)> expected(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                         X509_free);
    return expected && X509_cmp(peer.get(), expected.get()) == 0;
  }
  // Writes `bytes` and returns what came back until the server closed.
  std::string Exchange(const std::string& bytes) {
    boost::system::error_code ec;
    asio::write(stream, asio::buffer(bytes), ec);  // the server may answer and close before all is written
    std::string reply;
    char chunk[4096];
    for (;;) {
      size_t n = stream.read_some(asio::buffer(chunk), ec);
      reply.append(chunk, n);
      if (ec) break;
    }
    return reply;
  }
  asio::io_context io;
  asio::ssl::context ctx;
  asio::ssl::stream<asio::ip::tcp::socket> stream;
};

// Writes raw bytes over a fresh TLS connection and returns what came back before the server closed.
inline std::string RawExchange(unsigned short port, const std::string& caFile, const std::string& bytes) {
  TlsClient client(port, caFile);
  if (client.Handshake()) return {};
  return client.Exchange(bytes);
}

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
