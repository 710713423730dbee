/*
 * Works out which address a request counts as coming from and which web origins may read the
 * answers. ClientAddress uses the forwarded list only when the peer is a known proxy.
 * NormalizeWebOrigin brings an origin to the form without a final slash, and WebOrigins compares
 * origins as exact text to choose the cross-origin headers.
 */
#include "server/RequestOrigin.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace Zenmoor::Server {
namespace {

// The result is a view into `text` and must not outlive it. Text of only spaces and tabs gives an
// empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// An IPv4 or IPv6 address in its canonical text (as the socket layer writes it); nullopt for any
// other text.
std::optional<std::string> CanonicalAddress(const std::string& text) {
  unsigned char bytes[16];
  char out[INET6_ADDRSTRLEN];
  for (const int family : {AF_INET, AF_INET6}) {
    // Parsing to bytes and printing again leaves one spelling per address, whatever letter case or
    // zero padding the text had.
    if (inet_pton(family, text.c_str(), bytes) == 1 && inet_ntop(family, bytes, out, sizeof out)) return std::string(out);
  }
  return std::nullopt;
}

}  // namespace

// The peer is compared as text, so trustedProxies must spell addresses the way the socket layer
// does.
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  if (forwardedFor.empty() || std::find(trustedProxies.begin(), trustedProxies.end(), peer) == trustedProxies.end())
    return peer;
  // Earlier entries come from the client and prove nothing; the last one is the proxy's own.
  const auto comma = forwardedFor.rfind(',');
  const std::string last(Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
  // An entry that is no plain address, such as "unknown" or one with a port, falls back to the
  // peer.
  return CanonicalAddress(last).value_or(peer);
}

// Edits `origin` in place, even when it then returns false. One final slash is dropped; a second
// one fails the character check.
bool NormalizeWebOrigin(std::string& origin, std::string& error) {
  if (!origin.empty() && origin.back() == '/') origin.pop_back();
  std::string_view rest = origin;
  if (rest.rfind("https://", 0) == 0) {
    rest.remove_prefix(8);
  } else if (rest.rfind("http://", 0) == 0) {
    rest.remove_prefix(7);
  } else {
    error = "a web origin starts with http:// or https://: " + origin;
    return false;
  }
  // Colons and brackets are let through for ports and IPv6 hosts, while a path, a query or a user
  // name fails on its slash, question mark or at sign.
  const bool valid = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
  });
  if (!valid) {
    error = "a web origin is a scheme, a host and an optional port, no path: " + origin;
    return false;
  }
  return true;
}

bool WebOrigins::Allows(std::string_view origin) const {
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

HeaderList WebOrigins::ForResponse(std::string_view origin) const {
  HeaderList headers;
  if (!enabled()) return headers;
  if (Allows(origin)) headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  // The answer differs by origin: a cache must not hand one origin's answer to another.
  headers.emplace_back("Vary", "Origin");
  return headers;
}

// A refusal leaves `headers` empty, since they are cleared first. The method is matched exactly,
// so "get" is refused.
bool WebOrigins::ForPreflight(std::string_view origin, std::string_view method, HeaderList& headers) const {
  headers.clear();
  if (!Allows(origin) || (method != "GET" && method != "POST")) return false;
  headers = {{"Access-Control-Allow-Origin", std::string(origin)},
             {"Access-Control-Allow-Methods", kMethods},
             {"Access-Control-Allow-Headers", kHeaders},
             {"Access-Control-Max-Age", std::to_string(kMaxAgeSeconds)},
             {"Vary", "Origin"}};
  return true;
}

}  // namespace Zenmoor::Server
