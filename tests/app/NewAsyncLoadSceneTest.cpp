#include "app/NewAsyncLoadScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AdText.h"
#include "app/AsyncLoadScene.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/Prefs.h"
#include "tests/support/TempPath.h"

namespace {

using Zenmoor::Game::Base::AdText;
using Zenmoor::Game::Base::NewAsyncLoadScene;

// A start-up scene with the loader, its bar holder and the advert template, and a home scene.
class StartupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dbPath_ = testsupport::TestTempPath("zm_startup_", ".db");
    std::filesystem::remove(dbPath_);
    engine::Prefs::Open(dbPath_.string());
    engine::Config::Reset();
    engine::Config::Set(NewAsyncLoadScene::kAdvertsConfigKey, "\"\\nAlpha\\nBeta\\nGamma\"");
    engine_.resources().Register("Test/AdText", [] {
      auto* obj = engine::GameObject::Create("AdText");
      obj->AddComponent<AdText>();
      return obj;
    });
    engine_.scenes().Register("Start", 0, [this] {
      auto* obj = engine::GameObject::Create("Loader");
      loader_ = obj->AddComponent<NewAsyncLoadScene>();
      loader_->slider = engine::GameObject::Create("Slider", obj->transform());
      loader_->adText = engine::Resources::Load("Test/AdText");
      slider_ = loader_->slider;
    });
    engine_.scenes().Register("MainHome", 1, [] { engine::GameObject::Create("Home"); });
    engine_.scenes().Register("BattleMain", 2, [] { engine::GameObject::Create("Battle"); });
  }
  void TearDown() override {
    engine::Config::Reset();
    engine::Prefs::Close();
    std::filesystem::remove(dbPath_);
  }

  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
  // Opens the start-up scene and runs its first frame (the loader's Start).
  void Launch() {
    engine::SceneManager::LoadScene(0);
    engine_.Step(1 / 60.f);
    engine_.Step(1 / 60.f);
  }
  // Seconds of 1/60 s frames until the active scene is no longer the start-up one (capped).
  float SecondsUntilHome(float cap) {
    float t = 0;
    while (Active() == "Start" && t < cap) {
      engine_.Step(1 / 60.f);
      t += 1 / 60.f;
    }
    return t;
  }

  engine::Engine engine_;
  NewAsyncLoadScene* loader_ = nullptr;
  engine::Ref<engine::GameObject> slider_;
  std::filesystem::path dbPath_;
};

TEST_F(StartupFixture, FirstLaunchShowsAdvertsAndOpensHomeAfterSixSeconds) {
  Launch();
  EXPECT_EQ(engine::Prefs::GetInt("SliderCount"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("IsShowAd"), 1);
  ASSERT_TRUE(slider_);
  EXPECT_FALSE(slider_->activeSelf()) << "no bar on the first launches";
  EXPECT_TRUE(loader_->IsFirst);
  // One title per line of the list, the empty first line included.
  auto ads = engine::GameObject::Find("Loader")->GetComponentsInChildren<AdText>();
  ASSERT_EQ(ads.size(), 4u);
  EXPECT_EQ(ads[0]->message, "");
  EXPECT_EQ(ads[3]->message, "Gamma");

  float t = SecondsUntilHome(2.5f);
  EXPECT_EQ(Active(), "Start") << "the full bar must not open home on the first launch";
  t += SecondsUntilHome(10);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_NEAR(t, 6.0f, 0.1f);
}

TEST_F(StartupFixture, ThirdLaunchShowsTheBarAndOpensHomeWhenItIsFull) {
  engine::Prefs::SetInt("SliderCount", 2);
  engine::Prefs::SetInt("IsShowAd", 1);
  Launch();
  EXPECT_EQ(engine::Prefs::GetInt("SliderCount"), 3);
  ASSERT_TRUE(slider_);
  EXPECT_TRUE(slider_->activeSelf());
  EXPECT_FALSE(loader_->IsFirst);
  EXPECT_TRUE(engine::GameObject::Find("Loader")->GetComponentsInChildren<AdText>().empty());

  float lastBar = 0;
  float t = 0;
  while (Active() == "Start" && t < 5) {
    lastBar = loader_->barValue();
    engine_.Step(1 / 60.f);
    t += 1 / 60.f;
  }
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_LT(lastBar, 1.0f);
  EXPECT_EQ(Zenmoor::Game::Base::LoadingBar::Percent(
                Zenmoor::Game::Base::LoadingBar::Advance(lastBar, 1, 1 / 60.f, 1)),
            100)
      << "home opened before the bar was full";
  EXPECT_LT(t, 2.0f);
}

TEST_F(StartupFixture, SecondLaunchStillHidesTheBar) {
  engine::Prefs::SetInt("SliderCount", 1);
  engine::Prefs::SetInt("IsShowAd", 1);
  Launch();
  ASSERT_TRUE(slider_);
  EXPECT_FALSE(slider_->activeSelf());
}

TEST_F(StartupFixture, SlowLoadFallsBackToHomeAtTenSecondsOnce) {
  engine::Prefs::SetInt("SliderCount", 5);
  engine::Prefs::SetInt("IsShowAd", 1);
  uint64_t since = engine::LogRing::LastSeq();
  Launch();
  loader_->loadingSpeed = 0;  // a bar that only creeps: 0.01 a frame
  float t = 2 / 60.f;
  while (Active() == "Start" && t < 12) {
    engine_.Step(0.25f);
    t += 0.25f;
  }
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_NEAR(t, 10.0f, 0.3f);
  EXPECT_TRUE(engine::LogRing::Contains(" mLeftTime = ", since));
  EXPECT_TRUE(engine::LogRing::Contains(" Sences.LoadScene(\"MainHome\");", since));
  // Home is built once: nothing else is queued behind the fallback.
  engine_.RunFrames(5);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Untagged").size(), 1u);
}

TEST(NewAsyncLoadSceneConfig, AdvertListBeginsWithALineFeedByDefault) {
  engine::Config::Reset();
  std::string list = NewAsyncLoadScene::GetGameName();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), '\n');
  EXPECT_GT(std::count(list.begin(), list.end(), '\n'), 3);
}

TEST_F(StartupFixture, LeavingTheLoaderForAnotherSceneLeavesLaterSwitchesFree) {
  // The first launch holds the home scene's load for six seconds; a switch asked meanwhile takes
  // the player away, and the held load, whose loader is gone, must not block any later switch.
  Launch();
  ASSERT_TRUE(loader_->IsFirst);
  engine::SceneManager::LoadScene("BattleMain");
  engine_.Step(1 / 60.f);
  ASSERT_EQ(Active(), "BattleMain");
  engine_.RunFrames(3);
  EXPECT_EQ(Active(), "BattleMain") << "the held home load stays held";
  engine::SceneManager::LoadScene("BattleMain");  // a reload, as every new battle does
  engine_.Step(1 / 60.f);
  EXPECT_EQ(Active(), "BattleMain");
  engine::SceneManager::LoadScene("MainHome");
  engine_.Step(1 / 60.f);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_NE(engine::GameObject::Find("Home"), nullptr);
}

}  // namespace
