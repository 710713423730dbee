#include "account/ModelBase.h"

#include "account/RecordIdentity.h"

ModelBase::ModelBase() { RecordIdentity::Current().ApplyTo(*this); }

template <>
const engine::json::Schema<ModelBase>& engine::json::SchemaOf<ModelBase>() {
  using B = ModelBase;
  static const Schema<B> schema = Schema<B>()
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("sign", &B::sign)
                                      .Field("uid", &B::uid)
                                      .Field("ucode", &B::ucode)
                                      .Field("mobile", &B::mobile)
                                      .Field("acode", &B::acode)
                                      .Field("dappid", &B::dappid)
                                      .Field("ver", &B::ver)
                                      .Field("ch", &B::ch)
                                      .Field("ver_code", &B::ver_code)
                                      .Field("s", &B::s)
                                      .Field("t", &B::t);
  return schema;
}
