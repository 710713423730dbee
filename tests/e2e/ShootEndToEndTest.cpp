// The shooter's screens end to end: zenmoor --drive against zenmoor-server on 127.0.0.1. A game played
// to its end, the game-over panel with its medal, the new best on the server and in the shooting
// ranking, replay, pause, home; and from the board game's shooter button, the coins earned spent in
// the shop and the carousel, with a character that stays bought over a restart of the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "server/GameStore.h"
#include "tests/e2e/E2eProcesses.h"

using nlohmann::json;

namespace {

constexpr const char* kNickname = "射手小林";
constexpr double kPixelsPerUnit = 1920.0 / 24;  // the headless 1080 x 1920 screen over the 24-unit view

class ShootEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.port, 0) << "zenmoor-server did not start";
    config = zme2e::WriteGameConfig(folder, server);
    game = std::make_unique<zme2e::Game>(folder, config);
  }
  void TearDown() override {
    if (game) {
      EXPECT_EQ(WEXITSTATUS(game->Quit()), 0);
    }
  }
  void Restart() {
    ASSERT_EQ(WEXITSTATUS(game->Quit()), 0);
    game = std::make_unique<zme2e::Game>(folder, config);
  }

  json State() { return game->Send({{"cmd", "shoot.state"}}); }
  json Screens() { return game->Send({{"cmd", "shoot.screens"}}); }
  std::string Label(const std::string& path) { return game->Find(path).value("text", ""); }
  bool Active(const std::string& path) { return game->Find(path).value("active", false); }
  void Click(const std::string& path) {
    json r = game->Click(path);
    ASSERT_TRUE(r.value("ok", false)) << path << ": " << r.dump();
  }

  // From the first launch to "ShootingMain" through the board game's home; a nickname first, once.
  void EnterShooter(bool firstTime) {
    ASSERT_TRUE(game->WaitForScene("MainHome", 15));
    ASSERT_TRUE(game->WaitForActive("Canvas/StartButton", 3));
    Click("Canvas/StartButton");
    ASSERT_TRUE(game->WaitForScene("BattleMain", 10));
    ASSERT_TRUE(game->WaitForActive("Canvas/login/ShootButton", 3));
    Click("Canvas/login/ShootButton");
    if (firstTime) {
      ASSERT_TRUE(game->WaitForActive("Canvas/UpdateController", 2));
      const std::string card = "Canvas/UpdateController/Card/";
      ASSERT_TRUE(game->Type(card + "NickName", kNickname).value("ok", false));
      Click(card + "Boy");
      Click(card + "OkButton");
      game->WaitForServer([&] { return !game->Find("Canvas/UpdateController").value("ok", false); });
      Click("Canvas/login/ShootButton");
    }
    ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
  }
  // The frame after a switch: the new scene's objects have started.
  void Opened(const std::string& scene) {
    game->Frames(2);
    ASSERT_EQ(game->Scene(), scene);
  }
  // The balls on the screen (those above it are still being placed).
  json VisibleBalls() {
    json out = json::array();
    const json st = State();
    for (const auto& b : st["balls"]) {
      if (b.value("visible", false)) out.push_back(b);
    }
    return out;
  }

  // Moves the player by a drag that starts on it (dx, dy in world units; y up).
  void Steer(double dx, double dy) {
    json player = game->Find("GameMain/Player");
    ASSERT_TRUE(player.value("ok", false)) << player.dump();
    const double x = player["screen"][0], y = player["screen"][1];
    json r = game->Send({{"cmd", "drag"}, {"from", {x, y}}, {"to", {x + dx * kPixelsPerUnit, y + dy * kPixelsPerUnit}},
                         {"frames", 6}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
  }

  // Plays like a careful player: as low as it goes, under the lowest ball above it, and under a coin
  // about to arrive while no ball is close. Stops at the game's end, or once `enough` holds; returns
  // the last state. Every step runs 6 frames, so the end is seen within 6 frames of it.
  json Play(const std::function<bool(const json&)>& enough = [](const json&) { return false; }) {
    Steer(0, -3);
    json st;
    for (int step = 0; step < 3000; ++step) {
      st = State();
      if (st.value("state", "") != "Playing" || enough(st)) return st;
      const double px = st["player"]["position"][0], py = st["player"]["position"][1];
      const json* lowestBall = nullptr;
      for (const auto& b : st["balls"]) {
        if (!b.value("visible", false) || b["position"][1].get<double>() < py + 1) continue;
        if (!lowestBall || b["position"][1].get<double>() < (*lowestBall)["position"][1].get<double>()) lowestBall = &b;
      }
      const json* lowestCoin = nullptr;
      for (const auto& it : st["items"]) {
        if (it.value("type", "") != "COIN" || it.value("collected", false)) continue;
        if (it["position"][1].get<double>() < py - 0.5) continue;
        if (!lowestCoin || it["position"][1].get<double>() < (*lowestCoin)["position"][1].get<double>()) lowestCoin = &it;
      }
      double target = px;
      const double ballY = lowestBall ? (*lowestBall)["position"][1].get<double>() : 1e9;
      if (lowestCoin && (*lowestCoin)["position"][1].get<double>() < py + 4 && ballY > py + 5) {
        target = (*lowestCoin)["position"][0];
      } else if (lowestBall) {
        target = (*lowestBall)["position"][0];
      }
      if (std::abs(target - px) > 0.2) {
        Steer(std::clamp(target - px, -1.8, 1.8), 0);
      } else {
        game->Frames(6);
      }
    }
    return st;
  }
  // Lets a ball past the player: the game ends. Sees the end within 10 frames.
  void LoseTheGame() {
    for (int i = 0; i < 600 && State().value("state", "") == "Playing"; ++i) game->Frames(10);
    ASSERT_EQ(State().value("state", ""), "GameOver");
  }

  std::string PlayerCode() {
    json prefs = game->Send({{"cmd", "prefs.get"}, {"key", "ParvelUser"}});
    json local = json::parse(prefs.value("value", "{}"), nullptr, false);
    return local.is_object() ? local.value("ucode", "") : "";
  }

  zmtest::TempFolder folder;
  zme2e::Server server{folder};
  std::string config;
  std::unique_ptr<zme2e::Game> game;
};

}  // namespace

// A player without a nickname: the shooter is opened straight from the title scene (the board game's
// shooter button asks for a nickname first; the next test goes that way).
TEST_F(ShootEndToEnd, AGameToTheMedalTheBestRankedAsThePlayersOwnRowReplayPauseAndHome) {
  ASSERT_TRUE(game->WaitForScene("MainHome", 15));
  ASSERT_TRUE(game->Send({{"cmd", "load"}, {"scene", "ShootingMain"}}).value("ok", false));
  ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
  {
    SCOPED_TRACE("the game starts by itself half a second after the scene opens");
    EXPECT_EQ(State().value("state", ""), "Prepare");
    EXPECT_FALSE(Screens()["inGame"].value("gameplay", true)) << "the first game starts with a clean screen";
    game->Frames(36);
    json st = State();
    ASSERT_EQ(st.value("state", ""), "Playing") << st.dump();
    EXPECT_EQ(st.value("play", 0), 1);
    EXPECT_TRUE(Screens()["inGame"].value("gameplay", false));
    EXPECT_EQ(Label("Canvas/gameplay/CoinBox/Count"), "0");
  }
  const std::string panel = "Canvas/gameover";
  int score = 0;
  {
    SCOPED_TRACE("a game played to its end opens the game-over panel 0.5 s later, with the medal of a new best");
    json st = Play();
    ASSERT_EQ(st.value("state", ""), "GameOver") << st.dump();
    EXPECT_FALSE(Active(panel)) << "not before half a second";
    game->Frames(18);
    EXPECT_FALSE(Active(panel)) << "not before half a second";
    game->Frames(20);
    ASSERT_TRUE(Active(panel));
    EXPECT_TRUE(Active(panel + "/Card/medal"));
    // The books close with the panel (bullets still in flight at the end may have scored).
    json screens = Screens();
    score = screens.value("best_score", 0);
    EXPECT_GE(score, st.value("score", 0));
    EXPECT_GT(score, 0);
    EXPECT_EQ(screens.value("action", 0), 1);
    EXPECT_EQ(Label(panel + "/Card/score"), std::to_string(score));
    EXPECT_EQ(Label(panel + "/Card/BestBox/best"), std::to_string(score));
  }
  {
    SCOPED_TRACE("the new best reaches the server and the shooting ranking lists the player");
    const std::string code = PlayerCode();
    ASSERT_FALSE(code.empty());
    Zenmoor::Server::GameStore data;
    std::string error;
    ASSERT_TRUE(data.Open(folder.File("server.db"), error)) << error;
    // The file holds the best once the server has committed it, but the server ranks it only once
    // the write is durable and answered: the ranking panel asks then, so the test asks the server.
    const json query = {{"dappid", "Parvel"}, {"playMode", -1}};
    json ranks;
    const bool ranked = game->WaitForServer([&] {
      bool stored = false;
      for (const auto& row : data.Ranks("Parvel", 10)) stored = stored || (row.ucode == code && row.score == score);
      if (!stored) return false;
      auto reply = zmtest::Request("GET", server.Base() + "api/IndieQueryRanking", query.dump(), server.caFile);
      ranks = json::parse(reply.body, nullptr, false);
      if (!ranks.is_object() || !ranks["datas"].is_array()) return false;
      for (const auto& row : ranks["datas"])
        if (row.value("uid", "") == code && row.value("score", 0.0) == score) return true;
      return false;
    });
    EXPECT_TRUE(ranked) << "the best " << score << " of " << code << " is ranked: " << ranks.dump();
    EXPECT_TRUE(data.FindUser("shoot", code).has_value()) << "registered on entry";

    Click(panel + "/Card/RankButton");
    const std::string list = "Canvas/Ranks/Card/List/Content/";
    ASSERT_TRUE(game->WaitForServerActive(list + "rankItem-0"));
    // The row of the player's own code, with no nickname to show, is "我".
    EXPECT_EQ(Label(list + "rankItem-0/Name"), "我");
    EXPECT_EQ(Label(list + "rankItem-0/Score"), std::to_string(score));
    EXPECT_FALSE(game->Find(list + "rankItem-1").value("ok", false));
    Click("Canvas/Ranks/Card/CloseButton");
    game->Frames(2);
    EXPECT_FALSE(game->Find("Canvas/Ranks").value("ok", false));
  }
  {
    SCOPED_TRACE("replay plays again at once");
    Click(panel + "/Card/ReplayButton");
    ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
    json st = State();
    EXPECT_EQ(st.value("state", ""), "Playing") << st.dump();
    EXPECT_EQ(st.value("score", -1), 0);
    EXPECT_TRUE(Screens()["inGame"].value("gameplay", false));
    EXPECT_EQ(Label("Canvas/gameplay/bestScore"), "Best: " + std::to_string(score));
  }
  {
    SCOPED_TRACE("pause freezes the game; continue resumes it");
    game->Frames(60);
    Click("Canvas/main/PauseButton");
    json screens = Screens();
    EXPECT_EQ(screens.value("timeScale", -1.0), 0.0);
    EXPECT_TRUE(screens["main"].value("paused", false));
    const json before = VisibleBalls();
    ASSERT_FALSE(before.empty());
    game->Frames(30);
    EXPECT_EQ(VisibleBalls(), before) << "nothing moves while paused";
    Click("Canvas/pause/Card/ContinueButton");
    screens = Screens();
    EXPECT_EQ(screens.value("timeScale", -1.0), 1.0);
    EXPECT_FALSE(screens["main"].value("paused", true));
    game->Frames(30);
    EXPECT_NE(VisibleBalls(), before) << "the game goes on";
  }
  {
    SCOPED_TRACE("home, from the pause panel, returns to the board game");
    Click("Canvas/main/PauseButton");
    Click("Canvas/pause/Card/HomeButton");
    ASSERT_TRUE(game->WaitForScene("BattleMain", 2));
    EXPECT_TRUE(game->WaitForActive("Canvas/login/ShootButton", 3));
  }
}

TEST_F(ShootEndToEnd, FromTheHomeButtonCoinsBuyAGunUpgradeAndACharacterThatStaysAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(EnterShooter(true));
  game->Frames(36);
  ASSERT_EQ(State().value("state", ""), "Playing") << "the game starts by itself";
  int coins = 0;
  int level = 1;
  {
    SCOPED_TRACE("coins are caught in play and shown by the coin icon");
    json st = Play([](const json& s) { return s.value("coin", 0) >= 1; });
    coins = st.value("coin", 0);
    ASSERT_GE(coins, 1) << "no coin caught in a whole game: " << st.dump();
    game->Frames(2);
    EXPECT_EQ(Label("Canvas/gameplay/CoinBox/Count"), std::to_string(coins));
    LoseTheGame();
    ASSERT_TRUE(game->WaitForActive("Canvas/gameover/Card/UpgradeButton", 2));
  }
  {
    SCOPED_TRACE("the upgrade button opens the shop after 0.5 s");
    Click("Canvas/gameover/Card/UpgradeButton");
    game->Frames(24);
    EXPECT_EQ(game->Scene(), "ShootingMain");
    ASSERT_TRUE(game->WaitForScene("ShootingUpgrade", 1));
    game->Frames(1);
  }
  {
    SCOPED_TRACE("the earned coins buy gun levels at doubling prices until the shop refuses with the toast");
    coins = Screens().value("coin", 0);  // with those caught while the game ran out
    json shop = Screens()["shop"];
    ASSERT_EQ(shop.value("ss_level", 0), 1) << shop.dump();
    long long price = shop.value("ss_price", 0LL);
    EXPECT_EQ(price, 1);
    EXPECT_EQ(Label("Canvas/CoinBox/Count"), std::to_string(coins));
    while (coins >= price) {
      Click("Canvas/GunCard/BuyButton");
      coins -= static_cast<int>(price);
      price *= 2;
      ++level;
      shop = Screens()["shop"];
      ASSERT_EQ(shop.value("ss_price", 0LL), price);
      ASSERT_EQ(shop.value("ss_level", 0), level);
      ASSERT_EQ(Screens().value("coin", -1), coins);
    }
    game->Frames(1);
    EXPECT_EQ(Label("Canvas/GunCard/Level"), "级别:" + std::to_string(level));
    EXPECT_EQ(Label("Canvas/GunCard/PriceBox/Price"), std::to_string(price));
    Click("Canvas/GunCard/BuyButton");
    game->Frames(1);
    EXPECT_EQ(Label("Canvas/Show/background/messagesText"), "您的金币不足！");
    EXPECT_EQ(Screens()["shop"].value("ss_level", 0), level);
    EXPECT_EQ(Screens().value("coin", -1), coins);
  }
  {
    SCOPED_TRACE("back in the game, it plays at once; at its end the character button opens the carousel");
    Click("Canvas/BackButton");
    ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
    EXPECT_EQ(State().value("ss_level", 0), level) << "the game fires at the bought gun level";
    EXPECT_EQ(State().value("state", ""), "Playing");
    LoseTheGame();
    ASSERT_TRUE(game->WaitForActive("Canvas/gameover/Card/CharacterButton", 2));
    Click("Canvas/gameover/Card/CharacterButton");
    ASSERT_TRUE(game->WaitForScene("ShootingCharacter", 2));
    game->Frames(2);
  }
  {
    SCOPED_TRACE("the second character, locked at 100 coins, is bought once the purse holds its price");
    json carousel = Screens()["carousel"];
    ASSERT_EQ(carousel.value("centred", -1), 0) << carousel.dump();
    ASSERT_GE(carousel["characters"].size(), 2u);
    EXPECT_EQ(carousel["characters"][1].value("name", ""), "JET");
    EXPECT_FALSE(carousel["characters"][1].value("unlocked", true));
    // A swipe over 40 % of the width to the left moves the carousel 0.8 of a character: JET stops
    // nearest the centre.
    json r = game->Send({{"cmd", "drag"}, {"from", {800, 900}}, {"to", {368, 900}}, {"frames", 8}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    game->Frames(20);
    carousel = Screens()["carousel"];
    ASSERT_EQ(carousel.value("centred", -1), 1) << carousel.dump();
    EXPECT_FALSE(carousel.value("snapping", true));
    EXPECT_NEAR(carousel["characters"][1].value("x", 99.0), 0, 1e-3);
    EXPECT_FALSE(carousel.value("unlockShown", true)) << "the purse of " << coins << " is short";
    EXPECT_FALSE(carousel.value("selectShown", true));
    EXPECT_EQ(Label("Canvas/PriceBox/Price"), "100");

    // The purse is topped up to the price and a little more (the driver adds to the record).
    json added = game->Send({{"cmd", "shoot.coins"}, {"add", 120 - coins}});
    ASSERT_EQ(added.value("coin", -1), 120);
    game->Frames(1);
    ASSERT_TRUE(Active("Canvas/UnlockButton"));
    Click("Canvas/UnlockButton");
    carousel = Screens()["carousel"];
    EXPECT_EQ(Screens().value("coin", -1), 20);
    EXPECT_TRUE(carousel["characters"][1].value("unlocked", false));
    EXPECT_EQ(carousel["characters"][1]["tint"], json({1.0, 1.0, 1.0}));
    EXPECT_TRUE(carousel.value("selectShown", false));
    EXPECT_FALSE(carousel.value("unlockShown", true));
  }
  {
    SCOPED_TRACE("selected, it is the player's look and shape in the next game");
    Click("Canvas/SelectButton");
    ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
    json screens = Screens();
    EXPECT_EQ(screens.value("selectedIndex", -1), 1);
    EXPECT_EQ(screens["player"].value("character", ""), "JET");
    EXPECT_EQ(screens["player"].value("colliderPoints", 0), 9);
    EXPECT_EQ(State().value("state", ""), "Playing");
  }
  {
    SCOPED_TRACE("after a restart of the app the character is still bought, still chosen, and paid once");
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(EnterShooter(false));
    game->Frames(36);
    json screens = Screens();
    EXPECT_EQ(screens.value("coin", -1), 20);
    EXPECT_EQ(screens["player"].value("character", ""), "JET");
    json r = game->Send({{"cmd", "load"}, {"scene", "ShootingCharacter"}});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    game->Frames(2);
    json carousel = Screens()["carousel"];
    EXPECT_EQ(carousel.value("centred", -1), 1);
    EXPECT_TRUE(carousel["characters"][1].value("unlocked", false));
    EXPECT_TRUE(carousel.value("selectShown", false));
    EXPECT_FALSE(carousel.value("unlockShown", true));
    EXPECT_EQ(Screens().value("coin", -1), 20);
  }
  {
    SCOPED_TRACE("the carousel's back button returns to the game, and home to the board game");
    Click("Canvas/BackButton");
    ASSERT_NO_FATAL_FAILURE(Opened("ShootingMain"));
    game->Frames(36);
    Click("Canvas/main/PauseButton");
    Click("Canvas/pause/Card/HomeButton");
    EXPECT_TRUE(game->WaitForScene("BattleMain", 2));
  }
}
