#include "server/SqliteStore.h"

#include <spdlog/spdlog.h>

#include "server/RecordSchema.h"

namespace Zenmoor::Server {

using nlohmann::json;
using Lock = std::lock_guard<std::recursive_mutex>;

bool SqliteStore::Open(const std::string& path, std::string& error) {
  Lock lock(mutex_);
  path_ = path;
  return file_.Open(path, error);
}

std::string SqliteStore::Describe() const { return "SQLite file " + path_; }

bool SqliteStore::Healthy() {
  Lock lock(mutex_);
  return file_.Healthy();
}

void SqliteStore::LoadRankings() {
  Lock lock(mutex_);
  index_.Clear();
  topRows_.clear();
  long long entries = 0;
  file_.ForEachRank([&](const std::string& rankId, const std::string& ucode, double score, long long time) {
    index_.Raise(rankId, ucode, score, time);
    ++entries;
  });
  loaded_ = true;
  spdlog::info("rankings: {} entries loaded", entries);
}

void SqliteStore::EnsureLoaded() {
  if (!loaded_) LoadRankings();
}

void SqliteStore::Follow(const std::string& rankId, const std::string& ucode, long long value, long long timeMs) {
  if (index_.Raise(rankId, ucode, static_cast<double>(value), timeMs) &&
      index_.PlaceOf(rankId, ucode) <= static_cast<long long>(kCachedRows))
    topRows_.erase(rankId);
}

Store::Saved SqliteStore::Register(std::string_view game, std::string_view ucode, const json& record,
                                   const MergeRules& rules, std::string_view replayKey,
                                   const std::vector<RankMove>& moves, long long timeMs, const MakeReply& makeReply) {
  Lock lock(mutex_);
  EnsureLoaded();
  Saved out;
  const bool stored = file_.Transaction([&] {
    if (auto reply = file_.FindReply(replayKey)) {
      out.replay = true;
      out.reply = std::move(*reply);
      return true;
    }
    json merged = record;
    if (auto previous = file_.FindUser(game, ucode)) ApplyMerge(rules, merged, previous->record);
    merged.erase("id");
    const std::string name = game == "battle" ? TextField(merged, "name") : "";
    const long long id = file_.SaveUser(game, ucode, name, merged);
    if (id == 0) return false;
    out.reply = makeReply(std::move(merged), id);
    if (!file_.SaveReply(replayKey, out.reply)) return false;
    for (const RankMove& move : moves)
      if (!file_.RaiseRank(move.rankId, ucode, static_cast<double>(move.value), timeMs)) return false;
    return true;
  });
  if (!stored) return Saved{};
  out.ok = true;
  if (!out.replay) {
    for (const RankMove& move : moves) Follow(move.rankId, std::string(ucode), move.value, timeMs);
    if (game == "battle") topRows_.clear();  // a nickname may have changed
  }
  return out;
}

Store::Added SqliteStore::AddGameOver(std::string_view game, std::string_view ucode, const json& record,
                                      std::string_view replayKey, const std::optional<RankMove>& move,
                                      long long timeMs, json* original) {
  Lock lock(mutex_);
  EnsureLoaded();
  bool replay = false;
  const bool stored = file_.Transaction([&] {
    switch (file_.AddGameOver(game, ucode, record, replayKey, original)) {
      case GameStore::Added::Failed: return false;
      case GameStore::Added::Replay: replay = true; return true;
      case GameStore::Added::New: break;
    }
    return !move || file_.RaiseRank(move->rankId, ucode, static_cast<double>(move->value), timeMs);
  });
  if (!stored) return Added::Failed;
  if (replay) return Added::Replay;
  if (move) Follow(move->rankId, std::string(ucode), move->value, timeMs);
  return Added::New;
}

Store::Saved SqliteStore::AddMessage(const StoredMessage& message, const json& record, std::string_view replayKey,
                                     const MakeReply& makeReply) {
  Lock lock(mutex_);
  Saved out;
  const bool stored = file_.Transaction([&] {
    if (auto reply = file_.FindReply(replayKey)) {
      out.replay = true;
      out.reply = std::move(*reply);
      return true;
    }
    const long long id = file_.AddMessage(message.ucode, message.ask, message.question, message.contact, record);
    if (id == 0) return false;
    out.reply = makeReply(record, id);
    return file_.SaveReply(replayKey, out.reply);
  });
  out.ok = stored;
  return out;
}

std::optional<double> SqliteStore::HeldScore(const std::string& rankId, const std::string& ucode) {
  Lock lock(mutex_);
  EnsureLoaded();
  const RankIndex::Entry* entry = index_.Find(rankId, ucode);
  if (!entry) return std::nullopt;
  return entry->score;
}

const std::vector<RankRow>& SqliteStore::TopRows(const std::string& rankId) {
  auto it = topRows_.find(rankId);
  if (it != topRows_.end()) return it->second;
  std::vector<RankRow> rows;
  for (const auto& entry : index_.Top(rankId, kCachedRows))
    rows.push_back(RankRow{entry.ucode, entry.score, file_.BattleName(entry.ucode), entry.time});
  return topRows_.emplace(rankId, std::move(rows)).first->second;
}

RankingPage SqliteStore::Ranking(const std::string& rankId, const std::string& me, int limit) {
  Lock lock(mutex_);
  EnsureLoaded();
  RankingPage page;
  const size_t wanted = limit > 0 ? static_cast<size_t>(limit) : 0;
  if (wanted <= kCachedRows) {
    const auto& top = TopRows(rankId);
    page.rows.assign(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, top.size())));
  } else {
    for (const auto& entry : index_.Top(rankId, wanted))
      page.rows.push_back(RankRow{entry.ucode, entry.score, file_.BattleName(entry.ucode), entry.time});
  }
  page.total = index_.Count(rankId);
  page.place = me.empty() ? 0 : index_.PlaceOf(rankId, me);
  return page;
}

long long SqliteStore::RankedCount(const std::string& rankId) {
  Lock lock(mutex_);
  return index_.Count(rankId);
}

long long SqliteStore::RemoveScores(std::string_view ucode) {
  Lock lock(mutex_);
  const long long removed = file_.RemoveScores(ucode);
  if (removed > 0 && loaded_) LoadRankings();
  return removed;
}

bool SqliteStore::Bar(std::string_view ucode) {
  Lock lock(mutex_);
  const bool barred = file_.Bar(ucode);
  if (barred && loaded_) LoadRankings();
  return barred;
}

bool SqliteStore::IsBarred(std::string_view ucode) {
  Lock lock(mutex_);
  return file_.IsBarred(ucode);
}

bool SqliteStore::Allow(const RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) {
  Lock lock(mutex_);
  auto it = limiters_.find(limit.name);
  if (it == limiters_.end()) it = limiters_.emplace(limit.name, RateLimiter(limit.perSecond, limit.burst)).first;
  return it->second.Allow(key, now);
}

long long SqliteStore::PruneReplies(std::chrono::seconds age) {
  Lock lock(mutex_);
  return file_.PruneReplies(age.count());
}

std::optional<json> SqliteStore::FindUser(std::string_view game, std::string_view ucode) {
  Lock lock(mutex_);
  auto user = file_.FindUser(game, ucode);
  if (!user) return std::nullopt;
  user->record["id"] = user->id;
  return user->record;
}

long long SqliteStore::GameOverCount(std::string_view game) {
  Lock lock(mutex_);
  return file_.GameOverCount(game);
}

std::vector<StoredMessage> SqliteStore::Messages() {
  Lock lock(mutex_);
  std::vector<StoredMessage> out;
  for (auto& m : file_.Messages()) out.push_back({m.ucode, m.ask, m.question, m.contact});
  return out;
}

}  // namespace Zenmoor::Server
