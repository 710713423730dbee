/*
 * Runs the HTTP client against a local HTTPS server while an engine steps frames. The fixture
 * gives each test its own engine and server, but the client is the shared one from
 * HttpClient::Get(). A test builds a request for the server, passes it to Send with a completion
 * callback and steps the engine until nothing is pending. The checks keep two outcomes apart: a
 * reply with a failing status, and no response at all.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "tests/engine/net/support/TestHttpsServer.h"

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResult;
using testsupport::CannedReply;
using testsupport::RecordedRequest;
using testsupport::TestHttpsServer;

namespace {

// Steps frames until the client has nothing under way (at most 15 s).
void RunUntilIdle(engine::Engine& engine, HttpClient& client) {
  // The deadline stops a stuck request from blocking the run. Reaching it is not reported here, so
  // callers check how often their completion ran.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (client.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    // Completions come from the frame loop, so each round steps a frame as well as waiting on the
    // client.
    client.Wait(10);
    engine.Step(1 / 60.f);
  }
}

// The count tells a completion that never ran (0) or ran twice from the single one expected.
struct Outcome {
  int calls = 0;
  HttpResult result;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Declared before the server, so the engine is constructed first and destroyed last.
  engine::Engine engine;
  // The target selects the reply. The fourth field, true for /hang, makes the server withhold its
  // answer, and the default reply echoes method and body so that tests can see what arrived.
  TestHttpsServer server{[](const RecordedRequest& r) {
    if (r.target == "/missing") return CannedReply{404, "{\"error\":404}"};
    if (r.target == "/broken") return CannedReply{500, "oops", "text/plain"};
    if (r.target == "/cached") return CannedReply{304, ""};
    if (r.target == "/hang") return CannedReply{200, "", "", true};
    return CannedReply{200, "echo:" + r.method + ":" + r.body};
  }};

  HttpRequest Request(std::string method, std::string path) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = server.origin() + path;
    // Lets the client accept the server's self-signed certificate.
    r.caFile = server.caFile();
    return r;
  }

  // The callback writes into the local out by reference, so the request has to be finished before
  // this returns.
  Outcome Send(HttpRequest request) {
    Outcome out;
    HttpClient& client = HttpClient::Get();
    client.Send(std::move(request), [&out](const HttpRequest&, const HttpResult& r) {
      ++out.calls;
      out.result = r;
    });
    RunUntilIdle(engine, client);
    return out;
  }
};

TEST_F(HttpClientTest, PostCarriesHeadersAndBodyAndCompletesFromTheFrameLoop) {
  HttpClient& client = HttpClient::Get();
  HttpRequest r = Request("POST", "/api/Thing");
  r.headers = {{"Content-Type", "application/json; charset=UTF-8"}, {"Authorization", "tok-123"}};
  r.body = "{\"a\":1}";
  int calls = 0;
  HttpResult got;
  std::thread::id completedOn;
  client.Send(r, [&](const HttpRequest&, const HttpResult& result) {
    ++calls;
    got = result;
    completedOn = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0) << "completions never run inside Send";
  RunUntilIdle(engine, client);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(completedOn, std::this_thread::get_id()) << "completions run on the thread that steps the engine";
  ASSERT_TRUE(got.response) << got.error;
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(got.response->body, "echo:POST:{\"a\":1}");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/Thing");
  // Header names are looked up in lower case, although they were sent capitalised.
  EXPECT_EQ(seen[0].header("content-type"), "application/json; charset=UTF-8");
  EXPECT_EQ(seen[0].header("authorization"), "tok-123");
}

TEST_F(HttpClientTest, GetCanCarryABody) {
  HttpRequest r = Request("GET", "/api/QueryRanking");
  // A body must not turn the request into a POST: the echo and the server's record both show GET.
  r.body = "{\"q\":2}";
  Outcome out = Send(r);
  ASSERT_TRUE(out.result.response) << out.result.error;
  EXPECT_EQ(out.result.response->body, "echo:GET:{\"q\":2}");
  EXPECT_EQ(server.requests().at(0).method, "GET");
}

TEST_F(HttpClientTest, StatusDecidesSuccess) {
  struct Case {
    const char* path;
    long status;
    bool ok;
  };
  // 304 counts as success along with 200. For 404 and 500 a response is still present, and only
  // ok() is false.
  for (Case c : {Case{"/fine", 200, true}, Case{"/cached", 304, true}, Case{"/missing", 404, false},
                 Case{"/broken", 500, false}}) {
    Outcome out = Send(Request("POST", c.path));
    ASSERT_EQ(out.calls, 1) << c.path;
    ASSERT_TRUE(out.result.response) << c.path << " " << out.result.error;
    EXPECT_EQ(out.result.response->status, c.status) << c.path;
    EXPECT_EQ(out.result.ok(), c.ok) << c.path;
  }
}

TEST_F(HttpClientTest, NoResponseOnTimeOutUntrustedPeerOrBadAddress) {
  HttpRequest slow = Request("POST", "/hang");
  // Far below the 15 seconds of RunUntilIdle, so the completion comes from the request's own time
  // limit.
  slow.timeoutSeconds = 0.3;
  Outcome timedOut = Send(slow);
  ASSERT_EQ(timedOut.calls, 1);
  EXPECT_FALSE(timedOut.result.response);
  EXPECT_FALSE(timedOut.result.error.empty());

  // With only the system's CAs the self-signed certificate is refused.
  HttpRequest untrusted = Request("GET", "/fine");
  untrusted.caFile.clear();
  Outcome refused = Send(untrusted);
  ASSERT_EQ(refused.calls, 1);
  EXPECT_FALSE(refused.result.response);

  // An empty address and schemes other than HTTP still complete exactly once, without a response.
  for (const char* url : {"", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
    HttpRequest bad;
    bad.url = url;
    Outcome out = Send(bad);
    EXPECT_EQ(out.calls, 1) << url;
    EXPECT_FALSE(out.result.response) << url;
  }
}

TEST_F(HttpClientTest, CancelledRequestNeverCompletesAndOthersStillDo) {
  HttpClient& client = HttpClient::Get();
  int cancelledCalls = 0, otherCalls = 0;
  // The server never answers /hang, so this request cannot have completed before it is cancelled.
  auto first = client.Send(Request("POST", "/hang"), [&](const HttpRequest&, const HttpResult&) { ++cancelledCalls; });
  client.Send(Request("POST", "/fine"), [&](const HttpRequest&, const HttpResult&) { ++otherCalls; });
  client.Cancel(first);
  RunUntilIdle(engine, client);
  EXPECT_EQ(cancelledCalls, 0);
  EXPECT_EQ(otherCalls, 1);
}

TEST_F(HttpClientTest, OversizedReplyFails) {
  HttpRequest r = Request("POST", "/fine");
  // The echo adds "echo:POST:" to the body, which makes a reply of 2010 bytes against a limit of
  // 100.
  r.body = std::string(2000, 'x');
  r.maxResponseBytes = 100;
  Outcome out = Send(r);
  ASSERT_EQ(out.calls, 1);
  EXPECT_FALSE(out.result.response);
}

}  // namespace
