// The shooting game's record of the player: scores, the coin purse, the sound switches and the two
// upgrade levels as the server knows them; also the shooter's scene names. One shared instance,
// User(), is read and written directly by the whole shooting game.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/GameUserBase.h"
#include "account/UserRecordStore.h"
#include "engine/json/Json.h"
#include "util/DateTime.h"

namespace Zenmoor::Game::Shoot {

// User(), HasUser(), StoreKey(), the cache's loading and saving (as the battle record's),
// UpdateData(), ResetAll() and ForgetUser() come from SharedUserRecord.
class GameUser : public GameUserBase, public account_detail::SharedUserRecord<GameUser> {
 public:
  // Identity from the account and device, sound and music on, and an update time 100 days back so
  // that a new record registers at once.
  GameUser();

  int coin = 0;
  int ss_level = 0;
  int bp_level = 0;
  DateTime update_time;
  DateTime create_time;

  // The record's dappid, the prefix of its stored-settings key and the shooter's ranking id.
  static constexpr const char* DAPPID = "Parvel";
  static constexpr const char* SENCEMAIN = "ShootingMain";
  static constexpr const char* SENCEUPGARDE = "ShootingUpgrade";
  static constexpr const char* SENCECHARACTER = "ShootingCharacter";
  static constexpr const char* SENCEHOME = "BattleMain";
  // Set by the shooting screens when the player asks to play again.
  static inline bool replay = false;

  // A record made by the constructor when the class is first used; the stored text is read into
  // its type.
  static const GameUser& gameUser();

  // Adds to or takes from the purse (no lower bound: the shop checks the price first), then saves
  // User().
  void AddCoins(int amount);
  void RemoveCoins(int amount);
  // Empties the purse of User() and saves it.
  void ResetStar();
  void reset() {}

  // End-of-game bookkeeping on User(): counts the game, records a new best score with action 1;
  // saves.
  void GameOverUpdate();

  // Sends User() to the server and merges the reply into it; the callback receives the merged User()
  // or nullptr on any failure, later, on the main thread.
  using Callback = std::function<void(GameUser*)>;
  static void Register(Callback callback);
  // The merge of a server reply with the local record (the larger play count, the local purse).
  static void MergeReply(GameUser& reply, const GameUser& local);
};

}  // namespace Zenmoor::Game::Shoot

template <>
const engine::json::Schema<GameUserBase>& engine::json::SchemaOf<GameUserBase>();
template <>
const engine::json::Schema<Zenmoor::Game::Shoot::GameUser>& engine::json::SchemaOf<Zenmoor::Game::Shoot::GameUser>();
