/*
 * Gives the score game's user record its starting identity and its JSON mapping. Construction
 * copies the account, device and build values, and the schema then joins those shared keys with
 * the record's own settings and scores.
 */
#include "account/GameUserBase.h"

#include "account/RecordIdentity.h"
#include "account/ShootGameUser.h"

// The identity is a copy taken now; later account changes do not reach a record that already
// exists.
GameUserBase::GameUserBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<GameUserBase>& engine::json::SchemaOf<GameUserBase>() {
  using B = GameUserBase;
  // One shared instance, made on first use; the identity keys are taken over from
  // GameIdentityFields.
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
                                      .Field("score", &B::score)
                                      .Field("best_score", &B::best_score)
                                      .Field("pre_best_score", &B::pre_best_score)
                                      .Field("sign", &B::sign);
  return schema;
}
