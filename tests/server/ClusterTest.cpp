// Two zenmoor-server processes on one PostgreSQL and one Redis, as a deployment runs them: writes
// for the same players through both at once, a client alternating between them, one killed with
// SIGKILL under load, and the rankings in Redis rebuilt from PostgreSQL by the program's command.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <mutex>
#include <sstream>
#include <set>
#include <thread>

#include "server/ApiHandler.h"
#include "server/ClusterStore.h"
#include "server/RecordSchema.h"
#include "server/TlsCertificate.h"
#include "tests/server/StoreUnderTest.h"
#include "tests/support/BuildPaths.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

struct Reply {
  long status = 0;  // 0: no answer (refused, reset)
  std::string body;
};

// One request from the given loopback source address, so that each client has its own address
// bucket of the shared per-address limit.
Reply Send(const std::string& method, unsigned short port, const std::string& path, const std::string& body,
           const std::string& ca, const std::string& source = "127.0.0.1") {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=UTF-8");
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl, CURLOPT_INTERFACE, source.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

json RankQuery(const std::string& dappid, const std::string& ucode) {
  return {{"uid", 0}, {"ucode", ucode}, {"mobile", ""}, {"acode", "x"}, {"dappid", dappid}, {"ver", "0.1.0"},
          {"ch", "Ostrel"}, {"ver_code", "16"}, {"playMode", -1}, {"datas", nullptr}};
}

// What a ranking reply says, without the time of the answer.
std::string RankingOf(const Reply& reply) {
  json body = json::parse(reply.body, nullptr, false);
  if (!body.is_object()) return "not an object: " + reply.body;
  return body["datas"].dump() + " total " + body["total"].dump() + " mine " + body["myRanking"].dump();
}

// A deployment: the shared PostgreSQL and Redis, a fresh database and key prefix, a certificate
// and signing key, and server processes started on free ports.
class Deployment {
 public:
  Deployment() : settings(zmtest::FreshClusterSettings()) {
    std::string error;
    if (!EnsureSelfSigned(folder.File("tls"), tls, error)) throw std::runtime_error(error);
    std::ofstream(folder.File("signing.key")) << zmtest::kSigningKey << "\n";
    std::filesystem::permissions(folder.File("signing.key"), std::filesystem::perms::owner_read);
  }
  std::vector<std::string> StoreArguments() const {
    return {"--postgres", settings.postgres, "--redis", settings.redis, "--redis-prefix", settings.redisPrefix};
  }
  // Starts one more instance; its port.
  unsigned short Start() {
    std::vector<std::string> argv = {zmtest::BuildPath("server"), "--port", "0", "--cert", tls.certificate, "--key",
                                     tls.privateKey, "--signing-key-file", folder.File("signing.key")};
    for (auto& a : StoreArguments()) argv.push_back(a);
    const std::string out = folder.File("out" + std::to_string(instances.size()));
    instances.emplace_back(argv, out);
    zmtest::Child& child = instances.back();
    unsigned short port = 0;
    zmtest::WaitUntil(child, [&] {
      const std::string text = zmtest::ReadText(out), marker = "https://127.0.0.1:";
      const size_t at = text.find(marker);
      if (at == std::string::npos) return false;
      port = static_cast<unsigned short>(std::stoi(text.substr(at + marker.size())));
      return true;
    }, "zenmoor-server", out);
    return port;
  }
  // The program run once with the store's arguments; its exit status.
  int Command(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {zmtest::BuildPath("server")};
    for (auto& a : StoreArguments()) argv.push_back(a);
    for (auto& a : extra) argv.push_back(a);
    zmtest::Child child(argv, folder.File("command.log"));
    return child.Wait();
  }

  zmtest::TempFolder folder;
  ClusterSettings settings;
  TlsFiles tls;
  std::vector<zmtest::Child> instances;  // stopped (SIGKILL) when the test ends
};

}  // namespace

TEST(Cluster, TwoInstancesAgreeOnEveryWriteAndEveryRanking) {
  Deployment d;
  const unsigned short ports[2] = {d.Start(), d.Start()};
  const std::string ca = d.tls.certificate;
  constexpr int kClients = 6, kPlayers = 12, kRounds = 12;
  std::mutex mutex;
  std::map<std::string, long long> bestLevel, bestScore;  // acknowledged maxima per player
  std::atomic<int> acknowledged{0}, refused{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const std::string source = "127.0.0." + std::to_string(20 + c);
      for (int r = 0; r < kRounds; ++r) {
        // Every client writes every other player: the same players through both instances at once.
        const std::string ucode = "p" + std::to_string((c + r) % kPlayers);
        const unsigned short port = ports[(c + r) % 2];
        const int level = 1 + (c * 7 + r * 13) % 40;
        json user = zmtest::BattleUser(ucode, level, r, nullptr);
        user["pre_best_level"] = c;  // makes each body its own request
        zmtest::Sign(user, zmtest::kBattleSigned);
        const Reply registered = Send("POST", ports[(c + r + 1) % 2], "/api/Ostrel", user.dump(), ca, source);
        const int score = 100 + (c * 31 + r * 17) % 500;
        const Reply over = Send("POST", port, "/api/ParvelingGameOver", zmtest::ShootGameOver(ucode, score).dump(), ca, source);
        std::lock_guard lock(mutex);
        if (registered.status == 200) {
          // The reply is the merged record: never below what this client saw acknowledged.
          const long long merged = IntField(json::parse(registered.body), "best_level");
          EXPECT_GE(merged, level) << registered.body;
          bestLevel[ucode] = std::max(bestLevel[ucode], static_cast<long long>(level));
        } else {
          ++refused;
        }
        if (over.status == 200) {
          ++acknowledged;
          bestScore[ucode] = std::max(bestScore[ucode], static_cast<long long>(score));
        } else {
          ++refused;
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(refused, 0);

  auto store = zmtest::OpenCluster(d.settings);
  EXPECT_EQ(store->GameOverCount("shoot"), acknowledged.load());
  for (const auto& [ucode, level] : bestLevel)
    EXPECT_EQ(IntField(*store->FindUser("battle", ucode), "best_level"), level) << ucode;
  for (const auto& [ucode, score] : bestScore)
    EXPECT_EQ(*store->HeldScore("Parvel", ucode), static_cast<double>(score)) << ucode;

  // A client alternating between the instances reads one ranking.
  std::string seen[2];
  for (int i = 0; i < 6; ++i) {
    const std::string now = RankingOf(Send("GET", ports[i % 2], "/api/QueryRanking", RankQuery("Parvel", "p3").dump(), ca));
    if (i > 0) {
      EXPECT_EQ(now, seen[(i - 1) % 2]) << "instance " << i % 2;
    }
    seen[i % 2] = now;
  }
  const json ranking = json::parse(Send("GET", ports[0], "/api/QueryRanking", RankQuery("Parvel", "p3").dump(), ca).body);
  EXPECT_EQ(ranking["total"], static_cast<long long>(bestScore.size()));
  EXPECT_GT(ranking["myRanking"].get<long long>(), 0);

  // Redis loses everything; the instances serve on; the program's command fills it again from
  // PostgreSQL (as an instance that finds the rankings gone does by itself), and both answer as before.
  zmtest::SharedServices::Get().redis.DeleteKeys(d.settings.redisPrefix);
  EXPECT_EQ(Send("GET", ports[1], "/health", "", ca).status, 200);
  const int status = d.Command({"--rebuild-rankings"});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zmtest::ReadText(d.folder.File("command.log"));
  for (unsigned short port : ports) {
    EXPECT_EQ(Send("GET", port, "/health", "", ca).status, 200);
    EXPECT_EQ(RankingOf(Send("GET", port, "/api/QueryRanking", RankQuery("Parvel", "p3").dump(), ca)), seen[0]);
  }
}

TEST(Cluster, TheLimitPerAddressHoldsAcrossInstances) {
  Deployment d;
  const unsigned short ports[2] = {d.Start(), d.Start()};
  const auto start = std::chrono::steady_clock::now();
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c)
    clients.emplace_back([&, c] {
      for (int i = 0; i < 60; ++i)
        answered += Send("GET", ports[(c + i) % 2], "/api/QueryRanking", RankQuery("Parvel", "").dump(),
                         d.tls.certificate, "127.0.0.9").status == 200;
    });
  for (auto& client : clients) client.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One bucket for the address, wherever its requests land: the burst and what refilled meanwhile,
  // not twice that as two limits of their own would let through.
  EXPECT_LE(answered.load(), ApiHandler::kAddressBurst + ApiHandler::kAddressPerSecond * seconds + 1) << seconds << " s";
  EXPECT_GE(answered.load(), ApiHandler::kAddressBurst);
}

TEST(Cluster, KillingAnInstanceUnderLoadLosesNoAcknowledgedWrite) {
  Deployment d;
  const unsigned short ports[2] = {d.Start(), d.Start()};
  const std::string ca = d.tls.certificate;
  constexpr int kClients = 4, kEach = 60;
  std::atomic<int> sent{0};
  std::atomic<bool> killed{false};
  std::mutex mutex;
  std::vector<std::pair<std::string, int>> acknowledged;
  std::atomic<int> servedAfterKill{0}, lost{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const std::string source = "127.0.0." + std::to_string(40 + c);
      for (int i = 0; i < kEach; ++i) {
        const std::string ucode = std::string("k").append(std::to_string(c)).append("-").append(std::to_string(i));
        const int score = 1 + i;
        const std::string body = zmtest::ShootGameOver(ucode, score).dump();
        // The load balancer's part: a request the first instance did not answer goes to the other.
        Reply reply = Send("POST", ports[i % 2], "/api/ParvelingGameOver", body, ca, source);
        const bool afterKill = killed;
        if (reply.status == 0) reply = Send("POST", ports[(i + 1) % 2], "/api/ParvelingGameOver", body, ca, source);
        if (reply.status == 200) {
          std::lock_guard lock(mutex);
          acknowledged.emplace_back(ucode, score);
          if (afterKill) ++servedAfterKill;
        } else {
          ++lost;
        }
        if (++sent == kClients * kEach / 3) {
          ::kill(d.instances[0].pid(), SIGKILL);
          killed = true;
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_TRUE(killed);
  EXPECT_EQ(lost, 0) << "every request was answered by one instance or the other";
  EXPECT_GT(servedAfterKill, 0);
  EXPECT_EQ(Send("GET", ports[1], "/health", "", ca).status, 200);
  auto store = zmtest::OpenCluster(d.settings);
  EXPECT_EQ(store->GameOverCount("shoot"), static_cast<long long>(acknowledged.size()));
  for (const auto& [ucode, score] : acknowledged) {
    const auto held = store->HeldScore("Parvel", ucode);
    ASSERT_TRUE(held.has_value()) << ucode << " acknowledged but not ranked";
    EXPECT_EQ(*held, score) << ucode;
  }
}

namespace {

// Sums the request counters of an instance's metrics.
long long RequestsServed(unsigned short port, const std::string& ca) {
  const Reply metrics = Send("GET", port, "/metrics", "", ca);
  long long total = 0;
  std::istringstream lines(metrics.body);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("zenmoor_requests_total{endpoint=\"/api/", 0) == 0) total += std::stoll(line.substr(line.rfind(' ') + 1));
  return total;
}

}  // namespace

TEST(ClusterScript, StartsADeploymentThatServesThroughTheBalancerAndStopsAllOfIt) {
  zmtest::PostgresFolder folder;  // reachable by the PostgreSQL user when run as root
  const std::string dir = folder.File("cluster");
  const std::string script = zmtest::BuildPath("source") + "/scripts/server-cluster";
  ::setenv("ZM_SIGNING_KEY", zmtest::kSigningKey.c_str(), 1);
  auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/bash", script};
    argv.insert(argv.end(), args.begin(), args.end());
    zmtest::Child child(argv, folder.File("script.log"));
    return child.Wait();
  };
  // Whatever fails below, what the script started is stopped.
  struct StopAtEnd {
    std::function<int(const std::vector<std::string>&)> run;
    std::string dir;
    ~StopAtEnd() { run({"stop", "--dir", dir}); }
  } stopAtEnd{run, dir};
  const int started = run({"start", "--dir", dir, "--instances", "2", "--server", zmtest::BuildPath("server")});
  ASSERT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << zmtest::ReadText(folder.File("script.log"));
  std::vector<std::pair<std::string, pid_t>> started_pids;
  {
    std::istringstream lines(zmtest::ReadText(dir + "/pids"));
    std::string name;
    pid_t pid = 0;
    while (lines >> name >> pid) started_pids.emplace_back(name, pid);
  }
  ASSERT_EQ(started_pids.size(), 5u) << "PostgreSQL, Redis, two instances and HAProxy";
  const std::string url = zmtest::ReadText(dir + "/url"), ca = dir + "/tls/cert.pem";
  const unsigned short balancer = static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1)));
  const unsigned short instance[2] = {static_cast<unsigned short>(std::stoi(zmtest::ReadText(dir + "/instance-1.port"))),
                                      static_cast<unsigned short>(std::stoi(zmtest::ReadText(dir + "/instance-2.port")))};

  EXPECT_EQ(Send("POST", balancer, "/api/ParvelingGameOver", zmtest::ShootGameOver("via", 77).dump(), ca).status, 200);
  std::string first;
  for (int i = 0; i < 6; ++i) {
    const std::string now = RankingOf(Send("GET", balancer, "/api/QueryRanking", RankQuery("Parvel", "via").dump(), ca));
    if (i == 0) first = now;
    EXPECT_EQ(now, first);
  }
  EXPECT_NE(first.find("\"via\""), std::string::npos) << first;
  EXPECT_GT(RequestsServed(instance[0], ca), 0) << "the balancer spreads requests over both instances";
  EXPECT_GT(RequestsServed(instance[1], ca), 0);

  // One instance killed: the balancer sends everything to the other.
  ::kill(started_pids[2].second, SIGKILL);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Send("GET", balancer, "/api/QueryRanking", RankQuery("Parvel", "via").dump(), ca).status, 200) << i;

  const int stopped = run({"stop", "--dir", dir});
  EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << zmtest::ReadText(folder.File("script.log"));
  for (const auto& [name, pid] : started_pids) {
    // Gone, or a zombie its new parent has not reaped yet.
    const std::string stat = zmtest::ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    const bool gone = paren == std::string::npos || stat.compare(paren + 2, 1, "Z") == 0;
    EXPECT_TRUE(gone) << name << " " << pid << " still runs";
    if (!gone) ::kill(pid, SIGKILL);
  }
}
