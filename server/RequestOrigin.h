// Where a request comes from, as the front needs to know it: the client's address (behind a proxy the
// operator trusts, the last address that proxy added to X-Forwarded-For), and the browser page's
// origin, answered with CORS headers only when it is one of the configured web origins.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zenmoor::Server {

// The address the rate limits count: `peer`, or when `peer` is one of `trustedProxies` and the
// request carries X-Forwarded-For, the last address in it (the one the proxy itself appended).
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// A web origin as a browser sends it: "http" or "https", "://", a host, an optional ":port", nothing
// more. False with `error` set otherwise; a trailing "/" is dropped.
bool NormalizeWebOrigin(std::string& origin, std::string& error);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class WebOrigins {
 public:
  WebOrigins() = default;
  explicit WebOrigins(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  bool enabled() const { return !origins_.empty(); }
  bool Allows(std::string_view origin) const;

  // Headers for the answer to a GET or POST carrying `origin` ("" when it has none): the origin
  // echoed when it is allowed, and Vary: Origin whenever origins are configured.
  HeaderList ForResponse(std::string_view origin) const;

  // A preflight (OPTIONS) from `origin` asking for `method`: true with the headers to send when it is
  // allowed; false (send no CORS header) otherwise.
  bool ForPreflight(std::string_view origin, std::string_view method, HeaderList& headers) const;

  static constexpr const char* kMethods = "GET, POST";
  static constexpr const char* kHeaders = "Authorization, Content-Type";
  static constexpr int kMaxAgeSeconds = 600;

 private:
  std::vector<std::string> origins_;
};

}  // namespace Zenmoor::Server
