/*
 * Keeps the battle game's progress, settles a finished battle and registers the record with the
 * server. GameOverUpdate compares the result with the best one for the mode and leaves the outcome
 * in action, which the game-over record later copies. Register prepares and signs the shared
 * record, and MergeReply decides which side wins for each field of the reply. The wind and undo
 * counts are kept apart, under their own settings keys.
 */
#include "account/BattleGameUser.h"

#include "account/BaseUser.h"
#include "account/Constant.h"
#include "engine/store/Prefs.h"
#include "util/DateTimeJson.h"

template <>
const engine::json::Schema<Zenmoor::Game::Battle::GameUser>& engine::json::SchemaOf<Zenmoor::Game::Battle::GameUser>() {
  using G = Zenmoor::Game::Battle::GameUser;
  static const Schema<G> schema = Schema<G>()
                                      .Fields(SchemaOf<GameUserPassBase>())
                                      .Field("score", &G::score)
                                      .Field("best_score", &G::best_score)
                                      .Field("pre_best_score", &G::pre_best_score)
                                      .Field("cur_level", &G::cur_level)
                                      .Field("honor", &G::honor)
                                      .Field("round", &G::round)
                                      .Field("wind", &G::wind)
                                      .Field("infect", &G::infect)
                                      .Field("breed", &G::breed)
                                      .Field("subid", &G::subid)
                                      .Field("model", &G::model)
                                      .Field("name", &G::name)
                                      .Field("age", &G::age)
                                      .Field("sex", &G::sex)
                                      .Field("tk", &G::tk)
                                      .Field("info", &G::info)
                                      .Field("ios_url", &G::ios_url)
                                      .Field("android_url", &G::android_url)
                                      .Field("ad", &G::ad)
                                      .Field("main", &G::main)
                                      .Field("shoot", &G::shoot)
                                      .Field("update_time", &G::update_time)
                                      .Field("create_time", &G::create_time);
  return schema;
}

namespace Zenmoor::Game::Battle {
namespace {

constexpr const char* kWindKey = "_V_Wind";
constexpr const char* kBacktrackKey = "_V_Backtrack";

}  // namespace

GameUser::GameUser() {
  // Set in the body because inherited members cannot stand in this constructor's initializer list.
  sound = 1;
  music = 1;
  wind = 3;
  update_time = DateTime::Now().AddDays(-100);
  create_time = DateTime::MinValue();
}

int GameUser::GetLevel() {
  GameUser& user = User();
  // Writes the raised level into the shared record but does not save it; it reaches the store with
  // the next save.
  if (user.level <= 0) user.level = 1;
  return user.level;
}

int GameUser::GetBestLevel() {
  GameUser& user = User();
  if (user.best_level <= 0) user.best_level = 1;
  return user.best_level;
}

// This stored count is separate from the record's wind field: changing one leaves the other as it
// was.
int GameUser::Wind() { return engine::Prefs::GetInt(kWindKey, 3); }
void GameUser::Wind(int value) {
  engine::Prefs::SetInt(kWindKey, value);
  engine::Prefs::Save();
}

int GameUser::Backtrack() { return engine::Prefs::GetInt(kBacktrackKey, 3); }
void GameUser::Backtrack(int value) {
  engine::Prefs::SetInt(kBacktrackKey, value);
  engine::Prefs::Save();
}

void GameUser::GameOverUpdate() {
  GameUser& user = User();
  // Cleared first, so that a new best from an earlier battle is not reported again.
  user.action = 0;
  user.play += 1;
  if (user.model == GAME_MODEL::CLASSICS) {
    // An equal score is no new best: 500 against 500 saves with action 0. A score of 620 moves 500
    // to pre_best_score and goes on to action 1.
    if (user.best_score >= user.score) {
      UpdateData();
      return;
    }
    user.pre_best_score = user.best_score;
    user.best_score = user.score;
  } else {
    // Raised before the comparison, so a level of 0 counts as 1 and beats a best_level of 0.
    if (user.level <= 0) user.level = 1;
    if (user.best_level >= user.level) {
      // Saved even without a new best, because play and action have changed.
      UpdateData();
      return;
    }
    user.pre_best_level = user.best_level;
    user.best_level = user.level;
  }
  user.action += 1;
  UpdateData();
}

void GameUser::MergeReply(GameUser& reply, const GameUser& local) {
  // The reply is changed in place and the local record is only read. With 7 plays in the reply and
  // 9 here, 9 stays. The best scores and levels are not touched, so the reply's values stand.
  reply.play = std::max(reply.play, local.play);
  reply.score = local.score;
  reply.level = local.level;
  reply.cur_level = local.cur_level;
  reply.model = local.model;
  reply.subid = local.subid;
  reply.round = local.round;
  if (!reply.name || reply.name->empty()) reply.name = local.name;
}

void GameUser::Register(Callback callback, int action) {
  RegisterUser(
      &Constant::Ostrel, std::move(callback),
      [action](GameUser& user) {
        // Without an account GetUID gives 0, so uid becomes the text "0".
        user.uid = std::to_string(Data::BaseUser::GetUID());
        user.action = action;
        // Made in this preparing step, so it covers the scores and levels the record has at that
        // moment.
        user.sign = SignBattleRecord(user);
      },
      "battle");
}

}  // namespace Zenmoor::Game::Battle
