/*
 * Runs the HTTPS server end to end over real TLS connections, first inside the test process and
 * then as a separate program. RunningServer builds store, handler and server on top of each other
 * and serves on a second thread, while the test thread acts as the client and verifies the server
 * with the certificate just made. ServerProcess forks and executes the built program instead,
 * learns the port from the first line it prints, and lets tests signal it and inspect its exit or
 * its database file. Servers here bind port 0, so the system picks a free port that has to be read
 * back before a client can connect.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "server/ApiHandler.h"
#include "server/SqliteStore.h"
#include "server/HttpsServer.h"
#include "server/TlsCertificate.h"
#include "tests/server/FrontTestUtil.h"
#include "tests/server/ServerTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

// A server on 127.0.0.1 with a fresh certificate, serving on its own thread.
class RunningServer {
 public:
  // The steps depend on each other: Start needs the certificate paths that EnsureSelfSigned fills
  // in, and the thread comes last because Run works on a started server. The checks are EXPECT
  // because the ASSERT macros return from the function, which a constructor does not allow.
  RunningServer(const zmtest::TempFolder& folder, const std::string& dataFile, FrontOptions limits = {})
      : server(handler, limits) {
    std::string error;
    EXPECT_TRUE(EnsureSelfSigned(folder.File("tls"), tls, error)) << error;
    EXPECT_TRUE(store.Open(dataFile, error)) << error;
    EXPECT_TRUE(server.Start("127.0.0.1", 0, tls, error)) << error;
    thread = std::thread([this] { server.Run(); });
  }
  // Stop is called from the test's thread to make Run return on the other one. The join has to
  // finish before the members are destroyed, since Run still uses them, and destroying a joinable
  // std::thread ends the whole process.
  ~RunningServer() {
    server.Stop();
    thread.join();
  }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server.port()) + path;
  }

  // Declaration order matters from here on: handler is constructed from store and server from
  // handler, and destruction runs the other way round, so nothing goes away before what was built
  // on it.
  TlsFiles tls;
  SqliteStore store;
  ApiHandler handler{store, zmtest::kSigningKey};
  HttpsServer server;
  std::thread thread;
};

namespace asio = boost::asio;

using zmtest::RawExchange;
using zmtest::TlsClient;

}  // namespace

TEST(HttpsServer, ServesTheApiOverVerifiedTls) {
  zmtest::TempFolder folder;
  RunningServer running(folder, folder.File("data.db"));

  json user = zmtest::BattleUser("u7", 3, 4, "Mei");
  auto post = zmtest::Request("POST", running.Url("/api/Ostrel"), user.dump(), running.tls.certificate,
                              {"Content-Type: application/json; charset=UTF-8", "Authorization: null"});
  ASSERT_EQ(post.status, 200) << post.error << post.body;
  EXPECT_EQ(json::parse(post.body)["best_level"], 3);
  // The game-over reports level 3 as a new best over level 2, for the same user and dappid as the
  // post above, so the ranking queried below has exactly one entry to show.
  json over = {{"ucode", "u7"}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Ostrel"}, {"model", 0},
               {"score", 0}, {"best_score", 0}, {"pre_best_score", 0}, {"level", 3}, {"best_level", 3},
               {"pre_best_level", 2}};
  // Signing comes after the signed fields have their values; changing one of them afterwards would
  // leave a signature that no longer matches.
  zmtest::Sign(over, zmtest::kBattleSigned);
  auto won = zmtest::Request("POST", running.Url("/api/OstrelGameOver"), over.dump(), running.tls.certificate);
  ASSERT_EQ(won.status, 200) << won.error << won.body;

  // The ranking query is a GET whose JSON body must reach the server.
  json query = {{"dappid", "Ostrel"}, {"playMode", -1}, {"ucode", "u7"}};
  auto get = zmtest::Request("GET", running.Url("/api/IndieQueryRanking"), query.dump(), running.tls.certificate);
  ASSERT_EQ(get.status, 200) << get.error << get.body;
  json ranks = json::parse(get.body);
  ASSERT_EQ(ranks["datas"].size(), 1u);
  EXPECT_EQ(ranks["datas"][0]["name"], "Mei");
  EXPECT_EQ(ranks["myRanking"], 1);

  // Without the certificate as a trusted CA the client refuses the server.
  auto untrusted = zmtest::Request("GET", running.Url("/api/QueryRanking"), query.dump(), "/nonexistent-ca.pem");
  // Status 0 means that no HTTP answer arrived at all, as opposed to an error status sent by the
  // server.
  EXPECT_EQ(untrusted.status, 0);
}

TEST(HttpsServer, AnswersBrokenRequestsAndKeepsServing) {
  zmtest::TempFolder folder;
  RunningServer running(folder, ":memory:");
  const unsigned short port = running.server.port();

  std::string garbage = RawExchange(port, running.tls.certificate, "NOT HTTP AT ALL\r\n\r\n");
  EXPECT_NE(garbage.find("400"), std::string::npos) << garbage;

  // Ten bytes over the limit is enough to cross it, and the Content-Length below states the true
  // size, so the request is well formed apart from being too large.
  std::string huge(HttpsServer::kBodyLimit + 10, 'x');
  std::string tooLarge = RawExchange(port, running.tls.certificate,
                                     "POST /api/Message HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                         std::to_string(huge.size()) + "\r\n\r\n" + huge);
  // Only the first 200 characters go into the failure message, to keep a long reply out of the
  // log.
  EXPECT_NE(tooLarge.find("413"), std::string::npos) << tooLarge.substr(0, 200);

  // A valid request on a new connection shows that neither of the two bad ones stopped the serving
  // thread.
  auto after = zmtest::Request("GET", running.Url("/api/QueryRanking"), R"({"dappid":"Parvel"})",
                               running.tls.certificate);
  EXPECT_EQ(after.status, 200) << after.error;
}

TEST(HttpsServer, AnswersPipelinedRequestsInOrder) {
  zmtest::TempFolder folder;
  RunningServer running(folder, ":memory:");
  // Builds one request as raw text. Content-Length is what separates a body from the request right
  // behind it: {"dappid":"Ostrel"} counts 19 bytes, and the next GET starts at the 20th. Only the
  // last request asks to close, since after such a request the server need not answer any more.
  auto get = [](const std::string& dappid, bool last) {
    const std::string body = json{{"dappid", dappid}}.dump();
    return "GET /api/QueryRanking HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + (last ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
  };
  // All three requests are handed over as one string, so the later ones do not wait for the
  // earlier answers.
  const std::string reply = RawExchange(running.server.port(), running.tls.certificate,
                                        get("Ostrel", false) + get("Parvel", false) + get("Ostrel_Wind", true));
  // The closing quote is part of the search text; without it "Ostrel" would also match inside
  // "Ostrel_Wind".
  const size_t first = reply.find("\"dappid\":\"Ostrel\"");
  const size_t second = reply.find("\"dappid\":\"Parvel\"");
  const size_t third = reply.find("\"dappid\":\"Ostrel_Wind\"");
  // These have to be fatal: npos is the largest size_t, so a missing last answer would still pass
  // the order comparisons below.
  ASSERT_NE(first, std::string::npos) << reply;
  ASSERT_NE(second, std::string::npos) << reply;
  ASSERT_NE(third, std::string::npos) << reply;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  size_t answers = 0;
  // Walks over the status lines, moving on by one character after each hit so the same one is not
  // found again. The 12 characters compared are exactly "HTTP/1.1 200".
  for (size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1)) {
    EXPECT_EQ(reply.compare(at, 12, "HTTP/1.1 200"), 0) << reply.substr(at, 40);
    ++answers;
  }
  EXPECT_EQ(answers, 3u) << reply;
}

TEST(HttpsServer, ConnectionsBeyondTheCapAreClosedAndTheServerKeepsServing) {
  zmtest::TempFolder folder;
  RunningServer running(folder, ":memory:", FrontOptions{2});
  const unsigned short port = running.server.port();
  const std::string& ca = running.tls.certificate;
  // Held by pointer so that this connection can be closed in the middle of the test, while the
  // second stays open to the end.
  auto first = std::make_unique<TlsClient>(port, ca);
  TlsClient second(port, ca);
  // Handshake returns an error code that converts to true on failure, so a false result is
  // success.
  ASSERT_FALSE(first->Handshake());
  ASSERT_FALSE(second.Handshake());
  EXPECT_EQ(running.server.openConnections(), 2u);

  TlsClient third(port, ca);
  EXPECT_TRUE(third.Handshake()) << "a third connection is closed, not served";

  first.reset();  // a slot frees once the server has seen the close
  while (running.server.openConnections() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The second client still holds one of the two slots, so this request is served only if the slot
  // of the first was really given back.
  auto r = zmtest::Request("GET", running.Url("/api/QueryRanking"), R"({"dappid":"Parvel"})", ca);
  EXPECT_EQ(r.status, 200) << r.error;
}

TEST(HttpsServer, OffersOnlyAeadSuites) {
  zmtest::TempFolder folder;
  RunningServer running(folder, ":memory:");
  struct Case {
    const char* ciphers;  // TLS 1.2 suites the client offers
    bool served;
  };
  // The first row lists several CBC suites at once, so its refusal covers all three. The other
  // rows offer a single suite each, which shows that each one is accepted by itself.
  const Case cases[] = {
      {"ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES256-SHA:ECDHE-ECDSA-AES128-SHA", false},  // CBC
      {"ECDHE-ECDSA-AES128-GCM-SHA256", true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", true},
  };
  for (const Case& c : cases) {
    TlsClient client(running.server.port(), running.tls.certificate);
    // OpenSSL configures TLS 1.3 suites apart from this cipher list, so without the cap the CBC
    // client could still agree on TLS 1.3 and be served. The limit is set on the stream as well
    // because an SSL object takes over its context's settings when it is created.
    SSL_CTX_set_max_proto_version(client.ctx.native_handle(), TLS1_2_VERSION);
    SSL_set_max_proto_version(client.stream.native_handle(), TLS1_2_VERSION);
    // OpenSSL returns 1 when at least one named suite could be selected. Checking it keeps a
    // misspelt or unsupported name from looking like a refusal by the server.
    ASSERT_EQ(SSL_set_cipher_list(client.stream.native_handle(), c.ciphers), 1);
    EXPECT_EQ(!client.Handshake(), c.served) << c.ciphers;
  }
}

TEST(HttpsServer, RefusesAPrivateKeyOthersCanRead) {
  zmtest::TempFolder folder;
  TlsFiles tls;
  std::string error;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("tls"), tls, error)) << error;
  // The add option keeps the permissions already there and only adds reading for others; the
  // default would replace them all.
  std::filesystem::permissions(tls.privateKey, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  SqliteStore store;
  ApiHandler handler(store, zmtest::kSigningKey);
  HttpsServer server(handler);
  EXPECT_FALSE(server.Start("127.0.0.1", 0, tls, error));
  // Checks the reason as well, since Start could also return false for something unrelated to the
  // permissions.
  EXPECT_NE(error.find("other users"), std::string::npos) << error;
}

TEST(TlsCertificate, AnExpiredOrExpiringSelfSignedCertificateIsMadeAnew) {
  zmtest::TempFolder folder;
  TlsFiles tls;
  std::string error;
  struct Case {
    int days;  // validity of the certificate already there
    bool renewed;
  };
  // Already expired, expiring within the week, and good for longer. The 30-day certificate is to
  // be kept unchanged, and it still meets the check at the end for more than 7 days, that is
  // 604800 seconds.
  const Case cases[] = {{-1, true}, {3, true}, {30, false}};
  for (const Case& c : cases) {
    // Starts each case from nothing. Otherwise the 3-day case would find the certificate renewed
    // in the -1 case, which may be kept, and would never get its own short validity.
    std::filesystem::remove_all(folder.File("tls"));
    ASSERT_TRUE(EnsureSelfSigned(folder.File("tls"), tls, error, c.days)) << error;
    std::ifstream in(tls.certificate);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    // Same folder, but without a validity given: this call finds the certificate of the case and
    // decides whether to keep it.
    ASSERT_TRUE(EnsureSelfSigned(folder.File("tls"), tls, error)) << error;
    std::ifstream again(tls.certificate);
    const std::string after((std::istreambuf_iterator<char>(again)), {});
    EXPECT_EQ(before != after, c.renewed) << c.days;
    EXPECT_GT(*SecondsToExpiry(tls.certificate), 7 * 86400) << c.days;
  }
}

TEST(HttpsServer, DataSurvivesARestart) {
  zmtest::TempFolder folder;
  const std::string data = folder.File("data.db");
  {
    // The inner block ends the first server completely, thread joined and store destroyed, before
    // the second one opens the same data file.
    RunningServer running(folder, data);
    auto r = zmtest::Request("POST", running.Url("/api/Ostrel"), zmtest::BattleUser("keep", 6, 9, "K").dump(),
                             running.tls.certificate);
    ASSERT_EQ(r.status, 200) << r.error;
  }
  RunningServer again(folder, data);
  // Sends a lower level and no name on purpose: the expected 6 and "K" can then only come from
  // what the first server stored.
  auto r = zmtest::Request("POST", again.Url("/api/Ostrel"), zmtest::BattleUser("keep", 1, 1, nullptr).dump(),
                           again.tls.certificate);
  ASSERT_EQ(r.status, 200) << r.error;
  json merged = json::parse(r.body);
  EXPECT_EQ(merged["best_level"], 6);
  EXPECT_EQ(merged["name"], "K");
}

TEST(ServerProgram, PrintsItsPortServesAndStopsOnSigterm) {
  zmtest::TempFolder folder;
  {
    // The block closes the stream, which flushes the key to disk before the program is started to
    // read it.
    std::ofstream key(folder.File("signing.key"));
    key << zmtest::kSigningKey << "\n";
  }
  std::filesystem::permissions(folder.File("signing.key"), std::filesystem::perms::owner_read);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string& exe = zmtest::BuildPath("server");
  pid_t pid = fork();
  if (pid == 0) {
    // The program's standard output becomes the write end of the pipe. The two original
    // descriptors are closed afterwards, as the duplicate is enough.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string keyFile = folder.File("signing.key"), tls = folder.File("tls"), data = folder.File("s.db");
    execl(exe.c_str(), exe.c_str(), "--port", "0", "--self-signed", tls.c_str(), "--data", data.c_str(),
          "--signing-key-file", keyFile.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child at once, so it neither runs the rest of
    // the tests a second time nor flushes output buffers copied from the parent.
    _exit(127);
  }
  // The parent must give up its own write end; otherwise fgets would wait forever, instead of
  // seeing the end of the output, if the program died without printing.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
  const std::string text = line;
  const std::string marker = "https://127.0.0.1:";
  ASSERT_NE(text.find(marker), std::string::npos) << text;
  const int port = std::stoi(text.substr(text.find(marker) + marker.size()));
  EXPECT_GT(port, 0);

  json feedback = {{"ucode", "p"}, {"dappid", "message"}, {"q", "hello"}};
  zmtest::Sign(feedback, {"ucode", "dappid"});
  auto r = zmtest::Request("POST", "https://127.0.0.1:" + std::to_string(port) + "/api/Message", feedback.dump(),
                           folder.File("tls/cert.pem"));
  EXPECT_EQ(r.status, 200) << r.error << r.body;

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Closed only after the program has ended, because writing to a pipe without a reader would
  // raise SIGPIPE in it.
  fclose(lines);
  // Tells a normal exit from death by the signal itself: a program without a SIGTERM handler would
  // fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The program on a free port of 127.0.0.1 with a self-signed certificate; killed if a test fails.
struct ServerProcess {
  // Failures are not reported from here: on any early return, or when the address is not found in
  // the first line, port stays 0, and the tests check it before they go on.
  explicit ServerProcess(const zmtest::TempFolder& folder) {
    const std::string keyFile = folder.File("signing.key");
    std::ofstream(keyFile) << zmtest::kSigningKey << "\n";
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    caFile = folder.File("tls/cert.pem");
    int out[2];
    if (pipe(out) != 0) return;
    const std::string& exe = zmtest::BuildPath("server");
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string tls = folder.File("tls"), data = folder.File("s.db");
      execl(exe.c_str(), exe.c_str(), "--port", "0", "--self-signed", tls.c_str(), "--data", data.c_str(),
            "--signing-key-file", keyFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    lines = fdopen(out[0], "r");
    char line[256] = {};
    // Blocks until the program prints its first line, which doubles as the sign that it is up; end
    // of output means it died first.
    if (!fgets(line, sizeof line, lines)) return;
    const std::string text = line, marker = "https://127.0.0.1:";
    if (text.find(marker) != std::string::npos)
      port = static_cast<unsigned short>(std::stoi(text.substr(text.find(marker) + marker.size())));
  }
  ~ServerProcess() {
    // The test for a positive pid matters beyond a failed fork, since kill with 0 or -1 addresses
    // whole groups of processes. The waitpid reaps the child so that no zombie remains.
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    if (lines) fclose(lines);
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

  // Positive while a child needs reaping. A test that waits for the child itself sets this back to
  // 0, so that the destructor does not signal a number the system may have given to another
  // process.
  pid_t pid = 0;
  // Stays open for the life of the object, so the program can go on printing without losing its
  // reader.
  FILE* lines = nullptr;
  unsigned short port = 0;
  std::string caFile;
};

TEST(ServerProgram, KilledUnderLoadKeepsEveryAnsweredWrite) {
  // Game-overs from several clients at once, the program killed (SIGKILL) in the middle of them:
  // every one answered as stored is in the file afterwards, ranked, since an answer comes only
  // after the commit of its batch has been synced.
  zmtest::TempFolder folder;
  ServerProcess server(folder);
  ASSERT_NE(server.port, 0);
  constexpr int kClients = 4, kEach = 40;  // within the per-address burst
  // Counts finished requests whatever their outcome; those after the kill fail but are counted
  // too.
  std::atomic<int> sent{0};
  std::atomic<bool> killed{false};
  std::mutex mutex;
  std::vector<std::pair<std::string, int>> answered;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        const std::string ucode = std::string("k").append(std::to_string(c)).append("-").append(std::to_string(i));
        // Each request has its own user and a score derived from i, so a stored value can be
        // checked exactly: client 2 at i = 17 sends "k2-17" with 27.
        json over = {{"ucode", ucode}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Parvel"}, {"type", 0},
                     {"score", 10 + i}, {"best_score", 10 + i}, {"pre_best_score", 0}};
        zmtest::Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
        const auto reply = zmtest::Request("POST", server.Url("/api/ParvelingGameOver"), over.dump(), server.caFile);
        if (reply.status == 200) {
          std::lock_guard lock(mutex);
          answered.emplace_back(ucode, 10 + i);
        }
        // Of 160 requests the 80th to finish triggers the kill. The atomic increment hands each
        // value to one thread only, and its answer has been recorded above before it is counted.
        if (++sent == kClients * kEach / 2 && !killed.exchange(true)) ::kill(server.pid, SIGKILL);
      }
    });
  }
  // After the joins no other thread touches the list of answers, so it is read below without the
  // mutex.
  for (auto& client : clients) client.join();
  ASSERT_TRUE(killed);
  // The process has to be gone before its database is opened here; kill only sends the signal and
  // does not wait.
  waitpid(server.pid, nullptr, 0);
  server.pid = 0;
  // 80 - 4 = 76, which leaves room for one unanswered request per client around the kill.
  ASSERT_GE(answered.size(), static_cast<size_t>(kClients * kEach / 2 - kClients)) << "answered before the kill";
  EXPECT_LT(answered.size(), static_cast<size_t>(kClients * kEach)) << "the kill came before the end";

  SqliteStore store;
  std::string error;
  ASSERT_TRUE(store.Open(folder.File("s.db"), error)) << error;
  store.LoadRankings();
  // At least, not exactly: a game-over may have been committed just before the kill without its
  // answer getting out.
  EXPECT_GE(store.GameOverCount("shoot"), static_cast<long long>(answered.size()));
  for (const auto& [ucode, score] : answered) {
    const auto held = store.HeldScore("Parvel", ucode);
    ASSERT_TRUE(held.has_value()) << ucode << " answered but not stored";
    EXPECT_EQ(*held, score) << ucode;
  }
}

TEST(ServerProgram, ReportsHealthAndMetricsAndFinishesARequestUnderWayOnSigterm) {
  zmtest::TempFolder folder;
  ServerProcess server(folder);
  ASSERT_GT(server.port, 0);

  auto health = zmtest::Request("GET", server.Url("/health"), "", server.caFile);
  EXPECT_EQ(health.status, 200) << health.error;
  EXPECT_EQ(json::parse(health.body, nullptr, false)["status"], "ok") << health.body;
  json feedback = {{"ucode", "p"}, {"dappid", "message"}, {"q", "hello"}};
  zmtest::Sign(feedback, {"ucode", "dappid"});
  ASSERT_EQ(zmtest::Request("POST", server.Url("/api/Message"), feedback.dump(), server.caFile).status, 200);
  auto metrics = zmtest::Request("GET", server.Url("/metrics"), "", server.caFile);
  EXPECT_EQ(metrics.status, 200) << metrics.error;
  // The newline after a value pins it, so that 1 does not match 10 or 17. The count is 1 because a
  // single message has been posted so far.
  for (const char* line : {"zenmoor_requests_total{endpoint=\"/api/Message\",status=\"200\"} 1\n",
                           "# TYPE zenmoor_connections_open gauge\n", "zenmoor_ranking_entries{ranking=\"Parvel\"} 0\n"})
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line << " in\n" << metrics.body;

  // A request half sent when SIGTERM comes is still read, answered and closed; then the program ends.
  feedback["q"] = "sent while stopping";
  zmtest::Sign(feedback, {"ucode", "dappid"});
  const std::string body = feedback.dump();
  const std::string head = "POST /api/Message HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  TlsClient client(server.port, server.caFile);
  ASSERT_FALSE(client.Handshake());
  // The head announces the full length but only 10 bytes of the body follow, which keeps this
  // request unfinished until the rest is sent below.
  asio::write(client.stream, asio::buffer(head + body.substr(0, 10)));
  // Written is not yet read: the signal goes once the server has the head and waits for the body.
  while (zmtest::Request("GET", server.Url("/metrics"), "", server.caFile)
             .body.find("\nzenmoor_requests_receiving 1\n") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(server.pid, SIGTERM);
  for (;;) {  // stopped accepting: the signal has been taken
    // Each round uses a new socket, which closes at the end of the round. Sending the rest of the
    // body before the signal has been taken would only test an ordinary request.
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    boost::system::error_code ec;
    probe.connect({asio::ip::make_address("127.0.0.1"), server.port}, ec);
    if (ec) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  asio::write(client.stream, asio::buffer(body.substr(10)));
  std::string reply;
  char chunk[4096];
  boost::system::error_code ec;
  // Reads until the server closes the connection, which sets the error code; a last read that
  // fails adds 0 bytes.
  while (!ec) {
    const size_t n = client.stream.read_some(asio::buffer(chunk), ec);
    reply.append(chunk, n);
  }
  // rfind with position 0 can match only at the very start, so this checks that the reply begins
  // with the status line.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_NE(reply.find("sent while stopping"), std::string::npos) << reply;
  client.stream.next_layer().close();  // the server's TLS close needs no answer to finish
  int status = 0;
  waitpid(server.pid, &status, 0);
  server.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServerProgram, RefusesToStartWithoutASigningKey) {
  zmtest::TempFolder folder;
  // env -u removes the variable for this command only, so that a key set where the tests run
  // cannot let the program start.
  const std::string cmd = std::string("env -u ZM_SIGNING_KEY ") + zmtest::BuildPath("server") + " --port 0 --self-signed " +
                          folder.File("tls") + " --data " + folder.File("d.db") + " 2>/dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // The exact code matters: a shell that cannot find the program exits with 127, which must not
  // pass as a refusal.
  EXPECT_EQ(WEXITSTATUS(status), 2);
}
