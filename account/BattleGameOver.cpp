/*
 * Turns the shared battle record into a signed game-over record and hands it on for sending.
 * FromUser copies the figures as they stand, so GameUser::GameOverUpdate has to run first. If a
 * score of 620 beat a best of 500, the copy then holds score 620, best_score 620, pre_best_score
 * 500 and action 1. The schema puts the common fields before the battle's own.
 */
#include "account/BattleGameOver.h"

#include "account/BaseUser.h"
#include "account/BattleGameUser.h"
#include "account/Constant.h"
#include "account/GameOverSubmit.h"
#include "account/UserRecordStore.h"

template <>
const engine::json::Schema<Zenmoor::Game::Battle::GameOver>& engine::json::SchemaOf<Zenmoor::Game::Battle::GameOver>() {
  using G = Zenmoor::Game::Battle::GameOver;
  static const Schema<G> schema = Schema<G>()
                                      .Fields(SchemaOf<GameOverPassBase>())
                                      .Field("score", &G::score)
                                      .Field("best_score", &G::best_score)
                                      .Field("pre_best_score", &G::pre_best_score)
                                      .Field("cur_level", &G::cur_level)
                                      .Field("honor", &G::honor)
                                      .Field("round", &G::round)
                                      .Field("wind", &G::wind)
                                      .Field("model", &G::model)
                                      .Field("subid", &G::subid)
                                      .Field("name", &G::name);
  return schema;
}

namespace Zenmoor::Game::Battle {

GameOver GameOver::FromUser() {
  const GameUser& user = GameUser::User();
  GameOver record;  // stamped with the account, device and build as it is made
  record.ucode = RecordIdentity::RegisteredUCode();
  record.dappid = GameUser::DAPPID;
  record.action = user.action;
  record.score = user.score;
  record.best_score = user.best_score;
  record.pre_best_score = user.pre_best_score;
  record.level = user.level;
  record.best_level = user.best_level;
  record.pre_best_level = user.pre_best_level;
  record.cur_level = user.cur_level;
  record.honor = user.honor;
  record.round = user.round;
  record.wind = user.wind;
  record.model = user.model;
  record.subid = user.subid;
  record.play = user.play;
  // Signed last, since the signature reads the identity, scores and levels set above; a later
  // change to one of them would no longer match it.
  record.sign = SignBattleRecord(record);
  return record;
}

void GameOver::SendGameOver(Callback callback, int type) {
  // FromUser and the address are passed as functions, so the shared submit code can call them
  // itself. That code also receives the type and the callback.
  account_detail::SubmitGameOver<GameOver, GameUser>(
      std::move(callback), type, &FromUser, &Constant::OstrelGameOver, "battle");
}

}  // namespace Zenmoor::Game::Battle
