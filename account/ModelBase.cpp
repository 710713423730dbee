/*
 * Fills the identity of a feedback or ranking record and maps its members to JSON keys.
 */
#include "account/ModelBase.h"

#include "account/RecordIdentity.h"

// The IdentityFields overload is chosen here, so uid stays a number and no device is written.
ModelBase::ModelBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<ModelBase>& engine::json::SchemaOf<ModelBase>() {
  using B = ModelBase;
  // Starts from the identity keys, without a device key.
  static const Schema<B> schema = Schema<B>()
                                      .Fields(SchemaOf<IdentityFields>())
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("sign", &B::sign)
                                      .Field("dappid", &B::dappid)
                                      .Field("s", &B::s)
                                      .Field("t", &B::t);
  return schema;
}
