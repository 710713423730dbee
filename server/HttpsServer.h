// The HTTPS front of the game API on Boost.Beast: TLS from a certificate and key file, HTTP/1.1
// with keep-alive, GET /health and GET /metrics (Prometheus text) beside the API, request bodies up to 64 KB, pipelined requests answered in order (a GET may carry one, as the ranking query does), and
// 30-second limits on the handshake and on each request. Connections are capped (see ServerLimits);
// a failing accept (out of descriptors) is retried after a growing pause, and repeated failures are
// logged once per interval with a count. Everything runs on the thread that calls
// Run(), so the API handler and its store need no locks.
#pragma once

#include <memory>
#include <string>

#include "server/ApiHandler.h"
#include "server/TlsCertificate.h"

namespace Zenmoor::Server {

struct ServerLimits {
  // Open connections at most; one more is accepted and closed at once. 0: derived from the
  // descriptor limit, leaving room for the store's files.
  size_t maxConnections = 0;
};

class HttpsServer {
 public:
  explicit HttpsServer(ApiHandler& handler, ServerLimits limits = {});
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Loads the certificate, binds and listens (port 0 picks a free port). False with `error` set
  // when it cannot.
  bool Start(const std::string& address, unsigned short port, const TlsFiles& tls, std::string& error);
  unsigned short port() const;
  // Serves until Stop() (from any thread) or a stop signal.
  void Run();
  void Stop();
  // On SIGINT and SIGTERM: stop accepting, answer the requests under way (for up to 10 s), close
  // idle connections, then end Run(). Stop() drops everything at once.
  void StopOnSignals();

  // Connections open now (any thread).
  size_t openConnections() const;
  size_t maxConnections() const;

  static constexpr size_t kBodyLimit = 64 << 10;  // a record is a few KB
  static constexpr int kTimeoutSeconds = 30;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Zenmoor::Server
