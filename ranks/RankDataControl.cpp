/*
 * Sends a ranking query and hands the parsed reply to the caller. One type serves as both query
 * and reply: a local instance is filled and written as the JSON body, and a new instance is read
 * from the answer. The schemas at the end decide which fields take part in that, so a member left
 * out of them stays local to the program. They are defined after their use here, which works
 * because the header declares the specializations.
 */
#include "ranks/RankDataControl.h"

#include "account/Constant.h"
#include "account/ServerRequest.h"
#include "app/Show.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Ranks {

bool RankDataControl::GetLimitlessRanks(std::string_view dappid, int playMode, Callback callback,
                                        std::string_view url) {
  // Building the address, writing the body and starting the request all lie inside the try, so an
  // exception from them becomes a toast, a log line and false.
  try {
    RankDataControl query;
    // The id is copied into the query, so the caller's view need not outlive this call.
    query.dappid = std::string(dappid);
    query.playMode = playMode;
    engine::Debug::Log("string dappid =" + std::string(dappid) + ", int playMode,=" + std::to_string(playMode) + " ");
    const std::string address = url.empty() ? Constant::QueryRanking() : std::string(url);
    engine::Debug::Log(" url : " + address);
    ServerRequest::Send<RankDataControl>(
        ServerRequest::GetWithBody(address, engine::json::Write(query)),
        [callback = std::move(callback)](std::unique_ptr<RankDataControl> reply, ServerRequest::Outcome,
                                         const engine::net::HttpResult& result) {
          engine::Debug::Log(" response : " + ServerRequest::Describe(result));
          // The missing response is tested first because the next branch reads the status through
          // it. The three branches only log; the callback below runs after whichever was taken.
          if (!result.response) {
            engine::Debug::Log(" GetLimitlessRanks response == null  ");
          } else if (!result.ok()) {
            engine::Debug::Log(" response.StatusCode  : " + std::to_string(result.response->status));
          } else {
            engine::Debug::Log(" GetRanks received: " + result.response->body);
          }
          // The reply belongs to this lambda and is freed when it returns, so a callback that
          // needs the rows later must copy them. A failed request passes null even if a reply
          // object was made.
          if (callback) callback(result.ok() ? reply.get() : nullptr);
        });
    return true;
  } catch (const std::exception& e) {
    Zenmoor::Base::Show::View(std::string(" GetRanks 失败") + e.what());
    engine::Debug::LogError(e.what());
    return false;
  }
}

}  // namespace Zenmoor::Game::Ranks

// The `mine` flag has no entry here, so reading a row leaves it at false until the program marks
// it.
template <>
const engine::json::Schema<Zenmoor::Game::Ranks::RankData>& engine::json::SchemaOf<Zenmoor::Game::Ranks::RankData>() {
  using Zenmoor::Game::Ranks::RankData;
  static const Schema<RankData> schema = Schema<RankData>()
                                             .Field("uid", &RankData::uid)
                                             .Field("score", &RankData::score)
                                             .Field("name", &RankData::name)
                                             .Field("time", &RankData::time);
  return schema;
}

template <>
const engine::json::Schema<Zenmoor::Game::Ranks::RankDataControl>&
engine::json::SchemaOf<Zenmoor::Game::Ranks::RankDataControl>() {
  using Zenmoor::Game::Ranks::RankDataControl;
  // The inherited fields are added first; without them the members of ModelBase would be missing
  // from the JSON. The static is built on the first call and shared by later ones.
  static const Schema<RankDataControl> schema = Schema<RankDataControl>()
                                                    .Fields(SchemaOf<ModelBase>())
                                                    .Field("time", &RankDataControl::time)
                                                    .Field("myRanking", &RankDataControl::myRanking)
                                                    .Field("total", &RankDataControl::total)
                                                    .Field("playMode", &RankDataControl::playMode)
                                                    .Field("datas", &RankDataControl::datas);
  return schema;
}
