/*
 * Drives UIController through its button handlers and checks which panels show, what they say and
 * what happens to the user's record. SetUp opens an empty preference store, resets the user and
 * loads a battle scene built from plain objects. Tests then edit the record or the guide counter
 * before calling a handler, and step the engine where the result arrives a frame later.
 */
#include "battle/UIController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/BattleGameUser.h"
#include "battle/GameoverController.h"
#include "battle/GuideController.h"
#include "battle/PauseController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"
#include "tests/support/TempPath.h"

namespace {

using namespace Zenmoor::Game::Battle;

// A battle scene with the controller's panels as plain objects, and the guide's template.
class BattleScreensFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database is deleted before it is opened, so that no guide counter or user record from an
    // earlier run leaks in.
    db_ = testsupport::TestTempPath("zm_screens_", ".db");
    std::filesystem::remove(db_);
    engine::Prefs::Open(db_.string());
    GameUser::ForgetUser();
    // The flag is static and a starting scene acts on it: left true by another test, it would open
    // a battle in place of the home panel.
    GameUser::replay = false;
    GameUser::User().name = "Mia";
    GameUser::User().update_time = DateTime::Now();  // no registration at scene start
    engine_.resources().Register(GuideController::kTemplate, [] {
      auto* obj = engine::GameObject::Create("Guide");
      obj->AddComponent<GuideController>();
      return obj;
    });
    // The builder runs again on a reload, so a test that replays gets new panels and a higher
    // builds_.
    engine_.scenes().Register("BattleMain", 2, [this] {
      engine::GameObject::Create("Canvas");
      auto* c = engine::GameObject::Create("UIController")->AddComponent<UIController>();
      c->login = engine::GameObject::Create("login");
      c->main = engine::GameObject::Create("main");
      c->gameMain = engine::GameObject::Create("gameMain");
      auto* pauseObj = engine::GameObject::Create("pause");
      c->pause = pauseObj->AddComponent<PauseController>();
      auto* failed = engine::GameObject::Create("gameover_failed");
      auto* panel = failed->AddComponent<GameoverController>();
      panel->score = engine::GameObject::Create("score", failed->transform())->AddComponent<engine::ui::Text>();
      panel->best = engine::GameObject::Create("best", failed->transform())->AddComponent<engine::ui::Text>();
      c->gameover_failed = panel;
      c->Level = engine::GameObject::Create("Level")->AddComponent<engine::ui::Text>();
      c->PreButton = engine::GameObject::Create("Pre");
      c->NextButton = engine::GameObject::Create("Next");
      c->wind_value = engine::GameObject::Create("wind")->AddComponent<engine::ui::Text>();
      c->backtrack_value = engine::GameObject::Create("backtrack")->AddComponent<engine::ui::Text>();
      // Both panels start hidden, so finding one active later means that the controller opened it.
      pauseObj->SetActive(false);
      failed->SetActive(false);
      ++builds_;
    });
    engine::SceneManager::LoadScene("BattleMain");
    engine_.RunFrames(2);
  }
  void TearDown() override {
    // The store is closed before its file is removed, as some platforms refuse to delete an open
    // file.
    engine::Prefs::Close();
    std::filesystem::remove(db_);
  }
  // Fetched afresh for each call, because a reload replaces the controller and a kept reference
  // would dangle. It needs a loaded scene, since the pointer is not checked.
  UIController& ui() { return *UIController::instance(); }
  // An object that is not found counts as inactive, and so does one under an inactive parent.
  bool Active(const char* name) {
    auto* o = engine::GameObject::Find(name);
    return o && o->activeInHierarchy();
  }

  engine::Engine engine_;
  std::filesystem::path db_;
  int builds_ = 0;
};

TEST_F(BattleScreensFixture, HomePanelShowsFirstWithTheBoardOutOfView) {
  EXPECT_TRUE(Active("login"));
  EXPECT_FALSE(Active("main"));
  EXPECT_EQ(ui().gameMain->transform()->position(), engine::Vector3(-100, -100, -100));
  EXPECT_EQ(ui().Level->text(), "级别 1");
  EXPECT_FALSE(ui().PreButton->activeSelf());
  EXPECT_FALSE(ui().NextButton->activeSelf());
}

TEST_F(BattleScreensFixture, FirstBattleOpensTheGuideAndTheBoardAppearsWhenItCloses) {
  // Switched off by hand, so that only the controller can be what turns the board on again.
  ui().gameMain->SetActive(false);
  ui().OnPlayChallenge();
  engine_.Step(1 / 60.f);
  // The empty store makes this the first battle: the guide opens and the counter reads 1.
  EXPECT_EQ(GuideController::Play(), 1);
  ASSERT_TRUE(GuideController::IsOpen());
  EXPECT_TRUE(Active("main"));
  EXPECT_FALSE(ui().gameMain->activeSelf()) << "the board waits for the guide";
  GuideController::Instance()->OnClose();
  engine_.Step(1 / 60.f);
  EXPECT_TRUE(ui().gameMain->activeSelf());
  EXPECT_FALSE(GuideController::IsOpen());
  EXPECT_EQ(ui().gameMain->transform()->position(), engine::Vector3(0, 0, 0));

  // Later battles show the board at once and leave the counter alone.
  ui().gameMain->SetActive(false);
  ui().OnPlayChallenge();
  EXPECT_TRUE(ui().gameMain->activeSelf());
  EXPECT_FALSE(GuideController::IsOpen());
  EXPECT_EQ(GuideController::Play(), 1);
}

TEST_F(BattleScreensFixture, ReplayFromThePauseRestoresTimeAndStartsABattleInAFreshScene) {
  // A counter of 1 marks the guide as seen, so the battle starts without it.
  GuideController::SetPlay(1);
  ui().OnPlayChallenge();
  ui().OnPause();
  // The time scale is static and outlives the scene, so the replay has to put it back or the new
  // battle would stand still.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(Active("pause"));
  ui().pause->OnReplay();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // The time scale is back at once, but the reload needs these frames to happen.
  engine_.RunFrames(2);
  EXPECT_EQ(builds_, 2) << "the scene was reloaded";
  EXPECT_FALSE(GameUser::replay) << "the reloaded scene acts on the flag and clears it";
  EXPECT_TRUE(Active("main"));
  EXPECT_FALSE(Active("login"));
}

TEST_F(BattleScreensFixture, ChallengeDefeatShowsTheLevelAndLeavesTheRecordAlone) {
  GuideController::SetPlay(1);
  GameUser& user = GameUser::User();
  user.level = 3;
  user.best_level = 4;
  // An arbitrary count other than zero, so that both a reset and an increment would show.
  user.play = 7;
  ui().OnPlayChallenge();
  ui().OnShowGameover(false);
  EXPECT_TRUE(Active("gameover_failed"));
  EXPECT_EQ(ui().gameover_failed->score->text(), "级别：3");
  EXPECT_EQ(user.play, 7);
  EXPECT_EQ(user.best_level, 4);
}

TEST_F(BattleScreensFixture, ClassicBattleAlwaysEndsOnTheScorePanel) {
  GuideController::SetPlay(1);
  ui().OnPlayClassics2();
  GameUser& user = GameUser::User();
  EXPECT_EQ(user.model, GAME_MODEL::CLASSICS);
  EXPECT_TRUE(GameUser::winding);
  user.score = 42;
  user.best_score = 30;
  int play = user.play;
  // Even with true passed in, a classic battle lands on the panel that challenge defeats use. The
  // score of 42 beats the old best of 30, so both lines show 42.
  ui().OnShowGameover(true);
  EXPECT_TRUE(Active("gameover_failed"));
  EXPECT_EQ(ui().gameover_failed->score->text(), "SCORE：42");
  EXPECT_EQ(ui().gameover_failed->best->text(), "BEST：42");
  EXPECT_EQ(user.play, play + 1);
  EXPECT_EQ(user.action, 1);
  // SetUp does not reset this static, so it is cleared here for the tests that follow.
  GameUser::winding = false;
}

TEST_F(BattleScreensFixture, LevelArrowsStepTheRecordsLevels) {
  GameUser& user = GameUser::User();
  user.level = 4;
  user.best_level = 5;
  // The record was edited directly, so the arrows have to be worked out again from level 4 of 5.
  ui().InitLevel();
  EXPECT_TRUE(ui().PreButton->activeSelf());
  EXPECT_TRUE(ui().NextButton->activeSelf());
  // Stepping from 4 to 5 reaches the best level and hides the next arrow; two steps back then give
  // 3.
  ui().Next();
  EXPECT_EQ(user.level, 5);
  EXPECT_EQ(user.cur_level, 5);
  EXPECT_FALSE(ui().NextButton->activeSelf());
  ui().Pre();
  ui().Pre();
  EXPECT_EQ(user.level, 3);
  EXPECT_EQ(ui().Level->text(), "级别 3");
}

}  // namespace
