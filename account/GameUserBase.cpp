#include "account/GameUserBase.h"

#include "account/RecordIdentity.h"
#include "account/ShootGameUser.h"

GameUserBase::GameUserBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<GameUserBase>& engine::json::SchemaOf<GameUserBase>() {
  using B = GameUserBase;
  static const Schema<B> schema = Schema<B>()
                                      .Field("id", &B::id)
                                      .Field("ucode", &B::ucode)
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("uid", &B::uid)
                                      .Field("mobile", &B::mobile)
                                      .Field("acode", &B::acode)
                                      .Field("dappid", &B::dappid)
                                      .Field("sound", &B::sound)
                                      .Field("music", &B::music)
                                      .Field("action", &B::action)
                                      .Field("play", &B::play)
                                      .Field("device", &B::device)
                                      .Field("data", &B::data)
                                      .Field("score", &B::score)
                                      .Field("best_score", &B::best_score)
                                      .Field("pre_best_score", &B::pre_best_score)
                                      .Field("sign", &B::sign)
                                      .Field("ver", &B::ver)
                                      .Field("ch", &B::ch)
                                      .Field("ver_code", &B::ver_code);
  return schema;
}
