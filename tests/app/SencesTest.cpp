/*
 * Tests scene switching by name through Sences, and the detour through the transit scene of
 * ClearSceneData, on a real engine. Scenes are registered as builders that create a root object
 * named after the scene, so a test can check both the active name and the objects built. A request
 * returns at once and the switch happens in a later engine step, so the tests request, step and
 * then look.
 */
#include "app/Sences.h"

#include <gtest/gtest.h>

#include "app/ClearSceneData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace {

using Zenmoor::Base::Sences;
using Zenmoor::Game::Base::ClearSceneData;

class ScenesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [name, index] : {std::pair{"Start", 0}, {"MainHome", 1}, {"BattleMain", 2}, {"BigWinner", 4},
                               {"Guide", 5}}) {
      std::string n = name;
      // The builder copies n because it runs when the scene loads, after this loop variable is
      // gone.
      engine_.scenes().Register(n, index, [n] { engine::GameObject::Create(n + "Root"); });
    }
    // Takes index 3, skipped in the list above; this scene needs a ClearSceneData component to
    // lead on to the stored scene.
    engine_.scenes().Register("ClearScene", 3, [] {
      engine::GameObject::Create("ClearSceneData")->AddComponent<ClearSceneData>();
    });
    engine::SceneManager::LoadScene("MainHome");
    engine_.Step(1 / 60.f);
  }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
  engine::Engine engine_;
};

TEST_F(ScenesFixture, LoadsByNameAtTheEndOfTheFrame) {
  struct Case {
    bool (*load)();
    const char* scene;
  };
  for (Case c : {Case{[] { return Sences::LoadScene("BattleMain"); }, "BattleMain"},
                 Case{[] { return Sences::LoadSceneEx("MainHome"); }, "MainHome"},
                 Case{&Sences::LoadWinner, "BigWinner"}, Case{&Sences::LoadGuide, "Guide"}}) {
    EXPECT_TRUE(c.load());
    engine_.Step(1 / 60.f);
    EXPECT_EQ(Active(), c.scene);
    EXPECT_NE(engine::GameObject::Find(std::string(c.scene) + "Root"), nullptr);
  }
}

TEST_F(ScenesFixture, UnbuiltSceneIsAnErrorAndTheSceneStays) {
  // Only lines logged after this number are searched, so an error from the set-up cannot satisfy
  // the check.
  uint64_t since = engine::LogRing::LastSeq();
  EXPECT_FALSE(Sences::LoadScene("ShootingMain"));
  engine_.RunFrames(2);
  EXPECT_EQ(Active(), "MainHome");
  EXPECT_NE(engine::GameObject::Find("MainHomeRoot"), nullptr);
  bool error = false;
  for (auto& line : engine::LogRing::Since(since)) error |= line.level == "error";
  EXPECT_TRUE(error);
}

TEST_F(ScenesFixture, InstanceIsOneKeptObject) {
  Sences* a = Sences::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "SenceManager");
  Sences::LoadScene("BattleMain");
  engine_.Step(1 / 60.f);
  EXPECT_EQ(Sences::Instance(), a);
  EXPECT_EQ(engine::GameObject::Find("SenceManager"), a->gameObject());
}

TEST_F(ScenesFixture, TransitSceneOpensTheStoredNextScene) {
  EXPECT_TRUE(ClearSceneData::LoadLevel("Guide"));
  engine_.Step(1 / 60.f);
  EXPECT_EQ(Active(), "ClearScene");
  // No second request is made: ClearSceneData itself moves on to Guide within these frames.
  engine_.RunFrames(3);
  EXPECT_EQ(Active(), "Guide");
}

}  // namespace
