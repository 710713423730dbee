/*
 * Checks the busy overlay through its static Show, SetMessage, Hide and instance calls, against a
 * small template built by the overlay fixture. Each test starts in scene "First", which has a
 * canvas, and moves time by stepping the engine, since the self-hiding and the spinner advance
 * only as frames run. The number of background pictures is a shared global, read when an overlay
 * is built.
 */
#include "app/Loading.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/OverlayFixture.h"

using Zenmoor::Base::Loading;
using Zenmoor::Base::LoadingStyle;

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set again for each test, because the style test lowers this global to 4 and the value
    // outlives the fixture.
    apptest::gLoadingPictures = 7;
    apptest::RegisterOverlayStandIns();
    apptest::RegisterScenes();
    apptest::Enter(engine, "First");
  }
  // Reads through instance() directly, so an overlay must be up when this is called.
  std::string Label() { return Loading::instance()->loadingText->text(); }
  engine::Engine engine;
};

TEST_F(LoadingTest, ShowsUnderTheCanvasWithItsTexts) {
  Loading::Show(LoadingStyle::clear);
  ASSERT_NE(Loading::instance(), nullptr);
  EXPECT_TRUE(apptest::UnderCanvas(Loading::instance()->gameObject()));
  EXPECT_EQ(Label(), " 加载中，请稍后...");
  Loading::Show("");
  EXPECT_EQ(Label(), "loading...");
  Loading::Show("正在提交");
  EXPECT_EQ(Label(), "正在提交");
  Loading::SetMessage("新的");
  EXPECT_EQ(Label(), "新的");
  EXPECT_EQ(engine::GameObject::Find("Canvas")->transform()->childCount(), 1);  // one overlay

  auto* spinner = Loading::instance()->loadingImage.get();
  engine.RunFrames(5);
  // Five frames turn the image by -30 degrees, 6 a frame, which reads back as 330.
  EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 360 - 30, 1e-3);

  Loading::Hide();
  EXPECT_EQ(Loading::instance(), nullptr);
  engine.Step(1 / 60.f);
  EXPECT_EQ(engine::GameObject::Find("Canvas/Loading"), nullptr);
  Loading::Hide();  // nothing left to hide
}

TEST_F(LoadingTest, HidesTwentySecondsAfterTheFirstShowEvenIfShownAgain) {
  Loading::Show("one");
  engine.RunFrames(600);  // 10 s
  Loading::Show("two");
  engine::Time::setTimeScale(0);
  engine.RunFrames(1200);  // frozen time does not count
  engine::Time::setTimeScale(1);
  ASSERT_NE(Loading::instance(), nullptr);
  // 600 + 598 = 1198 counted frames, two short of 20 s; the 4 after them pass it.
  engine.RunFrames(598);
  EXPECT_NE(Loading::instance(), nullptr);
  engine.RunFrames(4);
  EXPECT_EQ(Loading::instance(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Loading"), nullptr);

  // A new overlay starts its own 20 s; the old timers died with the old overlay.
  Loading::Show("three");
  // A timer left from "two" would end at counted frame 600 + 1200 = 1800, which is 598 frames from
  // here, so 660 frames would expose it.
  engine.RunFrames(660);
  EXPECT_NE(Loading::instance(), nullptr);
}

TEST_F(LoadingTest, StylesPickABackgroundFromIndexTwoOnWhenThereAreFive) {
  engine::Random::InitSeed(7);
  std::set<int> picked;
  for (int i = 0; i < 200; ++i) {
    Loading::Show(LoadingStyle::red);
    Loading* overlay = Loading::instance();
    for (int k = 0; k < 7; ++k) {
      if (overlay->back->sprite == overlay->background[k]) picked.insert(k);
    }
    Loading::Hide();
    engine.Step(1 / 60.f);
  }
  EXPECT_EQ(picked, (std::set<int>{2, 3, 4, 5, 6}));

  Loading::Show(LoadingStyle::clear);
  EXPECT_EQ(Loading::instance()->back->sprite, Loading::instance()->background[0]);
  Loading::Hide();
  engine.Step(1 / 60.f);

  apptest::gLoadingPictures = 4;
  Loading::Show(LoadingStyle::blue);
  EXPECT_EQ(Loading::instance()->back->sprite, Loading::instance()->background[0]);
}

TEST_F(LoadingTest, NothingWithoutACanvasAndKeptAcrossScenes) {
  apptest::Enter(engine, "Bare");
  Loading::Show("x");
  Loading::SetMessage("y");
  EXPECT_EQ(Loading::instance(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Loading"), nullptr);

  apptest::Enter(engine, "First");
  Loading::Show("busy");
  Loading* overlay = Loading::instance();
  apptest::Enter(engine, "Second");
  engine.Step(1 / 60.f);
  ASSERT_EQ(Loading::instance(), overlay);
  EXPECT_TRUE(apptest::UnderCanvas(overlay->gameObject()));
  EXPECT_EQ(Label(), "busy");
  // With the two frames stepped since Show this makes 1202, just past 20 s.
  engine.RunFrames(20 * 60);  // its self-hiding survived the switch
  EXPECT_EQ(Loading::instance(), nullptr);
}
