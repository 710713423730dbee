#include "account/ShootGameUser.h"

#include <algorithm>
#include <exception>

#include "account/AppSign.h"
#include "account/BaseUser.h"
#include "account/Constant.h"
#include "engine/core/Log.h"
#include "util/DateTimeJson.h"

using Zenmoor::Game::Shoot::GameUser;

template <>
const engine::json::Schema<GameUser>& engine::json::SchemaOf<GameUser>() {
  using G = GameUser;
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
  update_time = DateTime::Now().AddDays(-100);
  create_time = DateTime::MinValue();
}

const GameUser& GameUser::gameUser() {
  static const GameUser prototype;
  return prototype;
}

void GameUser::AddCoins(int amount) {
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
  reply.coin = local.coin;
}

void GameUser::Register(Callback callback) {
  using Data::BaseUser;
  try {
    std::string ucode = BaseUser::GetUCode();
    if (ucode.empty()) ucode = BaseUser::GetActivation();
    GameUser& user = User();
    user.acode = BaseUser::GetActivation();
    user.mobile = BaseUser::GetMobile();
    user.ucode = ucode;
    user.dappid = DAPPID;
    user.sign = Util::GetIdentitySign(user);
    SendUser(Constant::Parveling(), std::move(callback));
  } catch (const std::exception& ex) {
    engine::Debug::LogError(std::string("shooting user registration failed: ") + ex.what());
  }
}

}  // namespace Zenmoor::Game::Shoot
