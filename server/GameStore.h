// The server's data on SQLite: each game's user records by user code, every game-over submission,
// the ranking entries (best value per ranking id and user code) and the feedback messages. All SQL
// text is fixed; values go in as bound parameters only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace Zenmoor::Server {

class GameStore {
 public:
  GameStore() = default;
  ~GameStore();
  GameStore(const GameStore&) = delete;
  GameStore& operator=(const GameStore&) = delete;

  // Opens or creates the data file (":memory:" for a database that lives with the object).
  bool Open(const std::string& path, std::string& error);
  bool isOpen() const { return db_ != nullptr; }

  struct StoredUser {
    long long id = 0;
    nlohmann::json record;
  };
  std::optional<StoredUser> FindUser(std::string_view game, std::string_view ucode);
  // Inserts or replaces the user's record and returns its row id (kept across replacements).
  // Returns 0 on a storage failure.
  long long SaveUser(std::string_view game, std::string_view ucode, std::string_view name,
                     const nlohmann::json& record);

  bool AddGameOver(std::string_view game, std::string_view ucode, const nlohmann::json& record);
  long long GameOverCount(std::string_view game);

  // Keeps the larger of the stored and the given value; the time is that of the last rise.
  bool RaiseRank(std::string_view rankId, std::string_view ucode, double score, long long timeMs);

  struct RankRow {
    std::string ucode;
    double score = 0;
    std::optional<std::string> name;  // the nickname of the battle user with that code
    long long time = 0;
  };
  // Best first; equal values in the order they were reached.
  std::vector<RankRow> Ranks(std::string_view rankId, int limit);
  long long RankCount(std::string_view rankId);
  // 1-based place of the user code, 0 when it is not ranked.
  long long PlaceOf(std::string_view rankId, std::string_view ucode);

  long long AddMessage(std::string_view ucode, std::string_view ask, std::string_view question,
                       std::string_view contact, const nlohmann::json& record);
  struct Message {
    std::string ucode, ask, question, contact;
  };
  std::vector<Message> Messages();

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace Zenmoor::Server
