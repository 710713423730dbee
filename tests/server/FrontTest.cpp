// The HTTPS front on several I/O threads: the API handler reached one call at a time, browsers'
// ranking queries and CORS, client addresses behind a trusted proxy.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ApiWorker.h"
#include "server/RequestOrigin.h"
#include "tests/server/FrontTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// Builds the body of a game-over for one player. Score and best score are equal and the previous
// best is 0, so it reads as a first record. Signing comes last because it covers the values set
// above; acode and type are not among the fields named to it, so a test that changes a named field
// afterwards would have to sign again.
json ShootGameOver(const std::string& ucode, int score) {
  json over = {{"ucode", ucode}, {"acode", "a-" + ucode}, {"mobile", ""}, {"dappid", "Parvel"}, {"type", 0},
               {"score", score}, {"best_score", score}, {"pre_best_score", 0}};
  zmtest::Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
  return over;
}

// The answers in a run of responses on one connection, in order: status and, for JSON, the body.
struct Answer {
  // Stays 0 until a status line has been parsed.
  int status = 0;
  // The status line and headers, without the blank line that ends them, so the last header here
  // has no trailing CRLF.
  std::string head;
  // A discarded JSON value when the body is empty or is not JSON; parsing does not throw.
  json body;
};
// Splits pipelined responses by walking from one status line to the next. Callers compare the
// number of answers with the number of requests, since a response that is cut off in its headers
// ends the run without an error.
std::vector<Answer> Answers(const std::string& bytes) {
  std::vector<Answer> out;
  for (size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos;) {
    Answer a;
    // The nine characters of "HTTP/1.1 " are skipped, so "HTTP/1.1 405 ..." gives 405.
    a.status = std::stoi(bytes.substr(at + 9, 3));
    const size_t headEnd = bytes.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) break;
    a.head = bytes.substr(at, headEnd - at);
    size_t length = 0;
    // "Content-Length: " is 16 characters long, and stoul stops at the CR after the digits.
    // Without the header the length stays 0 and the body counts as empty, as for a 204.
    if (auto cl = a.head.find("Content-Length: "); cl != std::string::npos) length = std::stoul(a.head.substr(cl + 16));
    a.body = json::parse(bytes.substr(headEnd + 4, length), nullptr, false);
    out.push_back(std::move(a));
    // The search resumes after the body, so a body that itself holds "HTTP/1.1 " is not taken for
    // another response.
    at = bytes.find("HTTP/1.1 ", headEnd + 4 + length);
  }
  return out;
}

// Matches a whole header line, not a part of one: the text must follow a CRLF and end at a CRLF or
// at the end of the head. The second form is needed because Answers cuts the head before its final
// CRLF.
bool HasHeader(const std::string& head, const std::string& line) {
  return head.find("\r\n" + line + "\r\n") != std::string::npos || head.ends_with("\r\n" + line);
}

}  // namespace

TEST(ApiWorker, RunsOneCallAtATimeWhateverTheThreads) {
  for (ApiThreading mode : {ApiThreading::Queue, ApiThreading::Lock}) {
    ApiWorker worker(mode);
    worker.Start();
    // `inside` counts the jobs running at this moment and `most` keeps its highest value. If jobs
    // run one after another, `inside` goes 0, 1, 0 and `most` ends at 1; two that overlap can push
    // it to 2.
    std::atomic<int> inside{0}, most{0}, done{0};
    std::vector<int> order;  // touched by the jobs only: a race here is what ASan and the counts catch
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          worker.Run([&, t] {
            most = std::max(most.load(), ++inside);
            order.push_back(t);
            --inside;
            // Counted last, so once `done` reaches 8 * 200 = 1600 the pushes to `order` have been
            // made too.
            ++done;
          });
        }
      });
    }
    // Joining the callers is not enough in Queue mode, where Run may return before its job has
    // run; hence the wait on `done` that follows.
    for (auto& thread : threads) thread.join();
    while (done.load() < kThreads * kEach) std::this_thread::yield();  // queued calls run on the API thread
    // Stopped before `order` is read, so that no API thread is left running beside the checks.
    worker.Stop();
    EXPECT_EQ(most.load(), 1) << static_cast<int>(mode);
    // A push lost to two jobs touching the vector together would leave fewer than 1600 entries.
    EXPECT_EQ(order.size(), static_cast<size_t>(kThreads * kEach)) << static_cast<int>(mode);
    EXPECT_EQ(worker.waiting(), 0u);
  }
  // Side by side: each call runs at once on the thread that asked.
  ApiWorker concurrent(ApiThreading::Concurrent);
  // This worker is not started: in Concurrent mode Run needs no API thread, and `ranOn` can be
  // read right after it because the job has finished by then.
  const auto caller = std::this_thread::get_id();
  std::thread::id ranOn;
  concurrent.Run([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, caller);

  ApiThreading parsed;
  for (auto [text, mode] : {std::pair{"lock", ApiThreading::Lock}, std::pair{"queue", ApiThreading::Queue},
                            std::pair{"concurrent", ApiThreading::Concurrent}}) {
    EXPECT_TRUE(ParseApiThreading(text, parsed)) << text;
    EXPECT_EQ(parsed, mode) << text;
  }
  // A text that names no mode is refused through the return value; what `parsed` holds afterwards
  // is not checked.
  EXPECT_FALSE(ParseApiThreading("threads", parsed));
}

TEST(HttpsFront, TheDefaultIoThreadsLeaveOneCoreToTheStore) {
  // The usable cores are the calling thread's: narrowed here to the first n of them, then restored.
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  // The numbers of the usable cores need not start at 0 or be consecutive, for example in a
  // container limited to cores 4 to 7, so the narrowed masks are built from this list.
  std::vector<int> usable;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) usable.push_back(cpu);
  // The store and handler exist only because the server's constructor needs a handler; no request
  // is served here.
  SqliteStore store;
  std::string error;
  ASSERT_TRUE(store.Open(":memory:", error)) << error;
  ApiHandler handler(store, "key");
  // Pairs of usable cores and expected I/O threads: one fewer than the cores, but at least one, so
  // 4 gives 3 while both 2 and 1 give 1.
  for (auto [cores, threads] : {std::pair{1u, 1u}, std::pair{2u, 1u}, std::pair{4u, 3u}}) {
    // A machine with fewer cores cannot show this case, so it is skipped rather than failed.
    if (usable.size() < cores) continue;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (unsigned i = 0; i < cores; ++i) CPU_SET(usable[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    // Constructed while the mask is narrowed, with no thread count given, so that the default is
    // worked out from the narrowed cores.
    HttpsServer server(handler);
    EXPECT_EQ(server.ioThreads(), threads) << cores << " cores";
    // Restored within the loop, because the next case may need more cores than this one left and
    // the tests that follow run on the same thread.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  }
}

TEST(HttpsFront, ManyThreadsServeConcurrentClientsAndLoseNoWrite) {
  for (ApiThreading mode : {ApiThreading::Concurrent, ApiThreading::Queue, ApiThreading::Lock}) {
    // A new folder and front for each mode start the store and its ranking from nothing, so the
    // totals below belong to this mode alone.
    zmtest::TempFolder folder;
    FrontOptions options;
    options.ioThreads = 4;
    options.apiThreading = mode;
    zmtest::RunningFront running(folder, options);
    EXPECT_EQ(running.server.ioThreads(), 4u);
    constexpr int kClients = 6, kPlayersEach = 8;
    // The client threads add their failures up here, and the main thread checks the sum once they
    // are joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        // One keep-alive connection per client: game-overs of its players, each followed by a query.
        std::string bytes;
        for (int p = 0; p < kPlayersEach; ++p) {
          const std::string ucode = "c" + std::to_string(c) + "p" + std::to_string(p);
          // Scores are 10 * c + p + 1 with p below 8, so no two players share one: client 0 sends
          // 1 to 8, client 5 sends 51 to 58.
          bytes += zmtest::HttpRequest("POST", "/api/ParvelingGameOver", ShootGameOver(ucode, 10 * c + p + 1).dump(),
                                       {}, false);
          // Only the last query asks the server to close. Raw reads until the close, so without
          // that request it would wait on the kept-alive connection.
          bytes += zmtest::HttpRequest("GET", "/api/QueryRanking", json{{"dappid", "Parvel"}, {"ucode", ucode}}.dump(),
                                       {}, p == kPlayersEach - 1);
        }
        const auto answers = Answers(running.Raw(bytes));
        // Two requests for each of 8 players make 16 answers; a missing one counts as a failure
        // here.
        if (answers.size() != 2 * kPlayersEach) ++failures;
        // Answers come in the order of the requests, so even indexes are game-overs and odd ones
        // the queries after them. A missing myRanking reads as 0 and fails like an unplaced
        // player.
        for (size_t i = 0; i < answers.size(); ++i) {
          if (answers[i].status != 200) ++failures;
          // A query after the player's own game-over finds the player placed.
          if (i % 2 == 1 && answers[i].body.value("myRanking", 0) < 1) ++failures;
        }
      });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(failures.load(), 0) << static_cast<int>(mode);
    // Asked after the clients are joined: 6 * 8 = 48 different players must be in the ranking,
    // whichever threads took their requests.
    auto ranks = json::parse(zmtest::Request("GET", running.Url("/api/QueryRanking"), R"({"dappid":"Parvel"})",
                                             running.tls.certificate)
                                 .body,
                             nullptr, false);
    EXPECT_EQ(ranks.value("total", 0), kClients * kPlayersEach) << static_cast<int>(mode);
    auto metrics = zmtest::Request("GET", running.Url("/metrics"), "", running.tls.certificate).body;
    // The newline after the count makes the match exact; without it 48 would also be found in 480.
    EXPECT_NE(metrics.find("zenmoor_requests_total{endpoint=\"/api/ParvelingGameOver\",status=\"200\"} " +
                           std::to_string(kClients * kPlayersEach) + "\n"),
              std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("\nzenmoor_io_threads 4\n"), std::string::npos) << metrics;
  }
}

TEST(HttpsFront, TheRankingQueryIsAnsweredAlikeAsGetAndAsPost) {
  zmtest::TempFolder folder;
  zmtest::RunningFront running(folder);
  ASSERT_EQ(zmtest::Request("POST", running.Url("/api/ParvelingGameOver"), ShootGameOver("web", 70).dump(),
                            running.tls.certificate)
                .status,
            200);
  const std::string query = json{{"dappid", "Parvel"}, {"ucode", "web"}, {"playMode", -1}}.dump();
  // Many queries of one player in a row: a query is a read, not held by the limit on a player's records.
  std::string bytes;
  // 40 rounds over two paths give 80 requests, GET in even rounds and POST in odd ones, so both
  // paths are asked in both ways.
  for (int i = 0; i < 40; ++i)
    for (const char* path : {"/api/QueryRanking", "/api/IndieQueryRanking"})
      bytes += zmtest::HttpRequest(i % 2 ? "POST" : "GET", path, query, {}, false);
  // The 81st request keeps the default Connection: close, which ends the read in Raw.
  bytes += zmtest::HttpRequest("POST", "/api/QueryRanking", query);
  const auto answers = Answers(running.Raw(bytes));
  ASSERT_EQ(answers.size(), 81u);
  // The first answer is the model for the others. Its "time" is left out of the comparison, as it
  // may differ between answers to the same query.
  json first = answers[0].body;
  first.erase("time");
  for (const Answer& a : answers) {
    ASSERT_EQ(a.status, 200) << a.head << a.body;
    json same = a.body;
    same.erase("time");
    EXPECT_EQ(same, first);
  }
  // One player with one record is in this store, so the rank is 1 and the first entry holds the 70
  // sent above.
  EXPECT_EQ(first["myRanking"], 1);
  EXPECT_EQ(first["datas"][0]["score"], 70);
  // The other endpoints keep their one method.
  EXPECT_EQ(Answers(running.Raw(zmtest::HttpRequest("GET", "/api/ParvelingGameOver", "{}")))[0].status, 405);
}

// An accepted origin is rewritten in place without its trailing slash, which matters because
// browsers send Origin without one. A path, a missing scheme or host, a scheme other than http or
// https, and "*" are refused with an error text.
TEST(RequestOrigin, WebOriginsAreSchemeHostAndPort) {
  struct Case {
    std::string given;
    bool valid;
    std::string normalised;
  };
  const Case cases[] = {
      {"https://play.example", true, "https://play.example"},
      {"http://127.0.0.1:8080/", true, "http://127.0.0.1:8080"},
      {"https://[::1]:9000", true, "https://[::1]:9000"},
      {"*", false, ""},
      {"play.example", false, ""},
      {"https://play.example/game", false, ""},
      {"https://", false, ""},
      {"ftp://play.example", false, ""},
  };
  for (const Case& c : cases) {
    std::string origin = c.given, error;
    EXPECT_EQ(NormalizeWebOrigin(origin, error), c.valid) << c.given;
    if (c.valid) {
      EXPECT_EQ(origin, c.normalised);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(RequestOrigin, TheClientAddressComesFromXForwardedForOnlyThroughATrustedProxy) {
  const std::vector<std::string> proxies = {"10.0.0.2"};
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* client;
  };
  const Case cases[] = {
      {"10.0.0.2", "203.0.113.9", "203.0.113.9"},
      {"10.0.0.2", "1.2.3.4, 203.0.113.9", "203.0.113.9"},  // the first entry is the client's own claim
      {"10.0.0.2", " 2001:db8::1 ", "2001:db8::1"},
      {"10.0.0.2", "not-an-address", "10.0.0.2"},
      {"10.0.0.2", "", "10.0.0.2"},
      {"198.51.100.7", "203.0.113.9", "198.51.100.7"},  // not a trusted proxy: the header counts for nothing
  };
  for (const Case& c : cases) EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, proxies), c.client) << c.forwardedFor;
}

TEST(HttpsFront, CorsHeadersGoToConfiguredWebOriginsOnly) {
  zmtest::TempFolder folder;
  FrontOptions options;
  options.webOrigins = {"https://play.example", "http://127.0.0.1:8080"};
  zmtest::RunningFront running(folder, options);
  const std::string query = R"({"dappid":"Parvel"})";
  struct Case {
    const char* method;
    const char* origin;  // "" for none
    std::vector<std::string> extra;
    int status;
    // Whether the answer must name the origin as allowed. This is apart from the status: a POST
    // from an origin that is not configured still gets 200, and it is the browser that withholds
    // the answer from the page.
    bool allowed;
  };
  const Case cases[] = {
      {"OPTIONS", "https://play.example", {"Access-Control-Request-Method: POST",
                                          "Access-Control-Request-Headers: content-type, authorization"}, 204, true},
      {"OPTIONS", "http://127.0.0.1:8080", {"Access-Control-Request-Method: GET"}, 204, true},
      {"OPTIONS", "https://play.example", {"Access-Control-Request-Method: DELETE"}, 403, false},
      {"OPTIONS", "https://evil.example", {"Access-Control-Request-Method: POST"}, 403, false},
      {"OPTIONS", "", {"Access-Control-Request-Method: POST"}, 403, false},
      {"POST", "https://play.example", {}, 200, true},
      {"GET", "http://127.0.0.1:8080", {}, 200, true},
      {"POST", "https://evil.example", {}, 200, false},
      {"POST", "https://play.example.evil.example", {}, 200, false},
      {"GET", "", {}, 200, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> headers = c.extra;
    if (*c.origin) headers.push_back(std::string("Origin: ") + c.origin);
    // A preflight carries no body, and for OPTIONS without one HttpRequest also leaves out the
    // Content-Type and Content-Length headers.
    const std::string body = std::string(c.method) == "OPTIONS" ? "" : query;
    const auto answers = Answers(running.Raw(zmtest::HttpRequest(c.method, "/api/QueryRanking", body, headers)));
    ASSERT_EQ(answers.size(), 1u) << c.method << " " << c.origin;
    const Answer& a = answers[0];
    const std::string what = std::string(c.method) + " from " + c.origin + ":\n" + a.head;
    EXPECT_EQ(a.status, c.status) << what;
    EXPECT_EQ(HasHeader(a.head, std::string("Access-Control-Allow-Origin: ") + c.origin), c.allowed) << what;
    if (!c.allowed) {
      EXPECT_EQ(a.head.find("Access-Control-"), std::string::npos) << what;
    }
    if (c.status == 204) {
      EXPECT_TRUE(HasHeader(a.head, "Access-Control-Allow-Methods: GET, POST")) << what;
      EXPECT_TRUE(HasHeader(a.head, "Access-Control-Allow-Headers: Authorization, Content-Type")) << what;
    }
    // The answer depends on the origin, for every origin, so a cache keeps them apart.
    if (c.status != 403) {
      EXPECT_TRUE(HasHeader(a.head, "Vary: Origin")) << what;
    }
  }
}

TEST(HttpsFront, WithoutWebOriginsNoCorsHeaderIsSent) {
  zmtest::TempFolder folder;
  zmtest::RunningFront running(folder);
  // Both requests go over one connection: the first keeps it open and the second closes it.
  // Without configured origins the POST is served as usual and the preflight is refused.
  const auto answers = Answers(running.Raw(
      zmtest::HttpRequest("POST", "/api/QueryRanking", R"({"dappid":"Parvel"})", {"Origin: https://play.example"},
                          false) +
      zmtest::HttpRequest("OPTIONS", "/api/QueryRanking", "",
                          {"Origin: https://play.example", "Access-Control-Request-Method: POST"})));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(answers[1].status, 403);
  for (const Answer& a : answers) {
    EXPECT_EQ(a.head.find("Access-Control-"), std::string::npos) << a.head;
    // No answer depends on the origin here, so Vary is absent as well.
    EXPECT_EQ(a.head.find("Vary:"), std::string::npos) << a.head;
  }
}

TEST(HttpsFront, BehindATrustedProxyEachForwardedClientHasItsOwnLimit) {
  // More queries than one address may send at once (its burst), from many clients behind one proxy.
  const int queries = static_cast<int>(ApiHandler::kAddressBurst) + 50;
  for (bool trusted : {true, false}) {
    zmtest::TempFolder folder;
    FrontOptions options;
    if (trusted) options.trustedProxies = {"127.0.0.1"};
    zmtest::RunningFront running(folder, options);
    std::string bytes;
    // The last entry differs for each i, which the split at 250 keeps within a valid address: i =
    // 251 gives 10.1.1.1. The first entry is the same throughout, so a limit keyed on it would be
    // shared and the trusted run would see 429.
    for (int i = 0; i < queries; ++i)
      bytes += zmtest::HttpRequest("GET", "/api/QueryRanking", R"({"dappid":"Parvel"})",
                                   {"X-Forwarded-For: 198.51.100.1, 10.1." + std::to_string(i / 250) + "." +
                                    std::to_string(i % 250)},
                                   i == queries - 1);
    int limited = 0;
    const auto answers = Answers(running.Raw(bytes));
    ASSERT_EQ(answers.size(), static_cast<size_t>(queries));
    // Adds 1 for each 429, the answer to a request over the limit.
    for (const Answer& a : answers) limited += a.status == 429;
    if (trusted) {
      EXPECT_EQ(limited, 0);
    } else {
      EXPECT_GT(limited, 0) << "an untrusted peer's X-Forwarded-For must not lift its limit";
    }
  }
}
