// The one exchange every server request uses. Signed requests are POSTs with "Content-Type"
// "application/json; charset=UTF-8" and "Authorization" set to the account's token exactly as
// stored; the ranking query is a GET with the same JSON body and no "Authorization". The token goes
// only to the configured API hosts. A reply counts when its status is 200-299 or 304 and its body is
// a JSON object of the record type (or the literal null, which hands over no record).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"

namespace ServerRequest {

// Seconds before a request gives up: configuration "server.timeout_seconds", 30 by default.
double TimeoutSeconds();
void DeclareConfig();

// A signed POST of `body` to `url`.
engine::net::HttpRequest Signed(const std::string& url, std::string body);
// The ranking query's GET with a body.
engine::net::HttpRequest GetWithBody(const std::string& url, std::string body);
// Whether `url` is on one of the configured API hosts (scheme, host and port).
bool IsConfiguredHost(const std::string& url);

// How a reply turned out for a record type.
enum class Outcome { Record, NullBody, Failed };

// Sends the request; the completion runs once on the main thread with the reply read into a new
// T (constructed first, so absent keys keep its defaults), or nullptr.
template <class T>
void Send(engine::net::HttpRequest request,
          std::function<void(std::unique_ptr<T> reply, Outcome outcome, const engine::net::HttpResult& result)> done) {
  if (engine::Engine::TryCurrent() == nullptr) {
    engine::Debug::LogError("no engine is running: the request to " + request.url + " is not sent");
    return;
  }
  engine::net::HttpClient::Get().Send(
      std::move(request), [done = std::move(done)](const engine::net::HttpRequest&, const engine::net::HttpResult& result) {
        if (!result.ok()) {
          done(nullptr, Outcome::Failed, result);
          return;
        }
        auto reply = std::make_unique<T>();
        std::string error;
        switch (engine::json::Read(result.response->body, *reply, &error)) {
          case engine::json::ReadStatus::Record: done(std::move(reply), Outcome::Record, result); return;
          case engine::json::ReadStatus::Null: done(nullptr, Outcome::NullBody, result); return;
          case engine::json::ReadStatus::Invalid:
            engine::Debug::LogError("the server's reply is not a record: " + error);
            done(nullptr, Outcome::Failed, result);
            return;
        }
      });
}

// " response : " line text for a result: its status, or why there is none.
std::string Describe(const engine::net::HttpResult& result);

}  // namespace ServerRequest
