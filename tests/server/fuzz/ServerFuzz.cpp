/*
 * Splits one fuzz input into requests, plays them in order against a single handler and store, and
 * aborts at the first broken rule. CheckRequests cuts out the method, target and body and has
 * Signed fill in the signature when asked. The resulting body goes through SchemasSettle before
 * the handler sees it, and CheckReply then judges the answer. Store and handler live for one
 * input, so later requests meet what earlier ones stored, while nothing carries over to the next
 * input.
 */
#include "tests/server/fuzz/ServerFuzz.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "server/ApiHandler.h"
#include "server/RecordSchema.h"
#include "server/Signature.h"
#include "server/SqliteStore.h"

namespace serverfuzz {

namespace {

using nlohmann::json;
using namespace Zenmoor::Server;

constexpr std::string_view kSigningKey = "fuzz-signing-key-0123456789abcdef";

// Aborting is what makes the fuzzer keep the input as a crash. The views need not end in a null,
// hence the explicit lengths in the format.
[[noreturn]] void Broken(const char* rule, std::string_view request, std::string_view detail) {
  std::fprintf(stderr, "server: %s\n  request: %.*s\n  detail:  %.*s\n", rule, static_cast<int>(request.size()),
               request.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The path is matched exactly, without the query. An empty signedKeys still gets a signature,
// computed over no pairs.
struct Route {
  std::string_view path;
  const RecordSchema& (*schema)();
  std::vector<std::string> signedKeys;
};

// The records each endpoint reads and the fields the game signs in them.
const std::vector<Route>& Routes() {
  static const std::vector<std::string> battle = {"ucode", "mobile", "dappid", "score", "best_score",
                                                  "pre_best_score", "level", "best_level", "pre_best_level"};
  static const std::vector<Route> routes = {
      {"/api/Ostrel", BattleUserSchema, battle},
      {"/api/Parveling", ShootUserSchema, {"ucode", "dappid"}},
      {"/api/OstrelGameOver", BattleGameOverSchema, battle},
      {"/api/ParvelingGameOver", ShootGameOverSchema,
       {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"}},
      {"/api/Message", AdviseUserSchema, {"ucode", "dappid"}},
      {"/api/QueryRanking", RankQuerySchema, {}},
      {"/api/IndieQueryRanking", RankQuerySchema, {}},
  };
  return routes;
}

// The body with "sign" set as the game sets it, over the record as the server reads it.
std::string Signed(std::string_view target, std::string_view body) {
  // Without a '?' find gives npos, and substr then keeps the whole target.
  std::string_view path = target.substr(0, target.find('?'));
  for (const Route& route : Routes()) {
    if (route.path != path) continue;
    ParsedRecord parsed = ParseRecord(body, route.schema());
    json raw = json::parse(body.begin(), body.end(), nullptr, false);
    // A body that cannot be signed goes out as it came, yet the caller still counts it as signed.
    // The handler must therefore refuse it for some reason other than "bad signature".
    if (!parsed.ok() || !raw.is_object()) return std::string(body);
    std::map<std::string, std::string> pairs;
    for (const auto& key : route.signedKeys) pairs[key] = SignedValue(parsed.record, key);
    // The signature is computed from the parsed record but put into the raw object, so the handler
    // still gets the other fields just as the fuzzer wrote them.
    raw["sign"] = AppSign(pairs, kSigningKey);
    // By default dump throws on invalid UTF-8; the replace handler substitutes such bytes, so that
    // fuzzed strings cannot end the run here.
    return raw.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return std::string(body);
}

// Whatever the schema check takes, written out, reads again as itself.
void SchemasSettle(std::string_view body) {
  // Every schema is tried on every body, whatever the target, so one input exercises all six.
  for (const RecordSchema& (*schema)() : {BattleUserSchema, ShootUserSchema, BattleGameOverSchema,
                                          ShootGameOverSchema, AdviseUserSchema, RankQuerySchema}) {
    ParsedRecord first = ParseRecord(body, schema());
    if (!first.ok()) continue;
    const std::string text = first.record.dump(-1, ' ', false, json::error_handler_t::replace);
    ParsedRecord again = ParseRecord(text, schema());
    if (!again.ok()) Broken("an accepted record, written out, is refused", body, again.error);
    if (again.record != first.record) Broken("an accepted record reads back changed", body, text);
  }
}

void CheckReply(std::string_view request, const ApiResponse& reply, bool signedBody) {
  const std::string detail = std::to_string(reply.status) + " " + reply.body;
  if (reply.status < 200 || reply.status > 599) Broken("a status outside 200..599", request, detail);
  // Kept apart from the range check above, which lets 500 to 599 through, so that an internal
  // failure is reported as such.
  if (reply.status >= 500) Broken("a request failed inside the server", request, detail);
  json body = json::parse(reply.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) Broken("a reply body is not a JSON object", request, detail);
  auto error = body.find("error");
  if (error == body.end() || !error->is_number_integer()) Broken("a reply has no status in \"error\"", request, detail);
  // Success is 0 in the body, not 200; a 403 must carry 403.
  const long long expected = reply.status == 200 ? 0 : reply.status;
  if (error->get<long long>() != expected) Broken("a reply's \"error\" differs from its status", request, detail);
  // A missing reason reads as null, which is not a string and so fails too.
  if (reply.status != 200 && !body.value("reason", json()).is_string())
    Broken("a refusal gives no reason", request, detail);
  // Reading the reason as a string would throw on another type; the check above has already ruled
  // that out for a 403.
  if (signedBody && reply.status == 403 && body.value("reason", "") == "bad signature")
    Broken("a body signed as the game signs it is refused", request, detail);
}

}  // namespace

void CheckRequests(std::string_view input) {
  // A static initializer, so logging is switched off once per process and not for each input.
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  SqliteStore store;
  std::string error;
  if (!store.Open(":memory:", error)) Broken("no in-memory store", "", error);
  ApiHandler handler(store, std::string(kSigningKey));
  // The handler's clock stands still, so a saved input does not replay differently because of
  // elapsed time.
  const auto now = std::chrono::steady_clock::time_point{};
  handler.SetClock([now] { return now; });
  size_t start = 0;
  for (int n = 0; n < kMaxRequests && start < input.size(); ++n) {
    size_t end = input.find("\n%%\n", start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view request = input.substr(start, end - start);
    // Skips the four characters of the separator. After the last request start lands past the end
    // of the input, which stops the loop.
    start = end + 4;
    // A request without a line break is all head and has an empty body.
    const size_t headEnd = std::min(request.find('\n'), request.size());
    const std::string_view head = request.substr(0, headEnd);
    const std::string_view body = headEnd < request.size() ? request.substr(headEnd + 1) : std::string_view();
    const size_t space = head.find(' ');
    const std::string_view method = head.substr(0, space);
    std::string_view target = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
    bool sign = false;
    // "POST /api/Message sign" leaves the target "/api/Message sign" here, cut to "/api/Message"
    // with sign set.
    if (target.size() >= 5 && target.substr(target.size() - 5) == " sign") {
      target.remove_suffix(5);
      sign = true;
    }
    const std::string sent = sign ? Signed(target, body) : std::string(body);
    SchemasSettle(sent);
    CheckReply(request, handler.Handle(method, target, sent, n % 2 ? "127.0.0.1" : ""), sign);
  }
  // What the server reports about itself stays readable after any requests.
  if (json::parse(handler.Health().body, nullptr, false).is_discarded()) Broken("health is not JSON", input, "");
}

}  // namespace serverfuzz
