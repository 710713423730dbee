#include "server/ApiHandler.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

#include "server/DigestHex.h"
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

ApiResponse Fail(int status, std::string_view reason) {
  return {status, JsonText(json{{"error", status}, {"reason", reason}})};
}

ApiResponse Ok(json record) {
  record["error"] = 0;
  record["reason"] = nullptr;
  record["sign"] = nullptr;  // a reply carries no signature of ours
  return {200, JsonText(record)};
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

std::string Sha256Hex(std::string_view text) { return DigestHex(text, EVP_sha256()); }

// A registration or a message is the same request when its record is: the record as read (keys
// in order, case and spacing settled), so that padding or reordering a captured body does not
// make it new.
std::string RecordKey(std::string_view path, const json& record) {
  return std::string(path) + " " + Sha256Hex(JsonText(record));
}

// A game-over is the same when its signed values are (the signature stands for them) for the
// same player, whatever else the body carries.
std::string GameOverKey(std::string_view path, const std::string& ucode, const json& record) {
  return std::string(path) + " " + Sha256Hex(ucode + "\n" + TextField(record, "sign"));
}

struct Checked {
  json record;
  std::string ucode;
  std::optional<ApiResponse> failure;
};

Checked CheckSigned(ParsedRecord parsed, const std::vector<std::string>& signedKeys, const std::string& signingKey) {
  Checked out;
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

ApiHandler::ApiHandler(Store& store, std::string signingKey) : store_(store), signingKey_(std::move(signingKey)) {}

void ApiHandler::LoadRankings() {
  std::lock_guard lock(loading_);
  store_.LoadRankings();
  rankingsLoaded_ = true;
}

bool ApiHandler::LimitPlayer(const std::string& code) {
  return code.empty() || store_.Allow(kPlayerWrites, code, clock_());
}

bool ApiHandler::Barred(const std::string& code) { return !code.empty() && store_.IsBarred(code); }

void ApiHandler::Count(std::string_view endpoint, int status) {
  std::lock_guard lock(counting_);
  ++requests_[{endpoint, status}];
}

void ApiHandler::HandleAsync(std::string_view method, std::string_view target, std::string_view body,
                             std::string_view address, Answer answer) {
  std::string_view path = target.substr(0, target.find('?'));
  struct Route {
    std::string_view path;
    std::string_view method;
    const RecordSchema& (*schema)();
    void (ApiHandler::*handler)(ParsedRecord, Answer);
  };
  static const Route kRoutes[] = {
      {"/api/Ostrel", "POST", &BattleUserSchema, &ApiHandler::BattleUser},
      {"/api/Parveling", "POST", &ShootUserSchema, &ApiHandler::ShootUser},
      {"/api/OstrelGameOver", "POST", &BattleGameOverSchema, &ApiHandler::BattleGameOver},
      {"/api/ParvelingGameOver", "POST", &ShootGameOverSchema, &ApiHandler::ShootGameOver},
      {"/api/Message", "POST", &AdviseUserSchema, &ApiHandler::Message},
      {"/api/QueryRanking", "GET", &RankQuerySchema, &ApiHandler::QueryRanking},
      {"/api/IndieQueryRanking", "GET", &RankQuerySchema, &ApiHandler::QueryRanking},
  };
  for (const Route& route : kRoutes) {
    if (route.path != path) continue;
    {
      std::lock_guard lock(answering_);
      ++unanswered_;
    }
    // Counted and passed on once, whether the answer comes now, from the store, or from a failure.
    auto once = std::make_shared<std::atomic<bool>>(false);
    Answer finish = [this, once, endpoint = route.path, answer = std::move(answer)](ApiResponse out) {
      if (once->exchange(true)) return;
      Count(endpoint, out.status);
      answer(std::move(out));
      std::lock_guard lock(answering_);
      if (--unanswered_ == 0) answered_.notify_all();
    };
    try {
      const bool write = route.handler != &ApiHandler::QueryRanking;
      if (route.method != method) {
        finish(Fail(405, std::string("use ") + std::string(route.method)));
        return;
      }
      if (!address.empty() && !store_.Allow(kPerAddress, std::string(address), clock_())) {
        finish(Fail(429, "too many requests from this address"));
        return;
      }
      // The body is read once, as the endpoint's record; one that is not a record is refused by the
      // handler, after the limits (it counts against no player).
      ParsedRecord parsed = ParseRecord(body, route.schema());
      const std::string code = write && parsed.ok() ? UserCode(parsed.record) : std::string();
      if (route.path != "/api/Ostrel" && route.path != "/api/Parveling" && write && !LimitPlayer(code)) {
        // Game-overs and messages come once per game or per question; a registration comes each time a
        // home screen opens, and a repeated one changes nothing: it is held by the address limit only.
        finish(Fail(429, "too many records from this player"));
      } else if (write && Barred(code)) {
        finish(Fail(403, "this player is barred"));
      } else {
        if (!rankingsLoaded_) {
          std::lock_guard lock(loading_);
          if (!rankingsLoaded_) {
            store_.LoadRankings();
            rankingsLoaded_ = true;
          }
        }
        (this->*route.handler)(std::move(parsed), finish);
      }
    } catch (const std::exception& e) {
      // The store failed (a database out of reach): this request fails, the server goes on.
      spdlog::error("{} failed: {}", path, e.what());
      finish(Fail(500, "internal error"));
    }
    return;
  }
  Count("other", 404);
  answer(Fail(404, "no such endpoint"));
}

ApiResponse ApiHandler::Handle(std::string_view method, std::string_view target, std::string_view body,
                               std::string_view address) {
  std::promise<ApiResponse> reply;
  HandleAsync(method, target, body, address, [&reply](ApiResponse out) { reply.set_value(std::move(out)); });
  return reply.get_future().get();
}

ApiHandler::~ApiHandler() { WaitForAnswers(); }

void ApiHandler::WaitForAnswers() {
  std::unique_lock lock(answering_);
  answered_.wait(lock, [this] { return unanswered_ == 0; });
}

ApiResponse ApiHandler::Health() {
  if (!store_.Healthy()) return {503, JsonText(json{{"status", "the store does not answer"}})};
  return {200, JsonText(json{{"status", "ok"}})};
}

std::string ApiHandler::MetricsText() const {
  std::string out =
      "# HELP zenmoor_requests_total API requests answered, by endpoint and status.\n"
      "# TYPE zenmoor_requests_total counter\n";
  std::unique_lock lock(counting_);
  for (const auto& [key, count] : requests_)
    out.append("zenmoor_requests_total{endpoint=\"")
        .append(key.first)
        .append("\",status=\"")
        .append(std::to_string(key.second))
        .append("\"} ")
        .append(std::to_string(count))
        .append("\n");
  lock.unlock();
  out += "# HELP zenmoor_ranking_entries Players ranked, by ranking id.\n# TYPE zenmoor_ranking_entries gauge\n";
  std::vector<std::string> ids = {kBattleRank, kShootRank};
  for (std::string_view variant : kClassicVariants) ids.push_back(std::string(kBattleRank) + "_" + std::string(variant));
  for (const auto& id : ids)
    out += "zenmoor_ranking_entries{ranking=\"" + id + "\"} " + std::to_string(store_.RankedCount(id)) + "\n";
  out += store_.MetricsText();
  return out;
}

void ApiHandler::Register(std::string_view path, std::string_view game, json record, const std::string& ucode,
                          const MergeRules& rules, const std::vector<RankMove>& moves, Answer answer) {
  const std::string key = RecordKey(path, record);
  // The stored copy carries no signature and no error of a request.
  record["error"] = 0;
  record["reason"] = nullptr;
  record["sign"] = nullptr;
  store_.RegisterAsync(
      game, ucode, record, rules, key, moves, NowMs(),
      [](json merged, long long id) {
        merged["id"] = id;
        return Ok(std::move(merged)).body;
      },
      [answer = std::move(answer)](Store::Saved saved) {
        answer(saved.ok ? ApiResponse{200, std::move(saved.reply)} : Fail(500, "the record could not be stored"));
      });
}

long long ApiHandler::LevelAfter(const std::string& ucode, long long level) {
  // One battle won is one level: a best level rises by one per record at most.
  const std::optional<double> held = store_.HeldScore(kBattleRank, ucode);
  if (!held || level <= *held + 1) return level;
  spdlog::info("{}: best level {} after {} taken as {}", ucode, level, *held, *held + 1);
  return static_cast<long long>(*held) + 1;
}

void ApiHandler::BattleUser(ParsedRecord parsed, Answer answer) {
  Checked in = CheckSigned(std::move(parsed), kBattleSigned, signingKey_);
  if (in.failure) return answer(*in.failure);
  // The battle record signs its bests: they rank, the level by one at most, the score under the
  // game's classic ids only.
  std::vector<RankMove> moves;
  if (const long long level = LevelAfter(in.ucode, IntField(in.record, "best_level")); level > 0)
    moves.push_back({kBattleRank, level});
  if (const std::string classic = ClassicsRankId(in.record); IsRankId(classic) && IntField(in.record, "best_score") > 0)
    moves.push_back({classic, IntField(in.record, "best_score")});
  Register("/api/Ostrel", "battle", std::move(in.record), in.ucode, BattleUserMerge(), moves, std::move(answer));
}

void ApiHandler::ShootUser(ParsedRecord parsed, Answer answer) {
  Checked in = CheckSigned(std::move(parsed), kShootUserSigned, signingKey_);
  if (in.failure) return answer(*in.failure);
  // The shooting record signs no score: it is kept, but it does not rank.
  Register("/api/Parveling", "shoot", std::move(in.record), in.ucode, ShootUserMerge(), {}, std::move(answer));
}

void ApiHandler::StoreGameOver(std::string_view path, std::string_view game, json record, const std::string& ucode,
                               const std::string& rankId, long long value, Answer answer) {
  const std::string key = GameOverKey(path, ucode, record);
  std::optional<RankMove> move;
  if (value > 0) move = RankMove{rankId, value};
  // The answer's record is the one stored, shared rather than copied.
  auto shared = std::make_shared<json>(std::move(record));
  store_.AddGameOverAsync(game, ucode, *shared, key, move, NowMs(),
                          [shared, answer = std::move(answer)](Store::Added added, json original) {
                            switch (added) {
                              case Store::Added::Failed: return answer(Fail(500, "the record could not be stored"));
                              case Store::Added::Replay: return answer(Ok(std::move(original)));
                              case Store::Added::New: break;
                            }
                            answer(Ok(std::move(*shared)));
                          });
}

void ApiHandler::BattleGameOver(ParsedRecord parsed, Answer answer) {
  Checked in = CheckSigned(std::move(parsed), kBattleSigned, signingKey_);
  if (in.failure) return answer(*in.failure);
  std::string rankId;
  long long value = 0;
  if (IntField(in.record, "model") == kClassics) {
    rankId = ClassicsRankId(in.record);
    if (!IsRankId(rankId)) return answer(Fail(400, "the game has no ranking " + rankId));
    value = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
  } else {
    rankId = kBattleRank;
    value = LevelAfter(in.ucode, IntField(in.record, "best_level"));
  }
  StoreGameOver("/api/OstrelGameOver", "battle", std::move(in.record), in.ucode, rankId, value, std::move(answer));
}

void ApiHandler::ShootGameOver(ParsedRecord parsed, Answer answer) {
  Checked in = CheckSigned(std::move(parsed), kShootGameOverSigned, signingKey_);
  if (in.failure) return answer(*in.failure);
  const long long value = std::max(IntField(in.record, "score"), IntField(in.record, "best_score"));
  StoreGameOver("/api/ParvelingGameOver", "shoot", std::move(in.record), in.ucode, kShootRank, value,
                std::move(answer));
}

void ApiHandler::Message(ParsedRecord parsed, Answer answer) {
  Checked in = CheckSigned(std::move(parsed), kMessageSigned, signingKey_);
  if (in.failure) return answer(*in.failure);
  const std::string question = TextField(in.record, "q");
  if (question.find_first_not_of(" \t\r\n") == std::string::npos) return answer(Fail(400, "the question is empty"));
  const std::string key = RecordKey("/api/Message", in.record);
  const StoredMessage message{in.ucode, TextField(in.record, "ask"), question, TextField(in.record, "contact")};
  store_.AddMessageAsync(
      message, in.record, key, [](json record, long long) { return Ok(std::move(record)).body; },
      [answer = std::move(answer)](Store::Saved saved) {
        answer(saved.ok ? ApiResponse{200, std::move(saved.reply)} : Fail(500, "the message could not be stored"));
      });
}

std::shared_ptr<const std::string> ApiHandler::RowsText(const std::string& rankId, const RankingPage& page) {
  if (page.kept) {
    std::lock_guard lock(rendering_);
    auto it = rendered_.find(rankId);
    if (it != rendered_.end() && it->second.rows == page.kept) return it->second.text;
  }
  json rows = json::array();
  for (const RankRow& row : page.Rows())
    rows.push_back({{"uid", row.ucode}, {"score", row.score}, {"time", row.time},
                    {"name", row.name ? json(*row.name) : json(nullptr)}});
  auto text = std::make_shared<const std::string>(JsonText(rows));
  if (page.kept) {
    std::lock_guard lock(rendering_);
    rendered_[rankId] = Rendered{page.kept, text};
  }
  return text;
}

void ApiHandler::QueryRanking(ParsedRecord parsed, Answer answer) {
  if (!parsed.ok()) return answer(Fail(400, parsed.error));
  json reply = std::move(parsed.record);
  const std::string rankId = TextField(reply, "dappid");
  if (rankId.empty()) return answer(Fail(400, "the query names no ranking (dappid)"));
  const std::string me = UserCode(reply);
  std::shared_ptr<const std::string> rows;
  if (IsRankId(rankId)) {
    const RankingPage page = store_.Ranking(rankId, me, kMaxRankRows);
    rows = RowsText(rankId, page);
    reply["total"] = page.total;
    reply["myRanking"] = page.place;
  } else {
    reply["total"] = 0;
    reply["myRanking"] = 0;
  }
  reply.erase("datas");
  reply["time"] = NowMs();
  reply["error"] = 0;
  reply["reason"] = nullptr;
  reply["sign"] = nullptr;
  // The rows go into the text as rendered (the same for every query until the ranking changes).
  std::string text = JsonText(reply);
  text.insert(1, std::string("\"datas\":").append(rows ? *rows : "[]").append(","));
  answer(ApiResponse{200, std::move(text)});
}

}  // namespace Zenmoor::Server
