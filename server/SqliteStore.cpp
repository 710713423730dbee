#include "server/SqliteStore.h"

#include <cstdio>
#include <future>

#include <spdlog/spdlog.h>

#include "server/RecordSchema.h"
#include "server/SqliteLogVfs.h"

namespace Zenmoor::Server {

using nlohmann::json;

namespace {

bool InMemory(const std::string& path) {
  return path.empty() || path == ":memory:" || path.find("mode=memory") != std::string::npos;
}

// A ranking entry read from the file.
struct HeldEntry {
  std::string rankId;
  double score = 0;
  long long timeMs = 0;
};

// Waits for a completion handed to the writer.
template <class T>
class Awaited {
 public:
  void Set(T value) { promise_.set_value(std::move(value)); }
  T Get() { return promise_.get_future().get(); }

 private:
  std::promise<T> promise_;
};

}  // namespace

template <class Read>
auto SqliteStore::Reading(Read read) {
  if (reader_.isOpen()) {
    std::lock_guard lock(readerLock_);
    return read(reader_);
  }
  std::lock_guard lock(fileLock_);
  return read(file_);
}

SqliteStore::~SqliteStore() {
  writer_.Stop();
  {
    std::lock_guard lock(checkpointLock_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpoints_.joinable()) checkpoints_.join();
}

void SqliteStore::CheckpointLoop() {
  auto stopping = [this] {
    std::lock_guard lock(checkpointLock_);
    return stopping_;
  };
  for (;;) {
    {
      std::unique_lock lock(checkpointLock_);
      if (checkpointWake_.wait_for(lock, checkpointEvery_, [this] { return stopping_; })) break;
    }
    // Passive passes, which never hold up the writer, until little is left: each pass copies what
    // the batches committed during the one before wrote. Stops when a pass gains nothing (a reader
    // holds the older pages) or fails. SQLite syncs the database file only in a pass that copies
    // the whole log as it is when the pass ends, which under load only the last pass does, with the
    // writer waiting: that sync would write every page the period's passes copied. So this thread
    // syncs the file itself between passes while the writer goes on, and the last pass's sync finds
    // only the pages copied since. Once a pass has copied the whole log before the writer's next
    // batch begins, that batch starts the log over by itself.
    long long left = 0, logPages = 0;
    auto converge = [&] {
      long long before = -1;
      while (!stopping() && checkpointer_.Checkpoint(&left, &logPages) && left > kLastPassPages) {
        if (before >= 0 && left >= before) break;
        before = left;
      }
    };
    converge();
    // Twice: the second sync writes only what the passes after the first copied.
    for (int round = 0; round < 2 && !stopping() && checkpointer_.SyncFile(); ++round) converge();
    ++checkpointRounds_;
    logBytes_ = logPages * logPageBytes_;
    if (logBytes_.load() > longestLog_.load()) longestLog_ = logBytes_.load();  // this thread alone writes them
    // Under a steady load the writer always has a batch to commit, so even a pass that copied all
    // there was when it began does not leave the log copied whole when the next batch begins, and
    // the log does not start over: it grows. Only once it holds more than kLogBound (well inside its
    // reserve) does the writer wait, once, for a last pass: it finishes the batch it is in and starts
    // none meanwhile, so that the pass copies the rest of the log (the little the batches wrote since
    // the passes above) and the writer's next batch starts it over (only when no reader still uses
    // the old log, never waiting). Below the bound the writer never waits for a checkpoint; beyond it
    // the writer waits even when the passes stopped gaining, since the log is to stay bounded.
    if (stopping() || logPages * logPageBytes_ < logBound_) continue;
    {
      std::unique_lock lock(checkpointLock_);
      restartWanted_ = true;
      checkpointWake_.wait(lock, [this] { return !writing_ || stopping_; });
    }
    checkpointer_.Checkpoint(&left);
    {
      std::lock_guard lock(checkpointLock_);
      restartWanted_ = false;
    }
    checkpointWake_.notify_all();
  }
  checkpointer_.Checkpoint();
}

void SqliteStore::BeforeBatch() {
  std::unique_lock lock(checkpointLock_);
  if (restartWanted_) {
    const auto start = std::chrono::steady_clock::now();
    checkpointWake_.wait(lock, [this] { return !restartWanted_ || stopping_; });
    const long long micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    ++writerPauses_;
    if (micros > longestPause_.load()) longestPause_ = micros;
  }
  writing_ = true;
}

void SqliteStore::AfterCommit() {
  {
    std::lock_guard lock(checkpointLock_);
    writing_ = false;
  }
  checkpointWake_.notify_all();
}

bool SqliteStore::Open(const std::string& path, std::string& error, const char* vfs) {
  path_ = path;
  if (!file_.Open(path, error, vfs)) return false;
  if (!InMemory(path)) {
    if (!reader_.Open(path, error, vfs) || !checkpointer_.Open(path, error, vfs)) return false;
    if (!file_.ReserveLog(kLogReserve, error) || !file_.OpenLogSync(error)) return false;
    file_.SetAutoCheckpoint(0);
    file_.SetCachePages(kWriterCachePages);
    checkpointer_.SetGrowth(kFileGrowth);
    logPageBytes_ = file_.PageSize() + kLogFrameHeader;
    // Commits are written, not synced: the writer's sync step makes the log durable for each batch
    // while the writer runs the next one, and only then are the batch's requests answered.
    file_.SetSyncAtCommit(false);
    writer_.SetSync([this] { return file_.SyncLog(); });
    writer_.SetAroundBatch([this] { BeforeBatch(); }, [this] { AfterCommit(); });
    checkpoints_ = std::thread([this] { CheckpointLoop(); });
  }
  {
    std::unique_lock lock(indexLock_);
    for (auto& code : Reading([](GameStore& db) { return db.BarredCodes(); })) barred_.insert(std::move(code));
  }
  writer_.Start();
  return true;
}

long long SqliteStore::statementsRun() const { return file_.statementsRun() + reader_.statementsRun(); }

std::string SqliteStore::MetricsText() const {
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, const std::string& value) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n# TYPE ").append(name).append(" ");
    out.append(type).append("\n").append(name).append(" ").append(value).append("\n");
  };
  metric("zenmoor_sqlite_batches_total", "counter", "Batches of writes committed or failed.",
         std::to_string(writer_.batches()));
  metric("zenmoor_sqlite_log_syncs_total", "counter", "Syncs of the log, each covering the batches before it.",
         std::to_string(writer_.syncs()));
  metric("zenmoor_sqlite_batches_slow_total", "counter", "Batches that held the writer longer than 5 ms.",
         std::to_string(writer_.slowBatches()));
  auto seconds = [](long long micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(micros) / 1e6);
    return std::string(text);
  };
  metric("zenmoor_sqlite_batch_seconds_max", "gauge", "The longest a batch held the writer since the start.",
         seconds(writer_.longestBatchMicros()));
  metric("zenmoor_sqlite_log_sync_seconds_total", "counter", "Time spent syncing the log.",
         seconds(writer_.syncMicros()));
  metric("zenmoor_sqlite_log_sync_seconds_max", "gauge", "The longest sync of the log since the start.",
         seconds(writer_.longestSyncMicros()));
  metric("zenmoor_sqlite_log_bytes", "gauge", "Bytes of log since it last started over, at the last checkpoint.",
         std::to_string(logBytes_.load()));
  metric("zenmoor_sqlite_log_bytes_max", "gauge", "The most bytes of log seen at a checkpoint since the start.",
         std::to_string(longestLog_.load()));
  metric("zenmoor_sqlite_log_writes_total", "counter",
         "Writes to the log file (each commit's pages gathered into writes of up to 124 KiB).",
         std::to_string(SqliteLogVfs::LogWrites()));
  metric("zenmoor_sqlite_writer_pauses_total", "counter",
         "Times the writer waited for a checkpoint's last pass before a batch.", std::to_string(writerPauses_.load()));
  metric("zenmoor_sqlite_writer_pause_seconds_max", "gauge", "The longest such wait since the start.",
         seconds(longestPause_.load()));
  return out;
}

std::string SqliteStore::Describe() const { return "SQLite file " + path_; }

bool SqliteStore::Healthy() {
  return writer_.running() && !writer_.syncFailed() && Reading([](GameStore& db) { return db.Healthy(); });
}

void SqliteStore::LoadRankings() {
  std::lock_guard loading(loading_);
  // The writer's rises wait meanwhile and apply on top (they only raise): none is lost.
  std::unique_lock lock(indexLock_);
  index_.Clear();
  long long entries = 0;
  Reading([&](GameStore& db) {
    db.ForEachRank([&](std::string_view rankId, std::string_view ucode, double score, long long time) {
      index_.Append(rankId, ucode, score, time);
      ++entries;
    });
  });
  index_.EndAppend();
  lock.unlock();
  {
    std::lock_guard cache(cacheLock_);
    for (auto& [id, generation] : generations_) ++generation;
    topRows_.clear();
  }
  loaded_ = true;
  spdlog::info("rankings: {} entries loaded", entries);
}

void SqliteStore::EnsureLoaded() {
  if (!loaded_) LoadRankings();
}

void SqliteStore::Invalidate(const std::string& rankId) {
  std::lock_guard lock(cacheLock_);
  ++generations_[rankId];
  topRows_.erase(rankId);
}

void SqliteStore::Follow(const std::string& rankId, const std::string& ucode, double value, long long timeMs) {
  bool top = false;
  {
    std::unique_lock lock(indexLock_);
    top = index_.Raise(rankId, ucode, value, timeMs) &&
          index_.PlaceOf(rankId, ucode) <= static_cast<long long>(kCachedRows);
  }
  if (top) Invalidate(rankId);
}

void SqliteStore::NameChanged(const std::string& ucode) {
  std::vector<std::string> shown;  // the rankings whose cached rows show the player
  {
    std::shared_lock lock(indexLock_);
    for (const std::string& id : index_.Ids()) {
      const long long place = index_.PlaceOf(id, ucode);
      if (place > 0 && place <= static_cast<long long>(kCachedRows)) shown.push_back(id);
    }
  }
  for (const auto& id : shown) Invalidate(id);
}

void SqliteStore::Forget(const std::string& ucode) {
  std::vector<std::string> ids;
  {
    std::unique_lock lock(indexLock_);
    ids = index_.Ids();
    index_.Remove(ucode);
  }
  for (const auto& id : ids) Invalidate(id);
}

void SqliteStore::RegisterAsync(std::string_view game, std::string_view ucode, const json& record,
                                const MergeRules& rules, std::string_view replayKey,
                                const std::vector<RankMove>& moves, long long timeMs, const MakeReply& makeReply,
                                SavedDone done) {
  EnsureLoaded();
  auto out = std::make_shared<Saved>();
  auto held = std::make_shared<std::vector<HeldEntry>>();
  SqliteWriter::Job job;
  job.work = [out, held, game = std::string(game), ucode = std::string(ucode), record, rules,
              key = std::string(replayKey), moves, timeMs, makeReply](GameStore& file) {
    *out = Saved{};
    held->clear();
    if (auto reply = file.FindReply(key)) {
      out->replay = true;
      out->reply = std::move(*reply);
      for (const RankMove& move : moves)
        if (auto entry = file.HeldRank(move.rankId, ucode)) held->push_back({move.rankId, entry->first, entry->second});
      return true;
    }
    json merged = record;
    if (auto previous = file.FindUser(game, ucode)) ApplyMerge(rules, merged, previous->record);
    merged.erase("id");
    const std::string name = game == "battle" ? TextField(merged, "name") : "";
    const long long id = file.SaveUser(game, ucode, name, merged);
    if (id == 0) return false;
    out->reply = makeReply(std::move(merged), id);
    if (!file.SaveReply(key, out->reply)) return false;
    for (const RankMove& move : moves)
      if (!file.RaiseRank(move.rankId, ucode, static_cast<double>(move.value), timeMs)) return false;
    return true;
  };
  job.done = [this, out, held, battle = game == "battle", ucode = std::string(ucode), moves, timeMs,
              done = std::move(done)](bool stored) {
    if (!stored) {
      done(Saved{});
      return;
    }
    out->ok = true;
    if (!out->replay) {
      for (const RankMove& move : moves) Follow(move.rankId, ucode, move.value, timeMs);
    } else {
      // The first copy may have been written by a batch whose sync failed: its rows are in the file,
      // the index never followed them. It follows what the file holds now (nothing, once removed).
      for (const HeldEntry& entry : *held) Follow(entry.rankId, ucode, entry.score, entry.timeMs);
    }
    if (battle) NameChanged(ucode);
    done(std::move(*out));
  };
  writer_.Submit(std::move(job));
}

Store::Saved SqliteStore::Register(std::string_view game, std::string_view ucode, const json& record,
                                   const MergeRules& rules, std::string_view replayKey,
                                   const std::vector<RankMove>& moves, long long timeMs, const MakeReply& makeReply) {
  Awaited<Saved> result;
  RegisterAsync(game, ucode, record, rules, replayKey, moves, timeMs, makeReply,
                [&](Saved saved) { result.Set(std::move(saved)); });
  return result.Get();
}

void SqliteStore::AddGameOverAsync(std::string_view game, std::string_view ucode, const json& record,
                                   std::string_view replayKey, const std::optional<RankMove>& move, long long timeMs,
                                   AddedDone done) {
  EnsureLoaded();
  struct Outcome {
    bool replay = false;
    json original;
    std::optional<std::pair<double, long long>> held;  // a replay's entry in the file
  };
  auto out = std::make_shared<Outcome>();
  SqliteWriter::Job job;
  // The record goes to the writer as its text, written here: one string rather than a copy of
  // every key and value.
  job.work = [out, game = std::string(game), ucode = std::string(ucode), text = JsonText(record),
              key = std::string(replayKey), move, timeMs](GameStore& file) {
    *out = Outcome{};
    switch (file.AddGameOverText(game, ucode, text, key, &out->original)) {
      case GameStore::Added::Failed: return false;
      case GameStore::Added::Replay:
        out->replay = true;
        if (move) out->held = file.HeldRank(move->rankId, ucode);
        return true;
      case GameStore::Added::New: break;
    }
    return !move || file.RaiseRank(move->rankId, ucode, static_cast<double>(move->value), timeMs);
  };
  job.done = [this, out, ucode = std::string(ucode), move, timeMs, done = std::move(done)](bool stored) {
    if (!stored) {
      done(Added::Failed, json());
      return;
    }
    if (out->replay) {
      // What the file holds now, which a batch whose sync failed may have written (see RegisterAsync).
      if (move && out->held) Follow(move->rankId, ucode, out->held->first, out->held->second);
      done(Added::Replay, std::move(out->original));
      return;
    }
    if (move) Follow(move->rankId, ucode, move->value, timeMs);
    done(Added::New, json());
  };
  writer_.Submit(std::move(job));
}

Store::Added SqliteStore::AddGameOver(std::string_view game, std::string_view ucode, const json& record,
                                      std::string_view replayKey, const std::optional<RankMove>& move,
                                      long long timeMs, json* original) {
  Awaited<std::pair<Added, json>> result;
  AddGameOverAsync(game, ucode, record, replayKey, move, timeMs,
                   [&](Added added, json first) { result.Set({added, std::move(first)}); });
  auto [added, first] = result.Get();
  if (original && added == Added::Replay) *original = std::move(first);
  return added;
}

void SqliteStore::AddMessageAsync(const StoredMessage& message, const json& record, std::string_view replayKey,
                                  const MakeReply& makeReply, SavedDone done) {
  auto out = std::make_shared<Saved>();
  SqliteWriter::Job job;
  job.work = [out, message, record, key = std::string(replayKey), makeReply](GameStore& file) {
    *out = Saved{};
    if (auto reply = file.FindReply(key)) {
      out->replay = true;
      out->reply = std::move(*reply);
      return true;
    }
    const long long id = file.AddMessage(message.ucode, message.ask, message.question, message.contact, record);
    if (id == 0) return false;
    out->reply = makeReply(record, id);
    return file.SaveReply(key, out->reply);
  };
  job.done = [out, done = std::move(done)](bool stored) {
    if (!stored) {
      done(Saved{});
      return;
    }
    out->ok = true;
    done(std::move(*out));
  };
  writer_.Submit(std::move(job));
}

Store::Saved SqliteStore::AddMessage(const StoredMessage& message, const json& record, std::string_view replayKey,
                                     const MakeReply& makeReply) {
  Awaited<Saved> result;
  AddMessageAsync(message, record, replayKey, makeReply, [&](Saved saved) { result.Set(std::move(saved)); });
  return result.Get();
}

std::optional<double> SqliteStore::HeldScore(const std::string& rankId, const std::string& ucode) {
  EnsureLoaded();
  std::shared_lock lock(indexLock_);
  const RankIndex::Entry* entry = index_.Find(rankId, ucode);
  if (!entry) return std::nullopt;
  return entry->score;
}

std::vector<RankRow> SqliteStore::Named(const std::vector<RankIndex::Entry>& entries) {
  return Reading([&](GameStore& db) {
    std::vector<RankRow> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
      rows.push_back(RankRow{entry.ucode, entry.score, db.BattleName(entry.ucode), entry.time});
    return rows;
  });
}

SqliteStore::TopRows SqliteStore::CachedTop(const std::string& rankId) {
  unsigned long long generation = 0;
  {
    std::lock_guard lock(cacheLock_);
    if (auto it = topRows_.find(rankId); it != topRows_.end()) return it->second;
    generation = generations_[rankId];
  }
  std::vector<RankIndex::Entry> entries;
  {
    std::shared_lock lock(indexLock_);
    entries = index_.Top(rankId, kCachedRows);
  }
  auto rows = std::make_shared<const std::vector<RankRow>>(Named(entries));
  std::lock_guard lock(cacheLock_);
  // Kept only when nothing changed the ranking while its rows were read.
  if (generations_[rankId] == generation) topRows_[rankId] = rows;
  return rows;
}

RankingPage SqliteStore::Ranking(const std::string& rankId, const std::string& me, int limit) {
  EnsureLoaded();
  RankingPage page;
  const size_t wanted = limit > 0 ? static_cast<size_t>(limit) : 0;
  if (wanted <= kCachedRows) {
    TopRows top = CachedTop(rankId);
    if (wanted >= top->size()) {
      page.kept = std::move(top);
    } else {
      page.rows.assign(top->begin(), top->begin() + static_cast<std::ptrdiff_t>(wanted));
    }
  } else {
    std::vector<RankIndex::Entry> entries;
    {
      std::shared_lock lock(indexLock_);
      entries = index_.Top(rankId, wanted);
    }
    page.rows = Named(entries);
  }
  std::shared_lock lock(indexLock_);
  page.total = index_.Count(rankId);
  page.place = me.empty() ? 0 : index_.PlaceOf(rankId, me);
  return page;
}

long long SqliteStore::RankedCount(const std::string& rankId) {
  std::shared_lock lock(indexLock_);
  return index_.Count(rankId);
}

long long SqliteStore::RemoveScores(std::string_view ucode) {
  EnsureLoaded();
  Awaited<long long> result;
  auto removed = std::make_shared<long long>(-1);
  SqliteWriter::Job job;
  job.work = [removed, code = std::string(ucode)](GameStore& file) {
    *removed = file.RemoveScores(code);
    return *removed >= 0;
  };
  job.done = [this, removed, code = std::string(ucode), &result](bool stored) {
    if (stored) Forget(code);  // even none removed: a batch whose sync failed may have removed them
    result.Set(stored ? *removed : -1);
  };
  writer_.Submit(std::move(job));
  return result.Get();
}

bool SqliteStore::Bar(std::string_view ucode) {
  EnsureLoaded();
  Awaited<bool> result;
  SqliteWriter::Job job;
  job.work = [code = std::string(ucode)](GameStore& file) {
    return file.AddBarred(code) && file.RemoveScores(code) >= 0;
  };
  job.done = [this, code = std::string(ucode), &result](bool stored) {
    if (stored) {
      {
        std::unique_lock lock(indexLock_);
        barred_.insert(code);
      }
      Forget(code);
    }
    result.Set(stored);
  };
  writer_.Submit(std::move(job));
  return result.Get();
}

bool SqliteStore::IsBarred(std::string_view ucode) {
  std::shared_lock lock(indexLock_);
  return barred_.count(std::string(ucode)) > 0;
}

bool SqliteStore::Allow(const RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(limitLock_);
  auto it = limiters_.find(limit.name);
  if (it == limiters_.end()) it = limiters_.emplace(limit.name, RateLimiter(limit.perSecond, limit.burst)).first;
  return it->second.Allow(key, now);
}

long long SqliteStore::PruneReplies(std::chrono::seconds age) {
  Awaited<long long> result;
  auto removed = std::make_shared<long long>(-1);
  SqliteWriter::Job job;
  job.work = [removed, seconds = age.count()](GameStore& file) {
    *removed = file.PruneReplies(seconds);
    return *removed >= 0;
  };
  job.done = [removed, &result](bool stored) { result.Set(stored ? *removed : -1); };
  writer_.Submit(std::move(job));
  return result.Get();
}

std::optional<json> SqliteStore::FindUser(std::string_view game, std::string_view ucode) {
  auto user = Reading([&](GameStore& db) { return db.FindUser(game, ucode); });
  if (!user) return std::nullopt;
  user->record["id"] = user->id;
  return user->record;
}

long long SqliteStore::GameOverCount(std::string_view game) {
  return Reading([&](GameStore& db) { return db.GameOverCount(game); });
}

std::vector<StoredMessage> SqliteStore::Messages() {
  std::vector<StoredMessage> out;
  for (auto& m : Reading([](GameStore& db) { return db.Messages(); }))
    out.push_back({m.ucode, m.ask, m.question, m.contact});
  return out;
}

}  // namespace Zenmoor::Server
