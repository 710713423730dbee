/*
 * Builds the shooting game's game-over record from the shared GameUser and hands it to the common
 * submit routine. SendGameOver passes FromUser as a builder, and FromUser copies the scores and
 * levels and signs the result. The numbers come from GameUser::GameOverUpdate, so that must run
 * first for the finished game to be counted.
 */
#include "account/ShootGameOver.h"

#include "account/AppSign.h"
#include "account/BaseUser.h"
#include "account/Constant.h"
#include "account/GameOverSubmit.h"
#include "account/ShootGameUser.h"

template <>
const engine::json::Schema<Zenmoor::Game::Shoot::GameOver>& engine::json::SchemaOf<Zenmoor::Game::Shoot::GameOver>() {
  using G = Zenmoor::Game::Shoot::GameOver;
  // Built once on first use; the base record's fields come first, and each string is the field's
  // name in the JSON text.
  static const Schema<G> schema = Schema<G>()
                                      .Fields(SchemaOf<GameOverBase>())
                                      .Field("coin", &G::coin)
                                      .Field("stars", &G::stars)
                                      .Field("ss_level", &G::ss_level)
                                      .Field("bp_level", &G::bp_level);
  return schema;
}

namespace Zenmoor::Game::Shoot {

GameOver GameOver::FromUser(int type) {
  const GameUser& user = GameUser::User();
  GameOver record;  // ucode and uid as the account gives them: no activation-code fallback here
  record.type = type;
  record.action = user.action;
  record.score = user.score;
  record.best_score = user.best_score;
  record.pre_best_score = user.pre_best_score;
  record.play = user.play;
  record.coin = user.coin;
  record.ss_level = user.ss_level;
  record.bp_level = user.bp_level;
  record.dappid = GameUser::DAPPID;
  using Util::SignValue;
  // Signing comes last because it reads the record's own fields: changing one of these six
  // afterwards would leave a signature that no longer matches.
  record.sign = Util::GetAppSign({{"ucode", SignValue(record.ucode)},
                                  {"mobile", SignValue(record.mobile)},
                                  {"dappid", SignValue(record.dappid)},
                                  {"score", SignValue(record.score)},
                                  {"best_score", SignValue(record.best_score)},
                                  {"pre_best_score", SignValue(record.pre_best_score)}});
  return record;
}

void GameOver::SendGameOver(Callback callback, int type) {
  // The lambda holds type by value, so it stays valid after this call returns.
  account_detail::SubmitGameOver<GameOver, GameUser>(
      std::move(callback), type, [type] { return FromUser(type); }, &Constant::ParvelingGameOver, "shooting");
}

}  // namespace Zenmoor::Game::Shoot
