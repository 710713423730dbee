#include "app/AsyncLoadGame.h"

#include <gtest/gtest.h>

#include "app/AsyncLoadMessage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace {

using Zenmoor::Game::Base::AsyncLoadGame;
using Zenmoor::Game::Base::AsyncLoadMessage;

class OverlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.resources().Register(AsyncLoadGame::kTemplate, [] {
      auto* obj = engine::GameObject::Create("GameLoading");
      obj->AddComponent<AsyncLoadGame>();
      return obj;
    });
    engine_.resources().Register(AsyncLoadMessage::kTemplate, [] {
      auto* obj = engine::GameObject::Create("MessageLoading");
      obj->AddComponent<AsyncLoadMessage>();
      return obj;
    });
    engine_.scenes().Register("BattleMain", 2, [] { engine::GameObject::Create("Canvas"); });
    engine_.scenes().Register("MainHome", 1, [] { engine::GameObject::Create("HomeRoot"); });
    engine_.scenes().Register("Bare", 7, [] { engine::GameObject::Create("NoCanvas"); });
    engine::SceneManager::LoadScene("BattleMain");
    engine_.Step(1 / 60.f);
  }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
  engine::Engine engine_;
};

TEST_F(OverlayFixture, GameOverlayOpensTheNamedSceneAndConsumesTheName) {
  engine::Time::setTimeScale(0);
  AsyncLoadGame* overlay = AsyncLoadGame::Show("MainHome");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->transform()->parent()->gameObject()->name(), "Canvas");
  EXPECT_EQ(AsyncLoadGame::Show("MainHome"), overlay) << "one overlay at a time";
  engine_.Step(1 / 60.f);
  EXPECT_EQ(AsyncLoadGame::dappid, "");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  engine_.RunFrames(3);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_NE(engine::GameObject::Find("HomeRoot"), nullptr);
}

TEST_F(OverlayFixture, GameOverlayRefusesAnEmptyNameAndDropsItselfForAnUnknownScene) {
  EXPECT_EQ(AsyncLoadGame::Show(""), nullptr);
  engine_.Step(1 / 60.f);
  EXPECT_EQ(engine::GameObject::Find("GameLoading"), nullptr);

  ASSERT_NE(AsyncLoadGame::Show("ShootingMain"), nullptr);
  engine_.RunFrames(3);
  EXPECT_EQ(Active(), "BattleMain");
  EXPECT_EQ(engine::GameObject::Find("GameLoading"), nullptr) << "the overlay must not cover the scene for good";
}

TEST_F(OverlayFixture, MessageOverlayNeedsACanvasAndOpensHome) {
  engine::SceneManager::LoadScene("Bare");
  engine_.Step(1 / 60.f);
  EXPECT_EQ(AsyncLoadMessage::Show(), nullptr);

  engine::SceneManager::LoadScene("BattleMain");
  engine_.Step(1 / 60.f);
  engine::Time::setTimeScale(0);
  AsyncLoadMessage* overlay = AsyncLoadMessage::Show();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(AsyncLoadMessage::Show(), overlay);
  engine_.RunFrames(3);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
