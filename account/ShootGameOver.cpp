#include "account/ShootGameOver.h"

#include <exception>

#include "account/AppSign.h"
#include "account/BaseUser.h"
#include "account/Constant.h"
#include "account/ServerRequest.h"
#include "account/ShootGameUser.h"
#include "engine/core/Log.h"

using Zenmoor::Game::Shoot::GameOver;

template <>
const engine::json::Schema<GameOver>& engine::json::SchemaOf<GameOver>() {
  using G = GameOver;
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
  using Data::BaseUser;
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
  record.mobile = BaseUser::GetMobile();
  record.acode = BaseUser::GetActivation();
  using Util::SignValue;
  record.sign = Util::GetAppSign({{"ucode", SignValue(record.ucode)},
                                  {"mobile", SignValue(record.mobile)},
                                  {"dappid", SignValue(record.dappid)},
                                  {"score", SignValue(record.score)},
                                  {"best_score", SignValue(record.best_score)},
                                  {"pre_best_score", SignValue(record.pre_best_score)}});
  return record;
}

void GameOver::SendGameOver(Callback callback, int type) {
  try {
    if (type == 0 && GameUser::User().action <= 0) {
      if (callback) callback(nullptr);
      engine::Debug::Log("没有达到最高分，不能提交分数");
      return;
    }
    GameOver record = FromUser(type);
    auto request = ServerRequest::Signed(Constant::ParvelingGameOver(), engine::json::Write(record));
    ServerRequest::Send<GameOver>(std::move(request), [callback = std::move(callback)](
                                                          std::unique_ptr<GameOver> reply, ServerRequest::Outcome,
                                                          const engine::net::HttpResult& result) {
      if (result.ok()) engine::Debug::Log("Request Finished! Text received: " + result.response->body);
      if (callback) callback(reply.get());
    });
  } catch (const std::exception& ex) {
    engine::Debug::LogError(std::string("shooting game-over submission failed: ") + ex.what());
  }
}

}  // namespace Zenmoor::Game::Shoot
