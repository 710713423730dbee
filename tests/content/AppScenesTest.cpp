// The game's own scenes as the program builds them: the app controller, the back key's quit
// dialog, and the battle screens' first frames.
#include <gtest/gtest.h>

#include "app/AdviseController.h"
#include "account/BattleGameUser.h"
#include "app/AppController.h"
#include "app/AppQuitController.h"
#include "battle/GuideController.h"
#include "battle/UIController.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "tests/app/PrefsFolder.h"

namespace {

using Zenmoor::Base::AppController;
using Zenmoor::Base::AppQuitController;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Game::Battle::GuideController;
using Zenmoor::Game::Battle::UIController;

class GameScenes : public ::testing::Test {
 protected:
  // The user and the replay flag are static and outlast a test, so they are reset before a scene
  // can read them. The preferences have to be open first.
  void SetUp() override {
    ASSERT_TRUE(prefs_.opened());
    GameUser::ForgetUser();
    GameUser::replay = false;
    content::RegisterAll();
  }
  // The ASSERT here ends only this helper, so a test carries on after a failed load, with the
  // failure recorded.
  void Open(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    engine_.RunFrames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, scene);
  }
  // Press and release fall in separate frames, so the next call is seen as a new press.
  void PressBack() {
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, true);
    engine_.Step(1 / 60.f);
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, false);
    engine_.Step(1 / 60.f);
  }

  // Declared before the engine, so the preferences folder is destroyed after it.
  apptest::PrefsFolder prefs_;
  engine::Engine engine_;
};

TEST_F(GameScenes, EveryAppSceneHasTheOneAppControllerAndTheBackKeyOpensTheQuitDialog) {
  engine::GameObject* app = nullptr;
  // BattleMain comes twice, to cover returning to a scene already visited.
  for (const char* scene : {"Start", "MainHome", "BattleMain", "Guide", "BigWinner", "BattleMain"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    engine::GameObject* found = engine::GameObject::Find("App");
    ASSERT_NE(found, nullptr) << "the scene made no app controller";
    // The first scene's object is kept and later ones compared by address, so a second controller
    // made by a later scene would show.
    if (!app) app = found;
    EXPECT_EQ(found, app) << "one app controller for the whole run";
    PressBack();
    AppQuitController* dialog = AppQuitController::Get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->gameObject()->activeInHierarchy());
    EXPECT_TRUE(AppController::isEscape());
    ASSERT_NE(dialog->transform()->parent(), nullptr) << "the dialog sits under the scene's Canvas";
    EXPECT_EQ(dialog->transform()->parent()->gameObject()->name(), "Canvas");
    // The escape flag is static, so the dialog is closed before the next scene; otherwise the flag
    // would still be set when back is pressed there.
    dialog->onClickClose();
    EXPECT_FALSE(AppController::isEscape());
  }
}

TEST_F(GameScenes, ABattleShowsItsLevelAndPowersFromItsFirstFrame) {
  // The guide setting, name and update time are set before the scene opens, since the test is
  // about what the first frames show.
  GuideController::SetPlay(1);
  GameUser::User().name = "Mia";
  GameUser::User().update_time = DateTime::Now();
  Open("BattleMain");
  UIController* ui = UIController::instance();
  ASSERT_NE(ui, nullptr);
  ui->OnPlayChallenge();
  engine_.Step(1 / 60.f);
  ASSERT_TRUE(ui->level);
  EXPECT_EQ(ui->level->text(), "1");
  EXPECT_EQ(ui->backtrack_value->text(), "3");
  EXPECT_TRUE(ui->levelObj->activeInHierarchy());
  // A challenge shows its level in place of the score.
  EXPECT_FALSE(ui->scoreObj->activeInHierarchy());
}

TEST_F(GameScenes, HomePanelToolsOpenTheFeedbackDialog) {
  Open("BattleMain");
  UIController::instance()->OnFeedback();
  engine_.Step(1 / 60.f);
  auto* dialog = Zenmoor::Base::AdviseController::instance();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->gameObject()->activeInHierarchy());
}

}  // namespace
