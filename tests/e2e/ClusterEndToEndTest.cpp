// The game against the deployment beyond one machine: scripts/server-cluster starts PostgreSQL,
// Redis, two zenmoor-server instances and HAProxy; zenmoor --drive talks to HAProxy only. The
// registration, the ranking panel and the feedback dialog go through the balancer to either
// instance, what they stored is read back from PostgreSQL, and with one instance killed the game
// is still served.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "server/ClusterStore.h"
#include "server/PostgresPool.h"
#include "tests/e2e/E2eProcesses.h"
#include "tests/server/LocalServices.h"

using nlohmann::json;

namespace {

// Runs the game against a balanced cluster and checks both ends: what the player sees through the
// driver and what the database holds. Deployment starts the cluster with a script, learns its
// address, certificate and server process ids from files in the cluster's folder, and stops it
// when it is destroyed. The test goes from registration to ranking to feedback in an order that
// matters: the registration gives the ranking its third row, and one server is killed only after
// the ranking has been read.
class Deployment {
 public:
  // The key is set before the script starts so that the processes it launches can inherit it;
  // WriteGameConfig hands the same key to the game.
  Deployment() {
    ::setenv("ZM_SIGNING_KEY", zmtest::kSigningKey.c_str(), 1);
    const int status = Script({"start", "--dir", dir, "--instances", "2", "--server", zmtest::BuildPath("server")});
    started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // After a failed start the address, the certificate path and the process ids stay empty, so a
    // test must check `started` before it uses them.
    if (!started) return;
    const std::string url = zmtest::ReadText(dir + "/url");
    // Cuts the newline off the end: in "abc\n" the last other character is at 2, so three
    // characters are kept. For an empty file npos + 1 wraps to 0 and the address is empty.
    base = url.substr(0, url.find_last_not_of("\n") + 1);
    ca = dir + "/tls/cert.pem";
    std::istringstream lines(zmtest::ReadText(dir + "/pids"));
    std::string name;
    pid_t pid = 0;
    while (lines >> name >> pid)
      if (name == "zenmoor-server") instances.push_back(pid);
  }
  // Runs after a failed start too, so whatever did come up is asked to stop. The folder still
  // exists here, because members are destroyed after this body.
  ~Deployment() { Script({"stop", "--dir", dir}); }

  // Blocks until the script ends and returns the raw wait status, which the caller has to take
  // apart with WIFEXITED and WEXITSTATUS.
  int Script(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/bash", zmtest::BuildPath("source") + "/scripts/server-cluster"};
    argv.insert(argv.end(), args.begin(), args.end());
    zmtest::Child child(argv, folder.File("script.log"));
    return child.Wait();
  }
  // The deployment's store, as an operator's tool would open it.
  std::unique_ptr<Zenmoor::Server::ClusterStore> Store() {
    Zenmoor::Server::ClusterSettings settings;
    std::string error;
    // A libpq host that is a path names a directory of Unix sockets; the port then only selects
    // the socket file in it.
    Zenmoor::Server::BuildConnectionString("host=" + dir + "/pg port=5432 user=zm dbname=zenmoor", "",
                                           settings.postgres, error);
    settings.redis = dir + "/redis/redis.sock";
    auto store = std::make_unique<Zenmoor::Server::ClusterStore>(settings);
    // A failure is recorded without ending the test, and the unopened store is still returned.
    if (!store->Open(error)) ADD_FAILURE() << error;
    return store;
  }
  std::string WriteGameConfig(const zmtest::TempFolder& gameFolder) const {
    // The address has to end in a slash, since the path is appended as it is.
    const std::string api = base + "api/";
    json config;
    config["server"] = {{"api1", base}, {"api2", api}, {"api3", api}, {"api4", api},
                        {"indie_ranking", api + "IndieQueryRanking"}, {"sign_key", zmtest::kSigningKey}};
    config["net"] = {{"ca_file", ca}};
    const std::string path = gameFolder.File("config.json");
    std::ofstream(path) << config.dump(2);
    return path;
  }

  // Must stay declared before `dir`, whose initializer uses it: members are initialized in the
  // order of declaration.
  zmtest::PostgresFolder folder;  // reachable by the PostgreSQL user when run as root
  std::string dir = folder.File("cluster");
  bool started = false;
  std::string base, ca;
  std::vector<pid_t> instances;
};

// Gives "" for an object that is missing or has no text, so a comparison fails with a readable
// value instead of throwing.
std::string LabelOf(zme2e::Game& game, const std::string& path) { return game.Find(path).value("text", ""); }

}  // namespace

TEST(ClusterEndToEnd, TheGameRegistersRanksAndSendsFeedbackThroughTheBalancer) {
  Deployment deployment;
  ASSERT_TRUE(deployment.started) << zmtest::ReadText(deployment.folder.File("script.log"));
  ASSERT_EQ(deployment.instances.size(), 2u);
  // Declared before the game so that it is destroyed after it, when the program no longer uses its
  // files.
  zmtest::TempFolder gameFolder;
  zme2e::Game game(gameFolder, deployment.WriteGameConfig(gameFolder));

  ASSERT_TRUE(game.WaitForScene("MainHome", 15)) << "scene: " << game.Scene();
  ASSERT_TRUE(game.WaitForActive("Canvas/StartButton", 3));
  ASSERT_TRUE(game.Click("Canvas/StartButton").value("ok", false));
  ASSERT_TRUE(game.WaitForScene("BattleMain", 10));
  ASSERT_TRUE(game.WaitForActive("Canvas/login/ChallengeButton", 3));
  ASSERT_TRUE(game.Click("Canvas/login/ChallengeButton").value("ok", false));
  ASSERT_TRUE(game.WaitForActive("Canvas/UpdateController", 2));
  const std::string card = "Canvas/UpdateController/Card/";
  ASSERT_TRUE(game.Type(card + "NickName", "集群玩家").value("ok", false));
  ASSERT_TRUE(game.Click(card + "Girl").value("ok", false));
  ASSERT_TRUE(game.Click(card + "OkButton").value("ok", false));
  ASSERT_TRUE(game.WaitForServer([&] { return !game.Find("Canvas/UpdateController").value("ok", false); }))
      << "the dialog closes when the registration completes";

  auto store = deployment.Store();
  // The preference holds the user record as a JSON text of its own, hence the second parse. The
  // code in it is the key under which the server stored the player.
  const json prefs = game.Send({{"cmd", "prefs.get"}, {"key", "OstrelUser"}});
  const json local = json::parse(prefs.value("value", "{}"), nullptr, false);
  const std::string code = local.value("ucode", "");
  ASSERT_FALSE(code.empty()) << prefs.dump();
  const auto stored = store->FindUser("battle", code);
  ASSERT_TRUE(stored.has_value()) << "no battle user " << code << " in PostgreSQL";
  EXPECT_EQ((*stored)["name"], "集群玩家");

  // Other players' game-overs, through the balancer too.
  for (const auto& [ucode, level] : std::vector<std::pair<std::string, int>>{{"bob", 9}, {"alice", 4}}) {
    // Level 9 is to put bob above alice with 4, and the newly registered player below both.
    json over = {{"ucode", ucode}, {"acode", "a-" + ucode}, {"mobile", ""}, {"dappid", "Ostrel"}, {"model", 0},
                 {"score", 0}, {"best_score", 0}, {"pre_best_score", 0}, {"level", level}, {"best_level", level},
                 {"pre_best_level", 0}, {"subid", nullptr}};
    // Signed last, once the fields are complete, so that the signature belongs to the body that is
    // sent.
    zmtest::Sign(over, zmtest::kBattleSigned);
    auto r = zmtest::Request("POST", deployment.base + "api/OstrelGameOver", over.dump(), deployment.ca);
    ASSERT_EQ(r.status, 200) << r.error << r.body;
  }
  ASSERT_TRUE(game.WaitForActive("Canvas/login/Tools/RankButton", 3));
  ASSERT_TRUE(game.Click("Canvas/login/Tools/RankButton").value("ok", false));
  const std::string list = "Canvas/Ranks/Card/List/Content/";
  // Rows count from 0, so waiting for row 2 means the third is there before the names are
  // compared.
  ASSERT_TRUE(game.WaitForServerActive(list + "rankItem-2"));
  EXPECT_EQ(LabelOf(game, list + "rankItem-0/Name"), "bob");
  EXPECT_EQ(LabelOf(game, list + "rankItem-1/Name"), "alice");
  EXPECT_EQ(LabelOf(game, list + "rankItem-2/Name"), "集群玩家");
  ASSERT_TRUE(game.Click("Canvas/Ranks/Card/CloseButton").value("ok", false));
  game.Frames(2);

  // One instance killed: the balancer takes the game's requests to the other.
  ::kill(deployment.instances[0], SIGKILL);
  const std::string feedback = "Canvas/AdviseController/Card/";
  ASSERT_TRUE(game.Click("Canvas/login/Tools/FeedbackButton").value("ok", false));
  ASSERT_TRUE(game.WaitForActive("Canvas/AdviseController", 2));
  ASSERT_TRUE(game.Type(feedback + "Question", "两台服务器").value("ok", false));
  ASSERT_TRUE(game.Type(feedback + "Contact", "qq 1").value("ok", false));
  ASSERT_TRUE(game.Click(feedback + "SubmitButton").value("ok", false));
  const std::string toast = "Canvas/Show/background/messagesText";
  EXPECT_TRUE(game.WaitForServer([&] { return LabelOf(game, toast) == "提交成功!"; })) << LabelOf(game, toast);
  const auto messages = store->Messages();
  // Exactly one: a message stored twice on its way through the balancer would fail here as well.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].question, "两台服务器");
  EXPECT_EQ(WEXITSTATUS(game.Quit()), 0);
}
