#include "app/AdText.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace {

using Zenmoor::Game::Base::AdText;

TEST(AdText, FlightsStayInTheirRanges) {
  engine::Random::InitSeed(7);
  for (int i = 0; i < 2000; ++i) {
    AdText::Flight f = AdText::DrawFlight();
    ASSERT_GE(f.delay, 0.1f);
    ASSERT_LT(f.delay, 5.0f);
    ASSERT_GE(f.alpha, 0.3f);
    ASSERT_LT(f.alpha, 0.8f);
    ASSERT_GE(f.target.x, -2.6f);
    ASSERT_LE(f.target.x, 2.6f);
    ASSERT_GE(f.target.y, -3.0f);
    ASSERT_LE(f.target.y, 3.0f);
    ASSERT_GE(f.target.z, 5.0f);
    ASSERT_LE(f.target.z, 15.0f);
  }
}

TEST(AdText, WaitsThenShowsItsTitleAndLandsInOneSecond) {
  engine::Engine engine;
  engine::Random::InitSeed(11);
  auto* obj = engine::GameObject::Create("Ad");
  auto* ad = obj->AddComponent<AdText>();
  ad->message = "病毒大作战";
  engine.Step(1 / 60.f);
  const AdText::Flight f = ad->flight();
  EXPECT_FALSE(ad->shown());

  float t = 0;
  while (t + 1 / 60.f < f.delay - 0.05f) {
    engine.Step(1 / 60.f);
    t += 1 / 60.f;
  }
  EXPECT_FALSE(ad->shown());
  EXPECT_EQ(obj->transform()->localPosition(), engine::Vector3(0, 0, 0));
  for (int i = 0; i < 12; ++i) engine.Step(1 / 60.f);
  EXPECT_TRUE(ad->shown());
  EXPECT_EQ(ad->shownText(), "病毒大作战");
  EXPECT_FLOAT_EQ(ad->color().a, f.alpha);

  engine.RunFrames(70);
  engine::Vector3 p = obj->transform()->localPosition();
  EXPECT_NEAR(p.x, f.target.x, 1e-4);
  EXPECT_NEAR(p.y, f.target.y, 1e-4);
  EXPECT_NEAR(p.z, f.target.z, 1e-4);
  engine.RunFrames(30);
  EXPECT_EQ(obj->transform()->localPosition(), p) << "a title stays where it lands";
}

TEST(AdText, EmptyMessageKeepsTheTemplateText) {
  engine::Engine engine;
  auto* ad = engine::GameObject::Create("Ad")->AddComponent<AdText>();
  engine.RunFrames(400);
  EXPECT_TRUE(ad->shown());
  EXPECT_EQ(ad->shownText(), "");
}

}  // namespace
