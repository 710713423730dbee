// One shooter game played through the driver from the board game's home: the shooter button opens
// "ShootingMain", play starts by itself, the player is dragged under falling coins, balls are shot
// down, a missile is launched, a ball gets past the player and the game ends; a reload of the scene
// plays again at once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/e2e/E2eProcesses.h"

using nlohmann::json;

namespace {

// Drives a real game process with JSON commands against a real server process and judges each step
// by the state the game reports. The fixture starts the server first, writes a config for it and
// launches the game on that; TearDown quits the game and checks its exit code. The test is one
// long session: each block starts from the state the block before it left, so their order matters.
class ShootPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.port, 0) << "zenmoor-server did not start";
    game = std::make_unique<zme2e::Game>(folder, zme2e::WriteGameConfig(folder, server));
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, and then there is no game to quit.
    if (game) {
      EXPECT_EQ(WEXITSTATUS(game->Quit()), 0);
    }
  }
  json State() { return game->Send({{"cmd", "shoot.state"}}); }
  // Drags the player by (dx, dy) screen pixels over a few frames.
  void DragPlayer(double dx, double dy = 0) {
    // The position is looked up afresh for each drag, because the drag has to start on the player
    // wherever it is now.
    json player = game->Find("GameMain/Player");
    ASSERT_TRUE(player.value("ok", false)) << player.dump();
    const auto screen = player["screen"];
    const double x = screen[0], y = screen[1];
    json r = game->Send({{"cmd", "drag"}, {"from", {x, y}}, {"to", {x + dx, y + dy}}, {"frames", 6}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
  }

  // Members are built in this order and destroyed in reverse: the server needs the folder, and the
  // game goes before both.
  zmtest::TempFolder folder;
  zme2e::Server server{folder};
  std::unique_ptr<zme2e::Game> game;
};

TEST_F(ShootPlay, FromTheHomeButtonToAGameOverAndAnImmediateReplay) {
  {
    SCOPED_TRACE("home: a nickname first, then the shooter button opens ShootingMain");
    ASSERT_TRUE(game->WaitForScene("MainHome", 15));
    ASSERT_TRUE(game->WaitForActive("Canvas/StartButton", 3));
    ASSERT_TRUE(game->Click("Canvas/StartButton").value("ok", false));
    ASSERT_TRUE(game->WaitForScene("BattleMain", 10));
    ASSERT_TRUE(game->WaitForActive("Canvas/login/ShootButton", 3));
    ASSERT_TRUE(game->Click("Canvas/login/ShootButton").value("ok", false));
    ASSERT_TRUE(game->WaitForActive("Canvas/UpdateController", 2));
    const std::string card = "Canvas/UpdateController/Card/";
    ASSERT_TRUE(game->Type(card + "NickName", "射手").value("ok", false));
    ASSERT_TRUE(game->Click(card + "Girl").value("ok", false));
    ASSERT_TRUE(game->Click(card + "OkButton").value("ok", false));
    // The first click on the shooter button opened the nickname panel instead of the scene, so the
    // button is clicked again once that panel is gone.
    game->WaitForServer([&] { return !game->Find("Canvas/UpdateController").value("ok", false); });
    json click = game->Click("Canvas/login/ShootButton");
    ASSERT_TRUE(click.value("ok", false)) << click.dump();
    ASSERT_TRUE(game->WaitForScene("ShootingMain", 5)) << game->Scene();
  }
  json st;
  {
    SCOPED_TRACE("play starts by itself");
    // Waits at most 12 times 10 frames, and stops early once play has begun.
    for (int i = 0; i < 12 && State().value("state", "") != "Playing"; ++i) game->Frames(10);
    st = State();
    ASSERT_EQ(st.value("state", ""), "Playing") << st.dump();
    EXPECT_EQ(st["player"].value("state", ""), "Living");
  }
  {
    SCOPED_TRACE("a drag moves the player");
    const double before = st["player"]["position"][0];
    // At 80 pixels per unit, 60 pixels are 0.75 units, which leaves some room over the 0.5 asked
    // for below.
    DragPlayer(60);
    const double after = State()["player"]["position"][0];
    EXPECT_GT(after, before + 0.5) << "moved from " << before << " to " << after;
  }
  {
    SCOPED_TRACE("a missile launched from the inventory flies up");
    json r = game->Send({{"cmd", "shoot.boost"}, {"kind", "MISSILE"}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    // The default of -1 makes a missing entry fail instead of passing as an empty inventory.
    EXPECT_EQ(r["inventory"].value("MISSILE", -1), 0);
    st = State();
    ASSERT_FALSE(st["projectiles"].empty());
    EXPECT_EQ(st["projectiles"][0].value("type", ""), "MISSILE");
  }
  {
    SCOPED_TRACE("balls are shot down and a coin is caught by steering under it");
    const int coinsBefore = State().value("coin", 0);
    int coins = coinsBefore;
    DragPlayer(0, 400);  // up, to meet the coins sooner
    // Ends at the first coin caught, when the game is over, or after 400 steps.
    for (int step = 0; step < 400 && coins == coinsBefore; ++step) {
      st = State();
      if (st.value("state", "") != "Playing") break;
      const double px = st["player"]["position"][0];
      const double py = st["player"]["position"][1];
      double target = px;
      // Starts above any real height, so the first coin above the player is taken and later ones
      // only if lower. With no such coin the target stays at the player's own x, and the step just
      // runs 6 frames.
      double bestY = 1e9;
      for (const auto& item : st["items"]) {
        if (item.value("type", "") != "COIN" || item.value("collected", false)) continue;
        const double y = item["position"][1];
        if (y < bestY && y > py) {
          bestY = y;
          target = item["position"][0];
        }
      }
      // 1920 pixels for the view's 24 units.
      if (std::abs(target - px) > 0.4) DragPlayer((target - px) * 80);
      else game->Frames(6);
      coins = State().value("coin", 0);
    }
    st = State();
    EXPECT_GT(st.value("score", 0), 0) << "hits score";
    EXPECT_GT(coins, coinsBefore) << "a coin was caught";
  }
  {
    SCOPED_TRACE("left alone, a ball gets past the player and the game ends");
    // No more steering from here on; the limit is 300 rounds of 60 frames, 18,000 in all.
    for (int i = 0; i < 300 && State().value("state", "") == "Playing"; ++i) game->Frames(60);
    st = State();
    ASSERT_EQ(st.value("state", ""), "GameOver") << st.dump();
    EXPECT_TRUE(st.value("isRestart", false));
    EXPECT_EQ(st["player"].value("state", ""), "Die");
  }
  {
    SCOPED_TRACE("the reloaded scene plays at once");
    json r = game->Send({{"cmd", "load"}, {"scene", "ShootingMain"}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    // A single frame is enough here, whereas the first game was given up to 120 to start.
    game->Frames(1);
    st = State();
    EXPECT_EQ(st.value("state", ""), "Playing") << st.dump();
    EXPECT_EQ(st.value("score", -1), 0);
  }
}

}  // namespace
