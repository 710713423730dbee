#include "app/AsyncLoadScene.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace {

using Zenmoor::Game::Base::AsyncLoadScene;
using Zenmoor::Game::Base::LoadingBar;

TEST(LoadingBar, HeadsForOneOnceTheLoadIsHeld) {
  EXPECT_FLOAT_EQ(LoadingBar::Target(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(LoadingBar::Target(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(LoadingBar::Target(1.0f), 1.0f);
}

TEST(LoadingBar, CreepsForwardWithoutProgressAndNeverPassesOne) {
  float bar = 0;
  for (int i = 0; i < 50; ++i) bar = LoadingBar::Advance(bar, 0, 1 / 60.f, 1);
  EXPECT_NEAR(bar, 0.5f, 1e-4);
  for (int i = 0; i < 100; ++i) bar = LoadingBar::Advance(bar, 0, 1 / 60.f, 1);
  EXPECT_FLOAT_EQ(bar, 1.0f);
  EXPECT_EQ(LoadingBar::Label(bar), "100%");
}

TEST(LoadingBar, EasesTowardsTheTargetAndSnapsWhenClose) {
  // 0.2 + 0.01, then a tenth of the way to 0.8.
  EXPECT_NEAR(LoadingBar::Advance(0.2f, 0.8f, 0.1f, 1), 0.21f + 0.059f, 1e-5);
  EXPECT_FLOAT_EQ(LoadingBar::Advance(0.985f, 1, 0.01f, 1), 1.0f);
  // A target behind the bar leaves only the creep.
  EXPECT_NEAR(LoadingBar::Advance(0.5f, 0.3f, 0.1f, 1), 0.51f, 1e-6);
}

TEST(LoadingBar, LabelIsTheIntegerPercent) {
  EXPECT_EQ(LoadingBar::Label(0), "0%");
  EXPECT_EQ(LoadingBar::Label(0.579f), "57%");
  EXPECT_EQ(LoadingBar::Percent(0.999f), 99);
}

TEST(AsyncLoadScene, OpensMainHomeWhenTheBarIsFull) {
  engine::Engine engine;
  AsyncLoadScene* loader = nullptr;
  engine.scenes().Register("Start", 0, [&] { loader = engine::GameObject::Create("Loader")->AddComponent<AsyncLoadScene>(); });
  engine.scenes().Register("MainHome", 1, [] { engine::GameObject::Create("Home"); });
  engine::SceneManager::LoadScene(0);
  engine.Step(1 / 60.f);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Start");
  int frames = 1;
  while (engine::SceneManager::GetActiveScene().name == "Start" && frames < 300) {
    float before = loader->barValue();
    engine.Step(1 / 60.f);
    ++frames;
    if (engine::SceneManager::GetActiveScene().name == "Start") {
      EXPECT_GE(loader->barValue(), before);
    } else {
      // The bar fills in the frame that switches: the loader is gone by the time we could look.
      float last = LoadingBar::Advance(before, LoadingBar::Target(0.9f), 1 / 60.f, 1);
      EXPECT_EQ(LoadingBar::Percent(last), 100) << "switched before the bar was full";
    }
  }
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainHome");
  EXPECT_LE(frames, 102);
  EXPECT_NE(engine::GameObject::Find("Home"), nullptr);
}

}  // namespace
