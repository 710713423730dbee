// The whole app against the real server: zenmoor --drive and zenmoor-server, both started here on
// 127.0.0.1, with a config.json that points the game at the server and trusts its certificate.
#include <gtest/gtest.h>

#include <fstream>

#include "server/GameStore.h"
#include "tests/e2e/E2eProcesses.h"

using nlohmann::json;

namespace {

// Plays the built game against a live server as a user would, and checks each outcome twice: on
// the screen, through object paths and label texts, and in what was saved, through the game's
// preferences or the server's database. The fixture starts the server first, then the game with a
// config written for that server's port. The tests drive the game by commands and give it frames
// or waiting time between them, because a click's effect may need later frames or a server answer.
// Stages within a test build on each other, so ASSERT guards what later stages need and EXPECT
// checks the rest.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test runs without a server.
    ASSERT_GT(server.port, 0) << "zenmoor-server did not start";
    // The game is built here and not as a plain member because its config needs the port of a
    // server that is already up.
    game = std::make_unique<zme2e::Game>(folder, zme2e::WriteGameConfig(folder, server));
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, and then game is still null. Otherwise an exit
    // status other than 0 fails the test even if its body passed.
    if (game) {
      EXPECT_EQ(WEXITSTATUS(game->Quit()), 0);
    }
  }

  // Ranking rows put on the server directly, as other players' game-overs.
  void SeedChallengeRanking(const std::vector<std::pair<std::string, int>>& rows) {
    for (const auto& [ucode, level] : rows) {
      // Each row is a finished battle whose current and best level are the same and whose earlier
      // best is 0: {"bob", 9} sends level 9, best_level 9, pre_best_level 0. No name is sent, so
      // the ranking can only show such a player by the ucode.
      json over = {{"ucode", ucode}, {"acode", "a-" + ucode}, {"mobile", ""}, {"dappid", "Ostrel"},
                   {"model", 0}, {"score", 0}, {"best_score", 0}, {"pre_best_score", 0},
                   {"level", level}, {"best_level", level}, {"pre_best_level", 0}, {"subid", nullptr}};
      // Signing comes after all the fields are set and before dump, so the body sent carries
      // whatever Sign adds.
      zmtest::Sign(over, zmtest::kBattleSigned);
      auto r = zmtest::Request("POST", server.Base() + "api/OstrelGameOver", over.dump(), server.caFile);
      ASSERT_EQ(r.status, 200) << r.error << r.body;
    }
  }

  // Members are destroyed in reverse order: the game goes first, then the server, and the folder
  // with their files last.
  zmtest::TempFolder folder;
  zme2e::Server server{folder};
  std::unique_ptr<zme2e::Game> game;
};

}  // namespace

// The label text of the object at `path` ("" when it has none).
std::string LabelAt(zme2e::Game& game, const std::string& path) { return game.Find(path).value("text", ""); }

// One long session in which every block starts from the screen the previous one left. The braces
// end each SCOPED_TRACE with its stage, so a failure names only the stage it happened in.
TEST_F(EndToEnd, FromTheFirstLaunchThroughTheProfileToTheRanking) {
  {
    SCOPED_TRACE("first launch: the start-up scene opens MainHome, its button opens BattleMain");
    ASSERT_TRUE(game->WaitForScene("MainHome", 15)) << "scene: " << game->Scene();
    ASSERT_TRUE(game->WaitForActive("Canvas/StartButton", 3));
    // The click's answer only tells that the command was accepted; the scene change is waited for
    // separately.
    json click = game->Click("Canvas/StartButton");
    ASSERT_TRUE(click.value("ok", false)) << click.dump();
    ASSERT_TRUE(game->WaitForScene("BattleMain", 10)) << "scene: " << game->Scene();
  }
  {
    SCOPED_TRACE("a mode pressed without a nickname opens the profile dialog");
    ASSERT_TRUE(game->WaitForActive("Canvas/login/ChallengeButton", 3));
    ASSERT_TRUE(game->Click("Canvas/login/ChallengeButton").value("ok", false));
    ASSERT_TRUE(game->WaitForActive("Canvas/UpdateController", 2));
  }
  {
    SCOPED_TRACE("the nickname and sex confirmed register the record with the server");
    const std::string card = "Canvas/UpdateController/Card/";
    // The spaces around the nickname are deliberate: the stored record is expected to hold it
    // without them.
    ASSERT_TRUE(game->Type(card + "NickName", "  小明同学 ").value("ok", false));
    ASSERT_TRUE(game->Click(card + "Girl").value("ok", false));
    ASSERT_TRUE(game->Click(card + "OkButton").value("ok", false));
    // Find answers without a true "ok" once the object is gone, so the closed dialog is the sign
    // that the server has replied. The database is read only after that.
    const bool closed = game->WaitForServer([&] { return !game->Find("Canvas/UpdateController").value("ok", false); });
    ASSERT_TRUE(closed) << "the dialog closes when the registration completes";
    // Opens the server's own database file while the server is still running, so the check does
    // not depend on the server's API.
    Zenmoor::Server::GameStore data;
    std::string error;
    ASSERT_TRUE(data.Open(folder.File("server.db"), error)) << error;
    json prefs = game->Send({{"cmd", "prefs.get"}, {"key", "OstrelUser"}});
    // With exceptions switched off, unreadable text parses to a discarded value, which the
    // is_object check catches. A missing preference becomes "{}", which passes that check and then
    // fails on the empty ucode.
    json local = json::parse(prefs.value("value", "{}"), nullptr, false);
    ASSERT_TRUE(local.is_object()) << prefs.dump();
    const std::string code = local.value("ucode", "");
    ASSERT_FALSE(code.empty()) << prefs.dump();
    auto stored = data.FindUser("battle", code);
    ASSERT_TRUE(stored.has_value()) << "no battle user " << code << " on the server";
    EXPECT_EQ(stored->record["name"], "小明同学");
    // The Girl button is stored as sex 0.
    EXPECT_EQ(stored->record["sex"], 0);
    EXPECT_EQ(stored->record["action"], 1);
  }
  {
    SCOPED_TRACE("the ranking panel lists the server's rows");
    // With the player registered at level 1, the expected order is 9, 4, 1: bob, alice, then the
    // player.
    SeedChallengeRanking({{"bob", 9}, {"alice", 4}});
    ASSERT_TRUE(game->WaitForActive("Canvas/login/Tools/RankButton", 3));
    ASSERT_TRUE(game->Click("Canvas/login/Tools/RankButton").value("ok", false));
    const std::string list = "Canvas/Ranks/Card/List/Content/";
    // Row names count from 0, so rankItem-1 is second place.
    ASSERT_TRUE(game->WaitForServerActive(list + "rankItem-1"));
    EXPECT_EQ(LabelAt(*game, list + "rankItem-0/Name"), "bob");
    EXPECT_EQ(LabelAt(*game, list + "rankItem-0/Score"), "9");
    EXPECT_EQ(LabelAt(*game, list + "rankItem-1/Name"), "alice");
    // The player's own record, registered at level 1, is ranked under its nickname.
    EXPECT_EQ(LabelAt(*game, list + "rankItem-2/Name"), "小明同学");
    EXPECT_TRUE(game->Find(list + "rankItem-2/Medal").value("active", false));  // places 1 to 3
    // The fallback is the value that fails the check: true here, false for the medal above. A
    // missing object therefore cannot pass as a hidden one.
    EXPECT_FALSE(game->Find(list + "rankItem-2/Number").value("active", true));
    // No fourth row: the list holds the two seeded players and the player, each once.
    EXPECT_FALSE(game->Find(list + "rankItem-3").value("ok", false));
    ASSERT_TRUE(game->Click("Canvas/Ranks/Card/CloseButton").value("ok", false));
    // The panel is looked up only after two more frames, which let the close take effect.
    game->Frames(2);
    EXPECT_FALSE(game->Find("Canvas/Ranks").value("ok", false));
  }
  const std::string feedback = "Canvas/AdviseController/Card/";
  const std::string toast = "Canvas/Show/background/messagesText";
  // The notice follows the server's answer (or the failed connection), which takes real time.
  auto waitForToast = [&](const std::string& text) {
    // The comparison is exact, punctuation included: the success text ends in a half-width
    // exclamation mark and the failure text in a full-width one.
    return game->WaitForServer([&] { return LabelAt(*game, toast) == text; });
  };
  {
    SCOPED_TRACE("feedback sent to the server says so");
    ASSERT_TRUE(game->Click("Canvas/login/Tools/FeedbackButton").value("ok", false));
    ASSERT_TRUE(game->WaitForActive("Canvas/AdviseController", 2));
    ASSERT_TRUE(game->Type(feedback + "Question", "第十关太难了").value("ok", false));
    ASSERT_TRUE(game->Type(feedback + "Contact", "qq 10086").value("ok", false));
    ASSERT_TRUE(game->Click(feedback + "SubmitButton").value("ok", false));
    EXPECT_TRUE(waitForToast("提交成功!")) << LabelAt(*game, toast);
    Zenmoor::Server::GameStore data;
    std::string error;
    ASSERT_TRUE(data.Open(folder.File("server.db"), error)) << error;
    auto messages = data.Messages();
    // The folder is new for each test, so the one message must be the one just submitted.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].question, "第十关太难了");
    EXPECT_EQ(messages[0].contact, "qq 10086");
    // The test never chooses this value; it is what the form sends when left as it opened.
    EXPECT_EQ(messages[0].ask, "游戏建议");
  }
  {
    SCOPED_TRACE("feedback that does not reach the server says so and keeps the question");
    // Stopping the server has to stay in the last stage, since nothing after it could reach the
    // server. The exit status also checks that it shuts down in order.
    EXPECT_EQ(WEXITSTATUS(server.Stop()), 0);
    game->Frames(130);  // the success notice goes away
    // The dialog is still open after the successful submission, so it is filled in again without
    // being reopened.
    ASSERT_TRUE(game->Type(feedback + "Question", "还在吗？").value("ok", false));
    ASSERT_TRUE(game->Click(feedback + "SubmitButton").value("ok", false));
    EXPECT_TRUE(waitForToast("提交失败！")) << LabelAt(*game, toast);
    EXPECT_EQ(LabelAt(*game, feedback + "Question/Text"), "还在吗？");
  }
}

// Reaches the battle home with a registered nickname.
void EnterWithNickname(zme2e::Game& game) {
  // The ASSERT macros return from this function only, not from the test that called it. Callers
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(game.WaitForScene("MainHome", 15));
  ASSERT_TRUE(game.WaitForActive("Canvas/StartButton", 3));
  game.Click("Canvas/StartButton");
  ASSERT_TRUE(game.WaitForScene("BattleMain", 10));
  ASSERT_TRUE(game.WaitForActive("Canvas/login/ChallengeButton", 3));
  // Without a nickname this press opens the profile dialog and no battle, so callers press a mode
  // button again afterwards.
  game.Click("Canvas/login/ChallengeButton");
  ASSERT_TRUE(game.WaitForActive("Canvas/UpdateController", 2));
  game.Type("Canvas/UpdateController/Card/NickName", "Lin");
  game.Click("Canvas/UpdateController/Card/Boy");
  game.Click("Canvas/UpdateController/Card/OkButton");
  game.WaitForServer([&] { return !game.Find("Canvas/UpdateController").value("ok", false); });
  // The result of the wait above is not used; this second look is what fails when the dialog
  // stayed open.
  ASSERT_FALSE(game.Find("Canvas/UpdateController").value("ok", false));
}

TEST_F(EndToEnd, TheFirstChallengeBattleIsWonByClicksAndSubmitted) {
  ASSERT_NO_FATAL_FAILURE(EnterWithNickname(*game));
  {
    SCOPED_TRACE("the first battle opens the guide");
    ASSERT_TRUE(game->Click("Canvas/login/ChallengeButton").value("ok", false));
    ASSERT_TRUE(game->WaitForActive("Canvas/GuideController", 3));
    json state = game->Send({{"cmd", "battle.state"}});
    // Level 1 is played on 6 columns; the test for level 2 expects 7.
    EXPECT_EQ(state["model"], "CHALLENGE");
    EXPECT_EQ(state["col_count"], 6);
    EXPECT_EQ(state["cur_level"], 1);
    ASSERT_TRUE(game->Click("Canvas/GuideController/Card/CloseButton").value("ok", false));
    game->Frames(10);
  }
  {
    SCOPED_TRACE("the level-1 battle won by clicks shows the victory panel and raises the level");
    json end = game->PlayOut();
    ASSERT_EQ(end["state"], "GameOver") << end.dump();
    // A finished battle counts as won when no virus cells are left, which is why the success panel
    // is expected next.
    EXPECT_TRUE(end["virus_cells"].empty()) << end.dump();
    ASSERT_TRUE(game->WaitForActive("Canvas/gameover_success/content/NextButton", 15));
    EXPECT_FALSE(game->Find("Canvas/gameover_failed").value("active", true));
    EXPECT_EQ(LabelAt(*game, "Canvas/gameover_success/content/Title"), "闯关成功");
    json prefs = game->Send({{"cmd", "prefs.get"}, {"key", "OstrelUser"}});
    json local = json::parse(prefs.value("value", "{}"), nullptr, false);
    // The victory raises the saved level from 1 to 2 before Next is pressed.
    EXPECT_EQ(local["level"], 2);
    EXPECT_EQ(local["best_level"], 2);
    EXPECT_EQ(local["action"], 1);
  }
  {
    SCOPED_TRACE("the new best reached the server: its ranking lists the player at level 2");
    json query = {{"dappid", "Ostrel"}, {"playMode", -1}};
    json ranks;
    // Asks again until the new best shows, because the game submits it on its own time. An answer
    // that is not JSON, or has no rows yet, only means another round. The last answer stays in
    // ranks for the checks below.
    game->WaitForServer([&] {
      auto r = zmtest::Request("GET", server.Base() + "api/IndieQueryRanking", query.dump(), server.caFile);
      ranks = json::parse(r.body, nullptr, false);
      return ranks.is_object() && ranks["datas"].is_array() && !ranks["datas"].empty() &&
             ranks["datas"][0]["score"] == 2.0;
    });
    ASSERT_TRUE(ranks.is_object());
    // One row, not two: the level 1 registration and the level 2 result belong to the same player.
    ASSERT_EQ(ranks["datas"].size(), 1u) << ranks.dump();
    EXPECT_EQ(ranks["datas"][0]["name"], "Lin");
    EXPECT_EQ(ranks["datas"][0]["score"], 2.0);
    Zenmoor::Server::GameStore data;
    std::string error;
    ASSERT_TRUE(data.Open(folder.File("server.db"), error)) << error;
    // Exactly one game-over was stored, so the result was not submitted twice.
    EXPECT_EQ(data.GameOverCount("battle"), 1);
  }
}

TEST_F(EndToEnd, AClassicBattlePausesEndsOnTheScorePanelAndReplays) {
  ASSERT_NO_FATAL_FAILURE(EnterWithNickname(*game));
  ASSERT_TRUE(game->Click("Canvas/login/ClassicsButton").value("ok", false));
  ASSERT_TRUE(game->WaitForActive("Canvas/GuideController", 3));
  game->Click("Canvas/GuideController/Card/CloseButton");
  game->Frames(10);
  json state = game->Send({{"cmd", "battle.state"}});
  ASSERT_EQ(state["model"], "CLASSICS");
  ASSERT_EQ(state["col_count"], 10);
  {
    SCOPED_TRACE("pause freezes a move being played");
    const int n = 10;
    const int source = state["player_cells"][0];
    int target = -1;
    // Cells are numbered row by row, so t / n is the row and t % n the column. The larger of the
    // two differences must be 1, which allows diagonals and excludes the source itself. From cell
    // 9 (row 0, column 9), cell 10 (row 1, column 0) is 9 columns away and is rightly passed over.
    for (int t = 0; t < n * n && target < 0; ++t) {
      if (state["board"][t] == 32767 && std::max(std::abs(t / n - source / n), std::abs(t % n - source % n)) == 1)
        target = t;
    }
    ASSERT_GE(target, 0);
    game->Click("GameMain/background/view-" + std::to_string(source));
    game->Frames(2);
    ASSERT_TRUE(game->Click("GameMain/background/view-" + std::to_string(target)).value("ok", false));
    // Pause follows the target click with no Frames call between them, so the move is still under
    // way when time stops.
    ASSERT_TRUE(game->Click("Canvas/main/TopBar/PauseButton").value("ok", false));
    json frozen = game->Frames(120);
    EXPECT_EQ(frozen["timeScale"], 0.0);
    json during = game->Send({{"cmd", "battle.state"}});
    // An unchanged cell count after 120 frames shows the move did not finish; the same 120 frames
    // after Continue must add to it.
    EXPECT_EQ(during["player_cells"].size(), state["player_cells"].size()) << "the move waits while paused";
    EXPECT_TRUE(game->Find("Canvas/pause").value("active", false));
    ASSERT_TRUE(game->Click("Canvas/pause/Card/ContinueButton").value("ok", false));
    game->Frames(120);
    json after = game->Send({{"cmd", "battle.state"}});
    EXPECT_GT(after["player_cells"].size(), state["player_cells"].size()) << "the move completes after the pause";
  }
  {
    SCOPED_TRACE("the classic battle ends on the score panel");
    json end = game->PlayOut(1200);
    ASSERT_EQ(end["state"], "GameOver") << end.dump();
    // Either outcome is accepted, since this test is about the score panel and not about winning.
    const std::string panel = end["virus_cells"].empty() ? "Canvas/gameover_success" : "Canvas/gameover_failed";
    ASSERT_TRUE(game->WaitForActive(panel + "/content/ReplayButton", 15));
    const std::string score = std::to_string(end["score"].get<int>());
    EXPECT_EQ(LabelAt(*game, panel + "/content/score"), "SCORE：" + score);
    EXPECT_EQ(LabelAt(*game, panel + "/content/best"), "BEST：" + score) << "the first classic battle sets the best";
    SCOPED_TRACE("replay starts a fresh battle, home returns to the home panel");
    ASSERT_TRUE(game->Click(panel + "/content/ReplayButton").value("ok", false));
    json replay;
    // Polls up to 40 times 15 frames, 600 in all. If the battle never starts, the loop just ends
    // and the check after it fails.
    for (int i = 0; i < 40; ++i) {
      game->Frames(15);
      replay = game->Send({{"cmd", "battle.state"}});
      if (replay["state"] == "Playing") break;
    }
    EXPECT_EQ(replay["state"], "Playing");
    EXPECT_EQ(replay["model"], "CLASSICS");
    // Round and score back at 0 tell a new battle from the old one carried on.
    EXPECT_EQ(replay["round"], 0);
    EXPECT_EQ(replay["score"], 0);
    ASSERT_TRUE(game->WaitForActive("Canvas/main/TopBar/PauseButton", 5));
    ASSERT_TRUE(game->Click("Canvas/main/TopBar/PauseButton").value("ok", false));
    ASSERT_TRUE(game->Click("Canvas/pause/Card/HomeButton").value("ok", false));
    EXPECT_TRUE(game->WaitForActive("Canvas/login/ChallengeButton", 5));
  }
}

TEST_F(EndToEnd, NextOpensLevelTwoOnASevenBySevenBoard) {
  ASSERT_NO_FATAL_FAILURE(EnterWithNickname(*game));
  game->Click("Canvas/login/ChallengeButton");
  ASSERT_TRUE(game->WaitForActive("Canvas/GuideController", 3));
  game->Click("Canvas/GuideController/Card/CloseButton");
  // Winning is not checked here directly; the wait for NextButton on the success panel fails if
  // the battle was lost.
  ASSERT_EQ(game->PlayOut()["state"], "GameOver");
  ASSERT_TRUE(game->WaitForActive("Canvas/gameover_success/content/NextButton", 15));
  ASSERT_TRUE(game->Click("Canvas/gameover_success/content/NextButton").value("ok", false));
  json state;
  for (int i = 0; i < 40; ++i) {
    game->Frames(15);
    state = game->Send({{"cmd", "battle.state"}});
    if (state["state"] == "Playing") break;
  }
  EXPECT_EQ(state["state"], "Playing");
  // One column more than level 1, so the board was rebuilt for the new level and not reused.
  EXPECT_EQ(state["col_count"], 7);
  EXPECT_EQ(state["cur_level"], 2);
}

TEST_F(EndToEnd, TheBackKeyOpensTheQuitDialog) {
  ASSERT_TRUE(game->WaitForScene("MainHome", 15));
  // The key is sent on the start scene, so this test needs no nickname and no battle.
  ASSERT_TRUE(game->Send({{"cmd", "key"}, {"name", "Escape"}}).value("ok", false));
  game->Frames(10);
  EXPECT_TRUE(game->Find("Canvas/AppQuit").value("active", false));
}
