// HTTP requests over one libcurl multi handle that the frame loop polls (Phase::Input hook), so
// every completion runs on the main thread. TLS peers and host names are always verified; a CA file
// may be given for a private server (configuration key "net.ca_file", or per request). Only http
// and https addresses are fetched, redirects are not followed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::net {

struct HttpRequest {
  std::string method = "GET";  // any method; a GET with a body is sent as such
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // the raw body, sent as is
  double timeoutSeconds = 30;
  std::string caFile;  // empty: the configured one, else the system's
  bool allowCache = false;
  std::size_t maxResponseBytes = 32u << 20;  // a longer reply fails
};

struct HttpResponse {
  long status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
};

// The outcome: a response (any status), or none with the reason (no connection, time-out, TLS).
struct HttpResult {
  std::optional<HttpResponse> response;
  std::string error;  // empty with a response
  // A response with status 200-299 or 304.
  bool ok() const { return response && ((response->status >= 200 && response->status < 300) || response->status == 304); }
};

using Completion = std::function<void(const HttpRequest&, const HttpResult&)>;

// Declares the client's configuration key ("net.ca_file"); done on first use of a client too.
void DeclareConfig();

class HttpClient : public Service {
 public:
  using RequestId = std::uint64_t;

  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The current engine's client.
  static HttpClient& Get();

  // Starts the request and returns at once. The completion runs from a later Poll, exactly once,
  // unless the request is cancelled or the client destroyed first. An address that cannot be
  // sent (empty, not http/https) completes with an error at the next Poll.
  RequestId Send(HttpRequest request, Completion completion);
  void Cancel(RequestId id);
  std::size_t pending() const;

  // Advances the transfers and runs the completions of those that ended. Called every frame.
  void Poll();
  // Waits up to `ms` for network activity (tests and idle loops); returns at once with no request.
  void Wait(int ms);

 private:
  struct Transfer;
  void Finish(Transfer& t, const HttpResult& result);

  [[maybe_unused]] void* multi_ = nullptr;  // the desktop client's transfer set; the browser's keeps none
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<std::unique_ptr<Transfer>, HttpResult>> failedAtStart_;
  RequestId nextId_ = 1;
  Engine::HookId hook_ = 0;
  Engine* engine_ = nullptr;
};

}  // namespace engine::net
