#include "server/ApiHandler.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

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
// The classic battle variants the game has: "Ostrel_" followed by one of these.
constexpr std::string_view kClassicVariants[] = {"", "Wind"};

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

// Only the ranking ids the game asks for exist; any other id has no entries and takes none.
bool IsRankId(std::string_view id) {
  if (id == kBattleRank || id == kShootRank) return true;
  const std::string_view prefix = "Ostrel_";
  if (id.substr(0, prefix.size()) != prefix) return false;
  const std::string_view variant = id.substr(prefix.size());
  return std::find(std::begin(kClassicVariants), std::end(kClassicVariants), variant) != std::end(kClassicVariants);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("no SHA-256 digest");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// A registration or a message is the same request when its record is: the record as read (keys
// in order, case and spacing settled), so that padding or reordering a captured body does not
// make it new.
std::string RecordKey(std::string_view path, const json& record) {
  return std::string(path) + " " + Sha256Hex(DumpJson(record));
}

// A game-over is the same when its signed values are (the signature stands for them) for the
// same player, whatever else the body carries.
std::string GameOverKey(std::string_view path, const std::string& ucode, const json& record) {
  return std::string(path) + " " + Sha256Hex(ucode + "\n" + TextField(record, "sign"));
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

void ApiHandler::LoadRankings() {
  index_.Clear();
  topRows_.clear();
  long long entries = 0;
  store_.ForEachRank([&](const std::string& rankId, const std::string& ucode, double score, long long time) {
    index_.Raise(rankId, ucode, score, time);
    ++entries;
  });
  rankingsLoaded_ = true;
  spdlog::info("rankings: {} entries loaded", entries);
}

// The player code a signed write names ("" when the body is not a record: refused later).
std::string WriterCode(std::string_view body) {
  static const RecordSchema kCodes{"record", {{"ucode", FieldKind::Text}, {"acode", FieldKind::Text}}};
  ParsedRecord parsed = ParseRecord(body, kCodes);
  return parsed.ok() ? UserCode(parsed.record) : std::string();
}

bool ApiHandler::LimitPlayer(std::string_view body) {
  const std::string code = WriterCode(body);
  return code.empty() || playerWrites_.Allow(code, clock_());
}

bool ApiHandler::Barred(std::string_view body) {
  const std::string code = WriterCode(body);
  return !code.empty() && store_.IsBarred(code);
}

ApiResponse ApiHandler::Handle(std::string_view method, std::string_view target, std::string_view body,
                               std::string_view address) {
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
    ApiResponse out;
    if (route.method != method) {
      out = Fail(405, std::string("use ") + std::string(route.method));
    } else if (!address.empty() && !perAddress_.Allow(std::string(address), clock_())) {
      out = Fail(429, "too many requests from this address");
    } else if (route.path != "/api/Ostrel" && route.path != "/api/Parveling" && method == "POST" &&
               !LimitPlayer(body)) {
      // Game-overs and messages come once per game or per question; a registration comes each time a
      // home screen opens, and a repeated one changes nothing: it is held by the address limit only.
      out = Fail(429, "too many records from this player");
    } else if (method == "POST" && Barred(body)) {
      out = Fail(403, "this player is barred");
    } else {
      try {
        if (!rankingsLoaded_) LoadRankings();
        out = (this->*route.handler)(body);
      } catch (const std::exception& e) {
        spdlog::error("{} failed: {}", path, e.what());
        out = Fail(500, "internal error");
      }
    }
    ++requests_[{std::string(route.path), out.status}];
    return out;
  }
  ++requests_[{"other", 404}];
  return Fail(404, "no such endpoint");
}

ApiResponse ApiHandler::Health() {
  if (!store_.Healthy()) return {503, DumpJson(json{{"status", "the store does not answer"}})};
  return {200, DumpJson(json{{"status", "ok"}})};
}

std::string ApiHandler::MetricsText() const {
  std::string out =
      "# HELP zenmoor_requests_total API requests answered, by endpoint and status.\n"
      "# TYPE zenmoor_requests_total counter\n";
  for (const auto& [key, count] : requests_)
    out += "zenmoor_requests_total{endpoint=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(count) + "\n";
  out += "# HELP zenmoor_ranking_entries Players ranked, by ranking id.\n# TYPE zenmoor_ranking_entries gauge\n";
  std::vector<std::string> ids = {kBattleRank, kShootRank};
  for (std::string_view variant : kClassicVariants) ids.push_back(std::string(kBattleRank) + "_" + std::string(variant));
  for (const auto& id : ids)
    out += "zenmoor_ranking_entries{ranking=\"" + id + "\"} " + std::to_string(index_.Count(id)) + "\n";
  return out;
}

std::optional<ApiResponse> ApiHandler::Register(std::string_view path, std::string_view game, const json& record,
                                                const std::string& ucode, const std::function<void(json&, const json&)>& merge,
                                                const std::vector<RankMove>& moves) {
  const std::string key = RecordKey(path, record);
  const long long now = NowMs();
  std::optional<ApiResponse> out;
  bool fresh = false;
  const bool stored = store_.Transaction([&] {
    if (auto reply = store_.FindReply(key)) {
      out = ApiResponse{200, *reply};  // the same request again: the same answer, nothing changed
      return true;
    }
    json merged = record;
    if (auto previous = store_.FindUser(game, ucode)) merge(merged, previous->record);
    merged.erase("id");
    merged["error"] = 0;
    merged["reason"] = nullptr;
    merged["sign"] = nullptr;
    const long long id = store_.SaveUser(game, ucode, game == "battle" ? TextField(merged, "name") : "", merged);
    if (id == 0) return false;
    merged["id"] = id;
    ApiResponse reply = Ok(std::move(merged));
    if (!store_.SaveReply(key, reply.body)) return false;
    for (const RankMove& move : moves) {
      if (!store_.RaiseRank(move.rankId, ucode, static_cast<double>(move.value), now)) return false;
    }
    out = std::move(reply);
    fresh = true;
    return true;
  });
  if (!stored) return std::nullopt;
  if (fresh) {
    for (const RankMove& move : moves) Follow(move.rankId, ucode, move.value, now);
  }
  return out;
}

void ApiHandler::Follow(const std::string& rankId, const std::string& ucode, long long value, long long timeMs) {
  if (index_.Raise(rankId, ucode, static_cast<double>(value), timeMs) && index_.PlaceOf(rankId, ucode) <= kMaxRankRows)
    topRows_.erase(rankId);
}

long long ApiHandler::LevelAfter(const std::string& ucode, long long level) const {
  // One battle won is one level: a best level rises by one per record at most.
  const RankIndex::Entry* held = index_.Find(kBattleRank, ucode);
  if (!held || level <= held->score + 1) return level;
  spdlog::info("{}: best level {} after {} taken as {}", ucode, level, held->score, held->score + 1);
  return static_cast<long long>(held->score) + 1;
}

ApiResponse ApiHandler::BattleUser(std::string_view body) {
  Checked in = CheckSigned(body, BattleUserSchema(), kBattleSigned, signingKey_);
  if (in.failure) return *in.failure;
  // The battle record signs its bests: they rank, the level by one at most, the score under the
  // game's classic ids only.
  std::vector<RankMove> moves;
  if (const long long level = LevelAfter(in.ucode, IntField(in.record, "best_level")); level > 0)
    moves.push_back({kBattleRank, level});
  if (const std::string classic = ClassicsRankId(in.record); IsRankId(classic) && IntField(in.record, "best_score") > 0)
    moves.push_back({classic, IntField(in.record, "best_score")});
  auto reply = Register("/api/Ostrel", "battle", in.record, in.ucode, [](json& merged, const json& stored) {
    // A reinstalled game sends a fresh record: the server's copy keeps the progress.
    KeepBest(merged, stored, "best_level", "pre_best_level");
    KeepBest(merged, stored, "best_score", "pre_best_score");
    KeepMax(merged, stored, "play");
    KeepIfMissing(merged, stored, "name");
    KeepIfMissing(merged, stored, "honor");
    if (stored.contains("create_time")) {
      const std::string mine = TextField(merged, "create_time");
      const std::string theirs = TextField(stored, "create_time");
      // The earliest creation wins; the minimum date-time means "never set".
      if (!theirs.empty() && theirs.rfind("0001-", 0) != 0 && (mine.empty() || mine.rfind("0001-", 0) == 0 || theirs < mine))
        merged["create_time"] = theirs;
    }
  }, moves);
  if (!reply) return Fail(500, "the record could not be stored");
  topRows_.clear();  // a nickname may have changed
  return *reply;
}

ApiResponse ApiHandler::ShootUser(std::string_view body) {
  Checked in = CheckSigned(body, ShootUserSchema(), kShootUserSigned, signingKey_);
  if (in.failure) return *in.failure;
  // The shooting record signs no score: it is kept, but it does not rank.
  auto reply = Register("/api/Parveling", "shoot", in.record, in.ucode, [](json& merged, const json& stored) {
    KeepBest(merged, stored, "best_score", "pre_best_score");
    KeepMax(merged, stored, "play");
    KeepMax(merged, stored, "ss_level");
    KeepMax(merged, stored, "bp_level");
  }, {});
  if (!reply) return Fail(500, "the record could not be stored");
  return *reply;
}

ApiResponse ApiHandler::StoreGameOver(std::string_view path, std::string_view game, const json& record,
                                      const std::string& ucode, const std::string& rankId, long long value) {
  const std::string key = GameOverKey(path, ucode, record);
  const long long now = NowMs();
  json original;
  bool replay = false;
  const bool stored = store_.Transaction([&] {
    switch (store_.AddGameOver(game, ucode, record, key, &original)) {
      case GameStore::Added::Failed: return false;
      case GameStore::Added::Replay: replay = true; return true;
      case GameStore::Added::New: break;
    }
    return value <= 0 || store_.RaiseRank(rankId, ucode, static_cast<double>(value), now);
  });
  if (!stored) return Fail(500, "the record could not be stored");
  if (replay) return Ok(std::move(original));
  if (value > 0) Follow(rankId, ucode, value, now);
  return Ok(record);
}

ApiResponse ApiHandler::BattleGameOver(std::string_view body) {
  Checked in = CheckSigned(body, BattleGameOverSchema(), kBattleSigned, signingKey_);
  if (in.failure) return *in.failure;
  std::string rankId;
  long long value = 0;
  if (IntField(in.record, "model") == kClassics) {
    rankId = ClassicsRankId(in.record);
    if (!IsRankId(rankId)) return Fail(400, "the game has no ranking " + rankId);
    value = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
  } else {
    rankId = kBattleRank;
    value = LevelAfter(in.ucode, IntField(in.record, "best_level"));
  }
  return StoreGameOver("/api/OstrelGameOver", "battle", in.record, in.ucode, rankId, value);
}

ApiResponse ApiHandler::ShootGameOver(std::string_view body) {
  Checked in = CheckSigned(body, ShootGameOverSchema(), kShootGameOverSigned, signingKey_);
  if (in.failure) return *in.failure;
  const long long value = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
  return StoreGameOver("/api/ParvelingGameOver", "shoot", in.record, in.ucode, kShootRank, value);
}

ApiResponse ApiHandler::Message(std::string_view body) {
  Checked in = CheckSigned(body, AdviseUserSchema(), kMessageSigned, signingKey_);
  if (in.failure) return *in.failure;
  const std::string question = TextField(in.record, "q");
  if (question.find_first_not_of(" \t\r\n") == std::string::npos) return Fail(400, "the question is empty");
  const std::string key = RecordKey("/api/Message", in.record);
  std::optional<ApiResponse> out;
  const bool stored = store_.Transaction([&] {
    if (auto reply = store_.FindReply(key)) {
      out = ApiResponse{200, *reply};
      return true;
    }
    if (store_.AddMessage(in.ucode, TextField(in.record, "ask"), question, TextField(in.record, "contact"),
                          in.record) == 0)
      return false;
    ApiResponse reply = Ok(in.record);
    if (!store_.SaveReply(key, reply.body)) return false;
    out = std::move(reply);
    return true;
  });
  if (!stored || !out) return Fail(500, "the message could not be stored");
  return *out;
}

const json& ApiHandler::TopRows(const std::string& rankId) {
  auto it = topRows_.find(rankId);
  if (it != topRows_.end()) return it->second;
  json rows = json::array();
  for (const auto& entry : index_.Top(rankId, kMaxRankRows)) {
    json row{{"uid", entry.ucode}, {"score", entry.score}, {"time", entry.time}};
    auto name = store_.BattleName(entry.ucode);
    row["name"] = name ? json(*name) : json(nullptr);
    rows.push_back(std::move(row));
  }
  return topRows_.emplace(rankId, std::move(rows)).first->second;
}

ApiResponse ApiHandler::QueryRanking(std::string_view body) {
  ParsedRecord parsed = ParseRecord(body, RankQuerySchema());
  if (!parsed.ok()) return Fail(400, parsed.error);
  json reply = std::move(parsed.record);
  const std::string rankId = TextField(reply, "dappid");
  if (rankId.empty()) return Fail(400, "the query names no ranking (dappid)");
  const std::string me = UserCode(reply);
  if (IsRankId(rankId)) {
    reply["datas"] = TopRows(rankId);
    reply["total"] = index_.Count(rankId);
    reply["myRanking"] = me.empty() ? 0 : index_.PlaceOf(rankId, me);
  } else {
    reply["datas"] = json::array();
    reply["total"] = 0;
    reply["myRanking"] = 0;
  }
  reply["time"] = NowMs();
  return Ok(std::move(reply));
}

}  // namespace Zenmoor::Server
