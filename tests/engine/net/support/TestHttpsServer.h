// An HTTPS server on 127.0.0.1 for tests, on OpenSSL over its own sockets, with a self-signed
// certificate for 127.0.0.1 made when it starts. It speaks HTTP/1.1 (and 1.0) with keep-alive; a
// request's body comes with Content-Length or chunked (at most 1 MB, a head of at most 8 KB; what it
// cannot read gets an error reply saying why, and the connection closes). Each request goes to the
// handler (on the server's thread) and is recorded; a reply may also hang (no answer until the
// server stops) to test time-outs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool has(const std::string& name) const { return headers.count(name) != 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  bool hang = false;  // never answer
};

class TestHttpsServer {
 public:
  using Handler = std::function<CannedReply(const RecordedRequest&)>;

  // Starts listening on a free port of 127.0.0.1; throws when it cannot.
  explicit TestHttpsServer(Handler handler);
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  unsigned short port() const;
  // "https://127.0.0.1:<port>"
  std::string origin() const;
  // The PEM file of the server's certificate, to trust as the CA.
  std::string caFile() const;
  std::vector<RecordedRequest> requests() const;
  void SetHandler(Handler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
