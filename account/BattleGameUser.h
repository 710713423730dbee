// The battle game's record of the player: progress in both modes, the battle in progress, the
// profile, the sound switches and the server's extra texts. One shared instance, User(), is read and
// written directly by the whole battle game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/AppSign.h"
#include "account/GameUserPassBase.h"
#include "account/UserRecordStore.h"
#include "account/BattleGameModel.h"
#include "engine/json/Json.h"
#include "util/DateTime.h"

namespace Zenmoor::Game::Battle {

// User(), HasUser(), StoreKey(), the cache's loading and saving, UpdateData(), ResetAll() and
// ForgetUser() come from SharedUserRecord.
class GameUser : public GameUserPassBase, public account_detail::SharedUserRecord<GameUser> {
 public:
  // Identity from the account and device, sound and music on, three wind energy, and an update
  // time 100 days back so that a new record registers at once.
  GameUser();

  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  int cur_level = 0;
  std::optional<std::string> honor;
  int round = 0;
  int wind = 0;
  float infect = 0;
  float breed = 0;
  std::optional<std::string> subid;
  GAME_MODEL model = GAME_MODEL::CHALLENGE;
  std::optional<std::string> name;
  std::int64_t age = 0;
  int sex = 0;
  std::optional<std::string> tk;
  std::optional<std::string> info;
  std::optional<std::string> ios_url;
  std::optional<std::string> android_url;
  std::optional<std::string> ad;
  bool main = false;
  bool shoot = false;
  DateTime update_time;
  DateTime create_time;

  // The record's dappid and the prefix of its stored-settings key.
  static constexpr const char* DAPPID = "Ostrel";
  // Set by the battle screens when the player asks to play again.
  static inline bool replay = false;
  // Set by the classic mode's wind start: allows the automatic gale and breeding.
  static inline bool winding = false;

  // End-of-battle bookkeeping on User(): counts the battle, records a new best level or score and
  // sets action to 1 when there is one; saves.
  void GameOverUpdate();

  // Sends User() to the server and merges the reply into it. The callback receives the merged
  // User() or nullptr on any failure; it runs later, on the main thread.
  using Callback = std::function<void(GameUser*)>;
  static void Register(Callback callback, int action);
  // The merge of a server reply with the local record (the local play count when higher, the local
  // battle in progress, the local name when the reply's is empty).
  static void MergeReply(GameUser& reply, const GameUser& local);

  // User().level, raised to 1 in memory when it is 0 or less.
  static int GetLevel();
  // User().best_level, raised to 1 in memory when it is 0 or less.
  static int GetBestLevel();

  // Wind uses left in the classic mode ("_V_Wind", 3 when never stored); a write is stored at once.
  static int Wind();
  static void Wind(int value);
  // Undo uses left ("_V_Backtrack", 3 when never stored); a write is stored at once.
  static int Backtrack();
  static void Backtrack(int value);

  void reset() {}
};

// The signature of a battle record, the user record or its game-over record: the identity with the
// score and level progress.
template <class R>
std::string SignBattleRecord(const R& record) {
  using Util::SignValue;
  return Util::GetAppSign({{"ucode", SignValue(record.ucode)},
                           {"mobile", SignValue(record.mobile)},
                           {"dappid", SignValue(record.dappid)},
                           {"score", SignValue(record.score)},
                           {"best_score", SignValue(record.best_score)},
                           {"pre_best_score", SignValue(record.pre_best_score)},
                           {"level", SignValue(record.level)},
                           {"best_level", SignValue(record.best_level)},
                           {"pre_best_level", SignValue(record.pre_best_level)}});
}

}  // namespace Zenmoor::Game::Battle

template <>
const engine::json::Schema<GameUserPassBase>& engine::json::SchemaOf<GameUserPassBase>();
template <>
const engine::json::Schema<Zenmoor::Game::Battle::GameUser>& engine::json::SchemaOf<Zenmoor::Game::Battle::GameUser>();
