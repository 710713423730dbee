// The one exchange every server request uses. Signed requests are POSTs with "Content-Type"
// "application/json; charset=UTF-8" and "Authorization" set to the account's token exactly as
// stored; the ranking query is a GET with the same JSON body and no "Authorization". The token goes
// only to the configured API hosts. A reply counts when its status is 200-299 or 304 and its body is
// a JSON object of the record type (or the literal null, which hands over no record).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// Requests sent through one line go out one at a time, in the order given: each is sent once the
// one before it has completed and its completion has run. Two registrations of one record away at
// once could reach the server in either order, and the server keeps the one it stores last. A line
// lives with the engine, as the client does.
class Line : public engine::Service {
 public:
  void Send(engine::net::HttpRequest request, engine::net::Completion completion);
  // Requests given but not yet sent.
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void SendNext();
  std::deque<std::pair<engine::net::HttpRequest, engine::net::Completion>> waiting_;
  bool away_ = false;
};

// The line of the records of type T.
template <class T>
class LineOf : public Line {};

// The client's completion for a reply read into a new T (constructed first, so absent keys keep
// its defaults), or nullptr.
template <class T>
engine::net::Completion ReadReply(
    std::function<void(std::unique_ptr<T> reply, Outcome outcome, const engine::net::HttpResult& result)> done) {
  return [done = std::move(done)](const engine::net::HttpRequest&, const engine::net::HttpResult& result) {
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
  };
}

// Whether an engine runs; when none does, logs that `request` is not sent.
bool EngineRunning(const engine::net::HttpRequest& request);

// Sends the request; the completion runs once on the main thread with the reply read into a new T,
// or nullptr.
template <class T>
void Send(engine::net::HttpRequest request,
          std::function<void(std::unique_ptr<T> reply, Outcome outcome, const engine::net::HttpResult& result)> done) {
  if (!EngineRunning(request)) return;
  engine::net::HttpClient::Get().Send(std::move(request), ReadReply<T>(std::move(done)));
}

// As Send, on the line of T: after every request of T given before it.
template <class T>
void SendInLine(engine::net::HttpRequest request,
                std::function<void(std::unique_ptr<T> reply, Outcome outcome, const engine::net::HttpResult& result)> done) {
  if (!EngineRunning(request)) return;
  engine::Engine::Current().GetService<LineOf<T>>().Send(std::move(request), ReadReply<T>(std::move(done)));
}

// " response : " line text for a result: its status, or why there is none.
std::string Describe(const engine::net::HttpResult& result);

}  // namespace ServerRequest
