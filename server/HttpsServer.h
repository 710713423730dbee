// The HTTPS front of the game API on Boost.Beast: TLS from a certificate and key file, HTTP/1.1
// with keep-alive, GET /health and GET /metrics (Prometheus text) beside the API, request bodies up
// to 64 KB, pipelined requests answered in order (a GET may carry one, as the ranking query does;
// the same query sent as POST, as a browser must, is answered alike), and 30-second limits on the
// handshake and on each request.
//
// TLS and HTTP run on several I/O threads, each connection on a strand of its own; they reach the
// API handler through an ApiWorker (side by side, or one request at a time). Connections are
// capped; a failing accept (out of descriptors) is retried after a growing pause, and repeated
// failures are logged once per interval with a count. CORS headers go only to the configured web
// origins. The certificate can be replaced while the server runs (SIGHUP, or the files changing):
// new connections get the new one, open ones keep theirs, and a bad new one is refused.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/ApiHandler.h"
#include "server/ApiWorker.h"
#include "server/TlsCertificate.h"

namespace Zenmoor::Server {

struct FrontOptions {
  // Open connections at most; one more is accepted and closed at once. 0: derived from the
  // descriptor limit, leaving room for the store's files.
  size_t maxConnections = 0;
  // I/O threads; 0: one per core this process may run on but one (left to the store's writer,
  // log sync and checkpoints), at least one.
  unsigned ioThreads = 0;
  ApiThreading apiThreading = ApiThreading::Concurrent;  // measured the fastest of the three
  // Browser pages allowed to call the API ("https://host[:port]", normalised).
  std::vector<std::string> webOrigins;
  // Proxies whose X-Forwarded-For names the client (the rate limits count that address).
  std::vector<std::string> trustedProxies;
  // When the certificate is self-signed in this folder, it is made anew before it expires.
  std::string selfSignedFolder;
  // How often the certificate files are looked at for a replacement or an expiry coming.
  std::chrono::seconds certificateCheck{300};
};

class HttpsServer {
 public:
  explicit HttpsServer(ApiHandler& handler, FrontOptions options = {});
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Loads the certificate, binds and listens (port 0 picks a free port). False with `error` set
  // when it cannot.
  bool Start(const std::string& address, unsigned short port, const TlsFiles& tls, std::string& error);
  unsigned short port() const;
  // Serves on the I/O threads (the calling one among them) until Stop() or a stop signal.
  void Run();
  // Drops every connection and ends Run() (from any thread).
  void Stop();
  // On SIGINT and SIGTERM: stop accepting, answer the requests under way (for up to 10 s), close
  // idle connections, then end Run(). On SIGHUP: ReloadCertificate().
  void HandleSignals();
  // Reads the certificate and key again (renewing a self-signed one that expires soon) for the
  // connections accepted from now on. A certificate that cannot be served (unreadable, expired, not
  // matching its key) is refused and the one in use kept: false with `error` set. Any thread.
  bool ReloadCertificate(std::string& error);

  // Connections open now (any thread).
  size_t openConnections() const;
  size_t maxConnections() const;
  unsigned ioThreads() const;

  static constexpr size_t kBodyLimit = 64 << 10;  // a record is a few KB
  static constexpr int kTimeoutSeconds = 30;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Zenmoor::Server
