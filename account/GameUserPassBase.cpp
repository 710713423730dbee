/*
 * Gives the level game's user record its starting identity and its JSON mapping. The identity is
 * copied in at construction, and the schema joins the shared identity keys with the settings and
 * level progress.
 */
#include "account/GameUserPassBase.h"

#include "account/BattleGameUser.h"
#include "account/RecordIdentity.h"

// Runs before any reply is read into the record, so an identity key the reply leaves out keeps the
// current value.
GameUserPassBase::GameUserPassBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<GameUserPassBase>& engine::json::SchemaOf<GameUserPassBase>() {
  using B = GameUserPassBase;
  // Built once and returned by reference. The quoted names are the wire keys, so renaming a member
  // must leave its text unchanged for the exchange to stay the same.
  static const Schema<B> schema = Schema<B>()
                                      .Fields(SchemaOf<GameIdentityFields>())
                                      .Field("id", &B::id)
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("dappid", &B::dappid)
                                      .Field("sound", &B::sound)
                                      .Field("music", &B::music)
                                      .Field("action", &B::action)
                                      .Field("play", &B::play)
                                      .Field("data", &B::data)
                                      .Field("level", &B::level)
                                      .Field("best_level", &B::best_level)
                                      .Field("pre_best_level", &B::pre_best_level)
                                      .Field("pre_total_completed", &B::pre_total_completed)
                                      .Field("total_completed", &B::total_completed)
                                      .Field("total", &B::total)
                                      .Field("completed", &B::completed)
                                      .Field("sign", &B::sign);
  return schema;
}
