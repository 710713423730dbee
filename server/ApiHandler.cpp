#include "server/ApiHandler.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <spdlog/spdlog.h>

#include "server/RecordSchema.h"
#include "server/Signature.h"

namespace Zenmoor::Server {
namespace {

using nlohmann::json;

const std::vector<std::string> kBattleSigned = {"ucode", "mobile", "dappid", "score", "best_score",
                                                "pre_best_score", "level", "best_level", "pre_best_level"};
const std::vector<std::string> kShootUserSigned = {"ucode", "dappid"};
const std::vector<std::string> kShootGameOverSigned = {"ucode", "mobile", "dappid", "score", "best_score",
                                                       "pre_best_score"};
const std::vector<std::string> kMessageSigned = {"ucode", "dappid"};

constexpr const char* kBattleRank = "Ostrel";
constexpr const char* kShootRank = "Parvel";
constexpr int kClassics = 1;

std::string DumpJson(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiResponse Fail(int status, std::string_view reason) {
  return {status, DumpJson(json{{"error", status}, {"reason", reason}})};
}

ApiResponse Ok(json record) {
  record["error"] = 0;
  record["reason"] = nullptr;
  record["sign"] = nullptr;  // a reply carries no signature of ours
  return {200, DumpJson(record)};
}

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The player's code: the platform user code, or the activation code without an account.
std::string UserCode(const json& record) {
  std::string code = TextField(record, "ucode");
  return code.empty() ? TextField(record, "acode") : code;
}

std::string ClassicsRankId(const json& record) {
  return std::string(kBattleRank) + "_" + TextField(record, "subid");
}

// Keeps the larger best of two copies, with the "before" value that belongs to it.
void KeepBest(json& merged, const json& stored, const char* best, const char* preBest) {
  if (IntField(stored, best) > IntField(merged, best)) {
    merged[best] = IntField(stored, best);
    if (stored.contains(preBest)) merged[preBest] = stored[preBest];
  }
}

void KeepMax(json& merged, const json& stored, const char* key) {
  if (IntField(stored, key) > IntField(merged, key)) merged[key] = IntField(stored, key);
}

// Fields the player's earlier copy keeps when the new one has none.
void KeepIfMissing(json& merged, const json& stored, const char* key) {
  auto it = stored.find(key);
  if (it == stored.end() || it->is_null()) return;
  auto mine = merged.find(key);
  const bool empty = mine == merged.end() || mine->is_null() || (mine->is_string() && mine->get<std::string>().empty());
  if (empty) merged[key] = *it;
}

struct Checked {
  json record;
  std::string ucode;
  std::optional<ApiResponse> failure;
};

Checked CheckSigned(std::string_view body, const RecordSchema& schema, const std::vector<std::string>& signedKeys,
                    const std::string& signingKey) {
  Checked out;
  ParsedRecord parsed = ParseRecord(body, schema);
  if (!parsed.ok()) {
    out.failure = Fail(400, parsed.error);
    return out;
  }
  if (!SignatureMatches(parsed.record, signedKeys, signingKey)) {
    out.failure = Fail(403, "bad signature");
    return out;
  }
  out.ucode = UserCode(parsed.record);
  if (out.ucode.empty()) {
    out.failure = Fail(400, "the record has neither ucode nor acode");
    return out;
  }
  out.record = std::move(parsed.record);
  return out;
}

}  // namespace

ApiHandler::ApiHandler(GameStore& store, std::string signingKey)
    : store_(store), signingKey_(std::move(signingKey)) {}

ApiResponse ApiHandler::Handle(std::string_view method, std::string_view target, std::string_view body) {
  std::string_view path = target.substr(0, target.find('?'));
  struct Route {
    std::string_view path;
    std::string_view method;
    ApiResponse (ApiHandler::*handler)(std::string_view);
  };
  static const Route kRoutes[] = {
      {"/api/Ostrel", "POST", &ApiHandler::BattleUser},
      {"/api/Parveling", "POST", &ApiHandler::ShootUser},
      {"/api/OstrelGameOver", "POST", &ApiHandler::BattleGameOver},
      {"/api/ParvelingGameOver", "POST", &ApiHandler::ShootGameOver},
      {"/api/Message", "POST", &ApiHandler::Message},
      {"/api/QueryRanking", "GET", &ApiHandler::QueryRanking},
      {"/api/IndieQueryRanking", "GET", &ApiHandler::QueryRanking},
  };
  for (const Route& route : kRoutes) {
    if (route.path != path) continue;
    if (route.method != method) return Fail(405, std::string("use ") + std::string(route.method));
    try {
      return (this->*route.handler)(body);
    } catch (const std::exception& e) {
      spdlog::error("{} failed: {}", path, e.what());
      return Fail(500, "internal error");
    }
  }
  return Fail(404, "no such endpoint");
}

ApiResponse ApiHandler::BattleUser(std::string_view body) {
  Checked in = CheckSigned(body, BattleUserSchema(), kBattleSigned, signingKey_);
  if (in.failure) return *in.failure;
  json merged = in.record;
  if (auto stored = store_.FindUser("battle", in.ucode)) {
    // A reinstalled game sends a fresh record: the server's copy keeps the progress.
    KeepBest(merged, stored->record, "best_level", "pre_best_level");
    KeepBest(merged, stored->record, "best_score", "pre_best_score");
    KeepMax(merged, stored->record, "play");
    KeepIfMissing(merged, stored->record, "name");
    KeepIfMissing(merged, stored->record, "honor");
    if (stored->record.contains("create_time")) {
      const std::string mine = TextField(merged, "create_time");
      const std::string theirs = TextField(stored->record, "create_time");
      // The earliest creation wins; the minimum date-time means "never set".
      if (!theirs.empty() && theirs.rfind("0001-", 0) != 0 && (mine.empty() || mine.rfind("0001-", 0) == 0 || theirs < mine))
        merged["create_time"] = theirs;
    }
  }
  merged.erase("id");
  merged["error"] = 0;
  merged["reason"] = nullptr;
  merged["sign"] = nullptr;
  const long long id = store_.SaveUser("battle", in.ucode, TextField(merged, "name"), merged);
  if (id == 0) return Fail(500, "the record could not be stored");
  merged["id"] = id;
  const long long now = NowMs();
  if (IntField(merged, "best_level") > 0) store_.RaiseRank(kBattleRank, in.ucode, IntField(merged, "best_level"), now);
  if (IntField(merged, "best_score") > 0)
    store_.RaiseRank(ClassicsRankId(merged), in.ucode, IntField(merged, "best_score"), now);
  return Ok(std::move(merged));
}

ApiResponse ApiHandler::ShootUser(std::string_view body) {
  Checked in = CheckSigned(body, ShootUserSchema(), kShootUserSigned, signingKey_);
  if (in.failure) return *in.failure;
  json merged = in.record;
  if (auto stored = store_.FindUser("shoot", in.ucode)) {
    KeepBest(merged, stored->record, "best_score", "pre_best_score");
    KeepMax(merged, stored->record, "play");
    KeepMax(merged, stored->record, "ss_level");
    KeepMax(merged, stored->record, "bp_level");
  }
  merged.erase("id");
  merged["error"] = 0;
  merged["reason"] = nullptr;
  merged["sign"] = nullptr;
  const long long id = store_.SaveUser("shoot", in.ucode, "", merged);
  if (id == 0) return Fail(500, "the record could not be stored");
  merged["id"] = id;
  if (IntField(merged, "best_score") > 0) store_.RaiseRank(kShootRank, in.ucode, IntField(merged, "best_score"), NowMs());
  return Ok(std::move(merged));
}

ApiResponse ApiHandler::BattleGameOver(std::string_view body) {
  Checked in = CheckSigned(body, BattleGameOverSchema(), kBattleSigned, signingKey_);
  if (in.failure) return *in.failure;
  if (!store_.AddGameOver("battle", in.ucode, in.record)) return Fail(500, "the record could not be stored");
  const long long now = NowMs();
  if (IntField(in.record, "model") == kClassics) {
    const long long best = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
    if (best > 0) store_.RaiseRank(ClassicsRankId(in.record), in.ucode, best, now);
  } else if (IntField(in.record, "best_level") > 0) {
    store_.RaiseRank(kBattleRank, in.ucode, IntField(in.record, "best_level"), now);
  }
  return Ok(std::move(in.record));
}

ApiResponse ApiHandler::ShootGameOver(std::string_view body) {
  Checked in = CheckSigned(body, ShootGameOverSchema(), kShootGameOverSigned, signingKey_);
  if (in.failure) return *in.failure;
  if (!store_.AddGameOver("shoot", in.ucode, in.record)) return Fail(500, "the record could not be stored");
  const long long best = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
  if (best > 0) store_.RaiseRank(kShootRank, in.ucode, best, NowMs());
  return Ok(std::move(in.record));
}

ApiResponse ApiHandler::Message(std::string_view body) {
  Checked in = CheckSigned(body, AdviseUserSchema(), kMessageSigned, signingKey_);
  if (in.failure) return *in.failure;
  const std::string question = TextField(in.record, "q");
  if (question.find_first_not_of(" \t\r\n") == std::string::npos) return Fail(400, "the question is empty");
  if (store_.AddMessage(in.ucode, TextField(in.record, "ask"), question, TextField(in.record, "contact"),
                        in.record) == 0)
    return Fail(500, "the message could not be stored");
  return Ok(std::move(in.record));
}

ApiResponse ApiHandler::QueryRanking(std::string_view body) {
  ParsedRecord parsed = ParseRecord(body, RankQuerySchema());
  if (!parsed.ok()) return Fail(400, parsed.error);
  json reply = std::move(parsed.record);
  const std::string rankId = TextField(reply, "dappid");
  if (rankId.empty()) return Fail(400, "the query names no ranking (dappid)");
  json rows = json::array();
  for (const auto& row : store_.Ranks(rankId, kMaxRankRows)) {
    json entry{{"uid", row.ucode}, {"score", row.score}, {"time", row.time}};
    entry["name"] = row.name ? json(*row.name) : json(nullptr);
    rows.push_back(std::move(entry));
  }
  const std::string me = UserCode(reply);
  reply["datas"] = std::move(rows);
  reply["total"] = store_.RankCount(rankId);
  reply["myRanking"] = me.empty() ? 0 : store_.PlaceOf(rankId, me);
  reply["time"] = NowMs();
  return Ok(std::move(reply));
}

}  // namespace Zenmoor::Server
