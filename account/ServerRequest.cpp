/*
 * Builds the requests to the game server, decides which of them carry the account's token, and
 * sends queued ones in order. Signed and GetWithBody share one request builder and differ in
 * method and authorization. A Line keeps at most one request away and starts the next from the
 * completion of the last.
 */
#include "account/ServerRequest.h"

#include <cctype>

#include "account/BaseUser.h"
#include "account/Constant.h"
#include "engine/core/Config.h"

namespace ServerRequest {
namespace {

constexpr const char* kTimeoutKey = "server.timeout_seconds";
constexpr const char* kContentType = "application/json; charset=UTF-8";

// "scheme://host:port" in lower case, with the scheme's default port filled in.
std::string Origin(const std::string& url) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return "";
  std::string scheme = url.substr(0, schemeEnd);
  std::size_t hostStart = schemeEnd + 3;
  // The authority ends at the first of these marks, so a host named in a path or query is not
  // taken for the real one.
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  if (authority.find('@') != std::string::npos) return "";  // user info is never ours
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An IPv6 host holds colons inside its brackets, so only a colon after the bracket starts a
  // port: "[::1]" gets a default port, "[::1]:8080" keeps its own.
  std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  if (!hasPort) authority += scheme == "https" ? ":443" : ":80";
  return scheme + "://" + authority;
}

// The part every exchange shares: the JSON body, its content type and the time-out.
engine::net::HttpRequest JsonRequest(const char* method, const std::string& url, std::string body) {
  engine::net::HttpRequest request;
  request.method = method;
  request.url = url;
  request.body = std::move(body);
  request.timeoutSeconds = TimeoutSeconds();
  request.headers.emplace_back("Content-Type", kContentType);
  return request;
}

}  // namespace

void DeclareConfig() {
  // The static's initializer runs once, so repeated calls declare the key a single time.
  static const bool declared = [] {
    engine::Config::Declare(kTimeoutKey, "30", "seconds before a game-server request gives up");
    return true;
  }();
  (void)declared;
}

double TimeoutSeconds() {
  DeclareConfig();
  double seconds = engine::Config::GetFloat(kTimeoutKey, 30);
  // Zero or a negative setting falls back to 30 seconds.
  return seconds > 0 ? seconds : 30;
}

bool IsConfiguredHost(const std::string& url) {
  std::string origin = Origin(url);
  // Must come before the loop: a base that cannot be parsed also gives an empty origin and would
  // match.
  if (origin.empty()) return false;
  for (const std::string& base : {Constant::BaseApi1(), Constant::BaseApi2(), Constant::BaseApi3(),
                                  Constant::BaseApi4(), Constant::IndieQueryRanking()}) {
    if (Origin(base) == origin) return true;
  }
  return false;
}

engine::net::HttpRequest Signed(const std::string& url, std::string body) {
  engine::net::HttpRequest request = JsonRequest("POST", url, std::move(body));
  // On other hosts the request is still built and returned, only without the header.
  if (IsConfiguredHost(url))
    request.headers.emplace_back("Authorization", Zenmoor::Data::BaseUser::GetAccessToken());
  else
    engine::Debug::LogWarning("the account's token is not sent to " + Origin(url) + ", which is not a configured host");
  return request;
}

engine::net::HttpRequest GetWithBody(const std::string& url, std::string body) {
  return JsonRequest("GET", url, std::move(body));
}

bool EngineRunning(const engine::net::HttpRequest& request) {
  if (engine::Engine::TryCurrent() != nullptr) return true;
  engine::Debug::LogError("no engine is running: the request to " + request.url + " is not sent");
  return false;
}

void Line::Send(engine::net::HttpRequest request, engine::net::Completion completion) {
  // Queued first even when the line is idle, so one path sends everything in the order given.
  waiting_.emplace_back(std::move(request), std::move(completion));
  if (!away_) SendNext();
}

void Line::SendNext() {
  if (waiting_.empty()) return;
  // Moved out before pop_front, which destroys the front element.
  auto [request, completion] = std::move(waiting_.front());
  waiting_.pop_front();
  // Stays true until the completion has run, so a request given from inside a completion waits its
  // turn.
  away_ = true;
  // The client drops its completions when it is destroyed, which happens with the engine and so
  // with this line: `this` outlives every completion that runs.
  engine::net::HttpClient::Get().Send(
      std::move(request), [this, completion = std::move(completion)](const engine::net::HttpRequest& sent,
                                                                     const engine::net::HttpResult& result) {
        try {
          completion(sent, result);
        } catch (...) {
          // Frees the line before the exception goes on; otherwise away_ would stay true and the
          // waiting requests would never go out.
          away_ = false;
          SendNext();
          throw;
        }
        away_ = false;
        SendNext();
      });
}

std::string Describe(const engine::net::HttpResult& result) {
  // Any response gives its status, such as "status 404"; the error text is used only when none
  // arrived.
  if (result.response) return "status " + std::to_string(result.response->status);
  return "no response (" + result.error + ")";
}

}  // namespace ServerRequest
