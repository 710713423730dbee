// The submission both games' game-over records share: nothing is sent for a plain game over
// (type 0) that set no new best, and the reply is handed over as it came.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "account/ServerRequest.h"
#include "engine/core/Log.h"

namespace account_detail {

// Sends the record `makeRecord()` builds to `url()`, unless `type` is 0 and the shared User::User()
// set no new best (action 0 or less): then the callback gets nullptr at once. Otherwise it gets the parsed reply, or
// nullptr when the request fails, later on the main thread. `game` names the game in the error log.
template <class Record, class User, class Make>
void SubmitGameOver(std::function<void(Record*)> callback, int type, Make makeRecord, std::string (*url)(),
                    const char* game) {
  try {
    if (type == 0 && User::User().action <= 0) {
      if (callback) callback(nullptr);
      engine::Debug::Log("没有达到最高分，不能提交分数");
      return;
    }
    Record record = makeRecord();
    auto request = ServerRequest::Signed(url(), engine::json::Write(record));
    ServerRequest::Send<Record>(std::move(request), [callback = std::move(callback)](
                                                        std::unique_ptr<Record> reply, ServerRequest::Outcome,
                                                        const engine::net::HttpResult& result) {
      if (result.ok()) engine::Debug::Log("Request Finished! Text received: " + result.response->body);
      if (callback) callback(reply.get());
    });
  } catch (const std::exception& ex) {
    engine::Debug::LogError(std::string(game) + " game-over submission failed: " + ex.what());
  }
}

}  // namespace account_detail
