// The shared effects and picture sources: the light-trace pool order, the mood picture choice, the
// net throw and the victory effect's lifetime.
#include <gtest/gtest.h>

#include <set>

#include "app/AppResControl.h"
#include "app/FishingNetAnimation.h"
#include "app/LoadResource.h"
#include "app/ParticlesLight.h"
#include "app/VictoryEffectsController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace Zenmoor::Game::Base;
using Zenmoor::Base::VictoryEffectsController;

TEST(LoadResource, LightTracesAreMadeTwentyTimesThenReusedInTurn) {
  engine::Engine engine;
  engine.resources().Register("Prefab/lightTrace1", [] {
    auto* obj = engine::GameObject::Create("lightTrace");
    obj->AddComponent<ParticlesLight>();
    return obj;
  });
  LoadResource* loader = LoadResource::_instance();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(engine::GameObject::Find("LoadResourceManager"), loader->gameObject());
  std::vector<engine::GameObject*> made;
  for (int i = 0; i < LoadResource::kLightTracePool; ++i) made.push_back(loader->getLightTrace());
  EXPECT_EQ(std::set<engine::GameObject*>(made.begin(), made.end()).size(), 20u);
  // Then entries 1 .. 18, then 0, then 1 again: the last entry is never reused.
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(loader->getLightTrace(), made[i]) << i;
    EXPECT_EQ(loader->getLightTrace(), made[0]);
  }
  EXPECT_EQ(LoadResource::getPrefab("Prefab/none"), nullptr);
  EXPECT_EQ(LoadResource::BlockGroundPath(LoadResource::groundlLocation::top), "Prefab/_block/blockGroundTop");
}

TEST(AppResControl, PicksMoodsWonAndAvatarPictures) {
  struct Case {
    int moodType, type;
    size_t count;
    int index;
  };
  const Case cases[] = {{1, 1, 4, 2}, {0, 1, 4, 3}, {1, 1, 3, 0}, {2, 0, 4, 1}, {1, 0, 2, 0}, {1, 1, 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(AppResControl::MoodIndex(c.moodType, c.type, c.count), c.index);

  engine::Engine engine;
  auto* res = engine::GameObject::Create("AppRes")->AddComponent<AppResControl>();
  auto pic = [] { return engine::Sprite::Create(nullptr, {0, 0, 2, 2}); };
  res->spriteMood = {{"happy", pic()}, {"sad", pic()}, {"cry", pic()}};
  res->spriteAvatar = {{"a1", pic()}, {"a1", pic()}};
  engine.Step(1 / 60.f);  // starts: the maps are filled
  EXPECT_EQ(AppResControl::_instance(), res);
  EXPECT_EQ(res->GetSpriteByName("  sad "), res->spriteMood[1].sprite);
  EXPECT_EQ(res->GetSpriteByName(""), nullptr);
  EXPECT_EQ(res->GetAvatarByName("a1"), res->spriteAvatar[1].sprite);  // a later duplicate wins
  EXPECT_EQ(res->GetAvatarSprite("missing"), res->spriteAvatar[0].sprite);  // random in [0, 1)
  EXPECT_EQ(res->GetWonSprite(1), nullptr);
  engine::Random::InitSeed(7);
  for (int i = 0; i < 50; ++i) EXPECT_NE(res->GetSprite(), res->spriteMood[2].sprite);
  res->spriteMood.clear();
  EXPECT_EQ(res->GetSprite(), nullptr);
}

TEST(FishingNetAnimation, ASecondThrowIsIgnoredAndTheCatchComesASecondAfterTheSplash) {
  engine::Engine engine;
  auto* net = engine::GameObject::Create("net");
  auto* sprite = net->AddComponent<engine::SpriteRenderer>();
  auto* splash = engine::GameObject::Create("splash");
  auto* anim = net->AddComponent<FishingNetAnimation>();
  anim->waterSplash = splash;
  engine.Step(1 / 60.f);
  EXPECT_FALSE(net->activeSelf());  // hidden when it starts

  int calls = 0;
  anim->catchingAnimation([&](bool ok) { calls += ok; });
  anim->catchingAnimation([&](bool) { calls += 100; });
  EXPECT_TRUE(net->activeSelf());
  EXPECT_FALSE(splash->activeSelf());
  EXPECT_TRUE(anim->isMoving);
  engine.RunFrames(63);  // just past the 1 s throw
  EXPECT_TRUE(splash->activeSelf());
  EXPECT_FALSE(anim->isMoving);
  EXPECT_NEAR(sprite->color.a, 0, 1e-4);
  EXPECT_EQ(calls, 0);
  engine.RunFrames(55);
  EXPECT_EQ(calls, 0);
  engine.RunFrames(10);
  EXPECT_EQ(calls, 1);
}

TEST(VictoryEffectsController, NeedsACanvasAndRemovesItselfAfterTenSeconds) {
  engine::Engine engine;
  engine.resources().Register(VictoryEffectsController::kTemplate, [] {
    auto* obj = engine::GameObject::Create("VictoryEffects");
    obj->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
    obj->AddComponent<VictoryEffectsController>();
    return obj;
  });
  EXPECT_EQ(VictoryEffectsController::Get(), nullptr);
  engine::GameObject::Create("Canvas");
  VictoryEffectsController* effect = VictoryEffectsController::Get();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(VictoryEffectsController::Get(), effect);
  engine::Ref<engine::GameObject> obj(effect->gameObject());
  auto* particles = obj->GetComponent<engine::ParticleSystem>();
  effect->Show({1, 2, 0});
  EXPECT_TRUE(particles->isPlaying());
  engine.RunFrames(2 * 60 + 2);
  EXPECT_FALSE(particles->isEmitting());
  EXPECT_TRUE(obj);
  engine.RunFrames(8 * 60 + 2);
  EXPECT_FALSE(obj);
  EXPECT_EQ(VictoryEffectsController::instance(), nullptr);
}
