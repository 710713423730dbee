/*
 * Sends a player's feedback to the message address as one signed JSON record. Submit works on its
 * own copy of the record: identity first, then dappid, then the signature, then the JSON text, an
 * order that matters because each step reads what the earlier ones wrote. The schema at the end
 * decides which fields are written and read back.
 */
#include "account/AdviseUser.h"

#include <exception>

#include "account/AppSign.h"
#include "account/Constant.h"
#include "account/RecordIdentity.h"
#include "account/ServerRequest.h"
#include "engine/core/Log.h"

bool AdviseUser::Submit(AdviseUser record, Callback callback, std::string* why) {
  try {
    RecordIdentity::Current().ApplyTo(record);  // as the account is when it is sent; no activation-code fallback
    record.dappid = "message";
    const std::string url = Constant::Message();
    engine::Debug::Log(" url : " + url);
    // The signature covers ucode and dappid, so both must have their final values here.
    record.sign = Util::GetIdentitySign(record);
    ServerRequest::Send<AdviseUser>(
        ServerRequest::Signed(url, engine::json::Write(record)),
        [callback = std::move(callback)](std::unique_ptr<AdviseUser> reply, ServerRequest::Outcome,
                                         const engine::net::HttpResult& result) {
          engine::Debug::Log(" Question : " + ServerRequest::Describe(result));
          if (result.response) {
            engine::Debug::Log(" Question : " + std::to_string(result.response->status));
            engine::Debug::Log(" Question: " + result.response->body);
          }
          // The reply belongs to this lambda, so the pointer is good only while the callback runs;
          // copy what must last.
          if (callback) callback(result.ok() ? reply.get() : nullptr);
        });
    return true;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    engine::Debug::LogError(e.what());
    return false;
  }
}

template <>
const engine::json::Schema<AdviseUser>& engine::json::SchemaOf<AdviseUser>() {
  static const Schema<AdviseUser> schema = Schema<AdviseUser>()
                                               .Fields(SchemaOf<ModelBase>())
                                               .Field("ask", &AdviseUser::ask)
                                               .Field("q", &AdviseUser::q)
                                               .Field("contact", &AdviseUser::contact);
  return schema;
}
