/*
 * Fills new game-over records with the current identity and maps their members to JSON keys. A
 * record is constructed before a reply is read into it, so keys absent from the reply keep the
 * identity and the defaults set here.
 */
#include "account/GameOverBase.h"

#include "account/RecordIdentity.h"

// The record converts only to GameIdentityFields, which selects the ApplyTo overload that writes
// uid as text and sets the device.
GameOverBase::GameOverBase() { RecordIdentity::Current().ApplyTo(*this); }
GameOverPassBase::GameOverPassBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<GameOverBase>& engine::json::SchemaOf<GameOverBase>() {
  using B = GameOverBase;
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // identity keys come from the base's schema; a member added to the class needs its own Field
  // line here.
  static const Schema<B> schema = Schema<B>()
                                      .Fields(SchemaOf<GameIdentityFields>())
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("dappid", &B::dappid)
                                      .Field("action", &B::action)
                                      .Field("type", &B::type)
                                      .Field("play", &B::play)
                                      .Field("score", &B::score)
                                      .Field("best_score", &B::best_score)
                                      .Field("pre_best_score", &B::pre_best_score)
                                      .Field("data", &B::data)
                                      .Field("sign", &B::sign);
  return schema;
}

template <>
const engine::json::Schema<GameOverPassBase>& engine::json::SchemaOf<GameOverPassBase>() {
  using B = GameOverPassBase;
  // The score game's type and score keys give way to level and completion counts here. The alias B
  // names this class, so each member pointer belongs to the record being described.
  static const Schema<B> schema = Schema<B>()
                                      .Fields(SchemaOf<GameIdentityFields>())
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("dappid", &B::dappid)
                                      .Field("action", &B::action)
                                      .Field("play", &B::play)
                                      .Field("sign", &B::sign)
                                      .Field("level", &B::level)
                                      .Field("best_level", &B::best_level)
                                      .Field("pre_best_level", &B::pre_best_level)
                                      .Field("pre_total_completed", &B::pre_total_completed)
                                      .Field("total_completed", &B::total_completed)
                                      .Field("total", &B::total)
                                      .Field("completed", &B::completed)
                                      .Field("data", &B::data);
  return schema;
}
