/*
 * Keeps the shooting player's purse, scores and play count, and registers them with the server.
 * Changes are saved through UpdateData, which stores the shared User(), and server replies pass
 * through MergeReply before they replace it.
 */
#include "account/ShootGameUser.h"

#include <algorithm>

#include "account/AppSign.h"
#include "account/Constant.h"
#include "util/DateTimeJson.h"

template <>
const engine::json::Schema<Zenmoor::Game::Shoot::GameUser>& engine::json::SchemaOf<Zenmoor::Game::Shoot::GameUser>() {
  using G = Zenmoor::Game::Shoot::GameUser;
  static const Schema<G> schema = Schema<G>()
                                      .Fields(SchemaOf<GameUserBase>())
                                      .Field("coin", &G::coin)
                                      .Field("ss_level", &G::ss_level)
                                      .Field("bp_level", &G::bp_level)
                                      .Field("update_time", &G::update_time)
                                      .Field("create_time", &G::create_time);
  return schema;
}

namespace Zenmoor::Game::Shoot {
GameUser::GameUser() {
  sound = 1;
  music = 1;
  // Store leaves update_time alone until a record is a minute old, so this old date survives the
  // first save of a new record.
  update_time = DateTime::Now().AddDays(-100);
  create_time = DateTime::MinValue();
}

const GameUser& GameUser::gameUser() {
  static const GameUser prototype;
  return prototype;
}

void GameUser::AddCoins(int amount) {
  // Changes this object's purse while UpdateData saves User(), so call it on User().
  coin += amount;
  UpdateData();
}

void GameUser::RemoveCoins(int amount) {
  coin -= amount;
  UpdateData();
}

void GameUser::ResetStar() {
  User().coin = 0;
  UpdateData();
}

void GameUser::GameOverUpdate() {
  GameUser& user = User();
  user.play += 1;
  // Cleared first, so action is 1 only when this game set the best. A score of 120 against a best
  // of 100 gives pre_best_score 100, best_score 120 and action 1; an equal score changes neither.
  user.action = 0;
  if (user.best_score < user.score) {
    user.pre_best_score = user.best_score;
    user.best_score = user.score;
    user.action += 1;
  }
  UpdateData();
}

void GameUser::MergeReply(GameUser& reply, const GameUser& local) {
  reply.play = std::max(reply.play, local.play);
  // Coins won or spent while the request was away would otherwise be lost to the server's older
  // count.
  reply.coin = local.coin;
}

void GameUser::Register(Callback callback) {
  // uid stays as the record has it.
  RegisterUser(&Constant::Parveling, std::move(callback), [](GameUser& user) { user.sign = Util::GetIdentitySign(user); },
               "shooting");
}

}  // namespace Zenmoor::Game::Shoot
