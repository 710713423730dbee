// The whole app against the real server: zenmoor --drive and zenmoor-server, both started here on
// 127.0.0.1, with a config.json that points the game at the server and trusts its certificate.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/E2eProcesses.h"

using nlohmann::json;

namespace {

// Keys the game reads for the server, the signing key and the CA file.
std::string WriteConfig(const zmtest::TempFolder& folder, const zme2e::Server& server) {
  const std::string api = server.Base() + "api/";
  json config;
  config["server"] = {{"api1", server.Base()}, {"api2", api}, {"api3", api}, {"api4", api},
                      {"indie_ranking", api + "IndieQueryRanking"}, {"sign_key", zmtest::kSigningKey}};
  config["net"] = {{"ca_file", server.caFile}};
  const std::string path = folder.File("config.json");
  std::ofstream(path) << config.dump(2);
  return path;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.port, 0) << "zenmoor-server did not start";
    game = std::make_unique<zme2e::Game>(folder, WriteConfig(folder, server));
  }
  void TearDown() override {
    if (game) EXPECT_EQ(WEXITSTATUS(game->Quit()), 0);
  }

  // Ranking rows put on the server directly, as other players' game-overs.
  void SeedClassicRanking(const std::vector<std::pair<std::string, int>>& rows) {
    for (const auto& [ucode, score] : rows) {
      json over = {{"ucode", ucode}, {"acode", "a-" + ucode}, {"mobile", ""}, {"dappid", "Ostrel"},
                   {"model", 1}, {"score", score}, {"best_score", score}, {"pre_best_score", 0},
                   {"level", 1}, {"best_level", 1}, {"pre_best_level", 0}, {"subid", nullptr}};
      zmtest::Sign(over, zmtest::kBattleSigned);
      auto r = zmtest::Request("POST", server.Base() + "api/OstrelGameOver", over.dump(), server.caFile);
      ASSERT_EQ(r.status, 200) << r.error << r.body;
    }
  }

  zmtest::TempFolder folder;
  zme2e::Server server{folder};
  std::unique_ptr<zme2e::Game> game;
};

}  // namespace

TEST_F(EndToEnd, FirstLaunchReachesTheBattleHome) {
  ASSERT_TRUE(game->WaitForScene("MainHome", 15)) << "scene: " << game->Scene();
  ASSERT_TRUE(game->WaitForActive("Canvas/StartButton", 3));
  json click = game->Click("Canvas/StartButton");
  ASSERT_TRUE(click.value("ok", false)) << click.dump();
  EXPECT_TRUE(game->WaitForScene("BattleMain", 10)) << "scene: " << game->Scene();
}
