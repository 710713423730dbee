// The server's data on SQLite: each game's user records by user code, every game-over submission,
// the ranking entries (best value per ranking id and user code) and the feedback messages. All SQL
// text is fixed; values go in as bound parameters only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

namespace Zenmoor::Server {

class GameStore {
 public:
  GameStore() = default;
  ~GameStore();
  GameStore(const GameStore&) = delete;
  GameStore& operator=(const GameStore&) = delete;

  // Opens or creates the data file (":memory:" for a database that lives with the object). A new
  // file is made readable and writable by its owner only (it holds mobile numbers and contacts).
  // The log is written ahead (WAL) and synced at every commit (synchronous=FULL) unless
  // SetSyncAtCommit says otherwise: a committed transaction survives the process being killed and
  // the machine losing power. `vfs` names an
  // SQLite VFS other than the default one.
  bool Open(const std::string& path, std::string& error, const char* vfs = nullptr);
  bool isOpen() const { return db_ != nullptr; }
  // Copies the whole database to a new file (made for the owner alone), consistent even while
  // another connection writes. False with `error` set when it cannot, or when `path` exists.
  bool Backup(const std::string& path, std::string& error);
  // Removes the player's ranking entries (every ranking id); the count removed, -1 on a failure.
  long long RemoveScores(std::string_view ucode);
  // Bars the player: the entries go, and the server refuses the player's records from then on.
  bool Bar(std::string_view ucode);
  bool IsBarred(std::string_view ucode);
  // True when the database answers a query.
  bool Healthy();
  // How long a write waits for another connection's transaction (5 s unless set).
  void SetBusyTimeout(int milliseconds);

  struct StoredUser {
    long long id = 0;
    nlohmann::json record;
  };
  std::optional<StoredUser> FindUser(std::string_view game, std::string_view ucode);
  // Inserts or replaces the user's record and returns its row id (kept across replacements).
  // Returns 0 on a storage failure.
  long long SaveUser(std::string_view game, std::string_view ucode, std::string_view name,
                     const nlohmann::json& record);

  // Runs `work` in one write transaction, taken before its first read, so that what it reads is
  // still what it saves; commits when `work` returns true, otherwise rolls back. Not nested.
  bool Transaction(const std::function<bool()>& work);

  // The steps of a transaction run by hand (the embedded store's writer): BEGIN IMMEDIATE; a
  // savepoint per request inside it, ended by keeping or undoing what the request did; COMMIT,
  // which writes the log (and syncs it, unless SetSyncAtCommit(false)) and on a failure leaves
  // nothing of the transaction. False on a failure (logged).
  bool Begin();
  bool Commit();
  bool Savepoint();
  void EndSavepoint(bool keep);
  // Pages of log after which a commit copies the log into the file (0: never; Checkpoint does it).
  void SetAutoCheckpoint(int pages);
  // Copies what the log holds into the database file as far as readers allow, without waiting.
  // `left`, when given, receives the pages of log not copied (-1 on a failure); `logPages` the pages
  // the log holds since it last started over.
  bool Checkpoint(long long* left = nullptr, long long* logPages = nullptr);
  // Bytes per page of the file.
  long long PageSize();
  // Makes what the checkpoints copied into the database file so far durable (a sync of the file
  // through this connection's own handle); false when it cannot.
  bool SyncFile();
  // Makes the log file at least `bytes` long, with zeros written past its end (never over what it
  // holds): the log is then written over rather than grown, so a sync has no new size or blocks to
  // record. Zeros are no log entries, so recovery stops where the entries stop, as before.
  bool ReserveLog(long long bytes, std::string& error);
  // Whether a commit through Commit() syncs the log itself (true at open). Either way its pages go
  // to the log in a few large writes (server/SqliteLogVfs.h). Without the sync a commit is only
  // written: the log is made durable by SyncLog, and until then a committed transaction may be lost
  // with the machine (never with the process alone). Checkpoints still sync the log before they copy it into
  // the database file, so that the file never holds pages whose log is not durable.
  void SetSyncAtCommit(bool sync);
  // Opens the log once more as a file of its own (through the connection's VFS), for SyncLog. Only
  // for a file on disk.
  bool OpenLogSync(std::string& error);
  // Makes everything the log holds durable (a data sync of the log file), whichever connection wrote
  // it; callable from another thread while the connection writes. False when the sync failed.
  bool SyncLog();
  // Pages the connection keeps in memory (the writer's working set of index pages).
  void SetCachePages(int pages);
  // Makes the database file grow by `bytes` at a time (fewer size changes for the syncs to record).
  void SetGrowth(int bytes);

  // Stores a game-over under its replay key. When one with that key is already stored, nothing is
  // added and `original` receives the record first stored.
  enum class Added { New, Replay, Failed };
  Added AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record,
                    std::string_view replayKey, nlohmann::json* original = nullptr);
  // The same with the record as its JSON text (JsonText).
  Added AddGameOverText(std::string_view game, std::string_view ucode, std::string_view recordText,
                        std::string_view replayKey, nlohmann::json* original = nullptr);
  long long GameOverCount(std::string_view game);

  // The reply given to a request, by the request's replay key.
  std::optional<std::string> FindReply(std::string_view replayKey);
  bool SaveReply(std::string_view replayKey, std::string_view reply);
  // Forgets the replies stored more than `seconds` ago; the count removed, -1 on a failure.
  long long PruneReplies(long long seconds);

  // Keeps the larger of the stored and the given value; the time is that of the last rise.
  bool RaiseRank(std::string_view rankId, std::string_view ucode, double score, long long timeMs);
  // The player's entry in one ranking: its value and the time of its last rise.
  std::optional<std::pair<double, long long>> HeldRank(std::string_view rankId, std::string_view ucode);
  // Every ranking entry, for the in-memory index: by ranking id, each ranking best first (equal
  // values in the order they were reached). The views last for the call only.
  using RankVisitor =
      std::function<void(std::string_view rankId, std::string_view ucode, double score, long long timeMs)>;
  void ForEachRank(const RankVisitor& visit);
  // Adds the player to the barred ones (no transaction of its own).
  bool AddBarred(std::string_view ucode);
  std::vector<std::string> BarredCodes();
  // The nickname of the battle user with that code.
  std::optional<std::string> BattleName(std::string_view ucode);

  struct Statement {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  // Prepared statements kept for the connection's life, by their (fixed) SQL text.
  using Statements = std::unordered_map<const char*, Statement>;

  // SQL statements run since the store opened (for tests of what reads touch the database).
  long long statementsRun() const { return statements_; }

  struct RankRow {
    std::string ucode;
    double score = 0;
    std::optional<std::string> name;  // the nickname of the battle user with that code
    long long time = 0;
  };
  // Best first; equal values in the order they were reached (read from the index on the order).
  std::vector<RankRow> Ranks(std::string_view rankId, int limit);

  long long AddMessage(std::string_view ucode, std::string_view ask, std::string_view question,
                       std::string_view contact, const nlohmann::json& record);
  struct Message {
    std::string ucode, ask, question, contact;
  };
  std::vector<Message> Messages();

 private:
  bool Exec(const char* sql);

  sqlite3* db_ = nullptr;
  sqlite3_file* logFile_ = nullptr;  // the log, opened for SyncLog
  bool syncAtCommit_ = true;
  std::string path_;
  Statements prepared_;
  long long statements_ = 0;
};

}  // namespace Zenmoor::Server
