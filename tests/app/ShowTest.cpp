/*
 * Tests the toast message: its box size, its lifetime, delayed showing, and its survival of a
 * scene change. Show::View creates one toast under the canvas and reuses it while it lives, so the
 * tests compare Show::instance() before and after each action. Lifetimes are counted in frames of
 * 1/60 s, with a frame or so of margin on either side of the expected moment.
 */
#include "app/Show.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/app/OverlayFixture.h"
#include "util/Util.h"

using Zenmoor::Base::Show;

TEST(ShowBoxTest, BoxSizesFollowTheTextWidth) {
  struct Case { float width; float boxWidth; float boxHeight; };
  // The box is the text width plus 100, at most 900. Up to 2400 the height stays 96; beyond that
  // the expected values fit 96 plus 44 for each full 800 of width: 2500 holds three, giving 228,
  // and 3200 holds four, giving 272.
  const Case cases[] = {{0, 100, 96},     {500, 600, 96},   {800, 900, 96},   {801, 900, 96},
                        {2400, 900, 96},  {2401, 900, 228}, {2500, 900, 228}, {3200, 900, 272}};
  for (const auto& c : cases) {
    engine::Vector2 box = Show::BoxSize(c.width);
    EXPECT_EQ(box.x, c.boxWidth) << c.width;
    EXPECT_EQ(box.y, c.boxHeight) << c.width;
  }
}

class ShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::RegisterOverlayStandIns();
    apptest::RegisterScenes();
    apptest::Enter(engine, "First");
  }
  engine::Engine engine;
};

TEST_F(ShowTest, ViewSizesTheBoxFromTheGlyphAdvances) {
  Show::View("您的金币不足！");
  Show* toast = Show::instance();
  ASSERT_NE(toast, nullptr);
  EXPECT_TRUE(apptest::UnderCanvas(toast->gameObject()));
  EXPECT_EQ(toast->messagesText->text(), "您的金币不足！");
  float measured = Show::MeasureText("您的金币不足！");
  EXPECT_GT(measured, 7 * 10);  // the CJK font is there
  auto* box = toast->background->rectTransform();
  EXPECT_FLOAT_EQ(box->rect().width, measured + 100);
  EXPECT_FLOAT_EQ(box->rect().height, 96);

  std::string longText(200, 'W');
  Show::View(longText);
  EXPECT_EQ(Show::instance(), toast);  // reused
  float wide = Show::MeasureText(longText);
  // The measured width depends on the font, so the expected size is worked out from it instead of
  // being a fixed number.
  EXPECT_FLOAT_EQ(box->rect().width, wide > 800 ? 900 : wide + 100);
  EXPECT_FLOAT_EQ(box->rect().height, Show::BoxSize(wide).y);
}

TEST_F(ShowTest, HidesTwoSecondsAfterTheFirstMessage) {
  Show::View("");
  EXPECT_EQ(Show::instance(), nullptr);  // an empty text creates nothing

  Show::View("one");
  // The second message arrives at frame 60 and replaces the text without extending the time: the
  // toast is still there at frame 119 and gone by 121, two seconds after the first.
  engine.RunFrames(60);
  Show::View("two");
  engine.RunFrames(59);
  ASSERT_NE(Show::instance(), nullptr);
  EXPECT_EQ(Show::instance()->messagesText->text(), "two");
  engine.RunFrames(2);
  EXPECT_EQ(Show::instance(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Show"), nullptr);

  Show::View("three");  // a fresh toast; the old second timer died with the old toast
  // A surviving timer from "two" would fire 120 frames after that message, about 59 frames into
  // this toast, so being alive at frame 90 rules it out.
  engine.RunFrames(90);
  EXPECT_NE(Show::instance(), nullptr);
  engine.RunFrames(40);
  EXPECT_EQ(Show::instance(), nullptr);
}

TEST_F(ShowTest, DelayedViewWaitsForGameTime) {
  engine::Time::setTimeScale(0);
  Show::View("稍后", 0.5f);
  ASSERT_NE(Show::instance(), nullptr);
  // With a delay the toast object exists at once, but its box stays hidden and its text empty
  // until the delay has passed.
  EXPECT_FALSE(Show::instance()->background->gameObject()->activeSelf());
  engine.RunFrames(300);
  EXPECT_EQ(Show::instance()->messagesText->text(), "");
  engine::Time::setTimeScale(1);
  // Half a second is 30 frames; the frames run at time scale 0 did not count towards it.
  engine.RunFrames(31);
  ASSERT_NE(Show::instance(), nullptr);
  EXPECT_EQ(Show::instance()->messagesText->text(), "稍后");
  EXPECT_TRUE(Show::instance()->background->gameObject()->activeInHierarchy());
  engine.RunFrames(121);
  EXPECT_EQ(Show::instance(), nullptr);
}

TEST_F(ShowTest, KeptAcrossScenesAndNothingWithoutCanvas) {
  Show::View("切换");
  Show* toast = Show::instance();
  apptest::Enter(engine, "Second");
  engine.Step(1 / 60.f);
  ASSERT_EQ(Show::instance(), toast);
  EXPECT_TRUE(apptest::UnderCanvas(toast->gameObject()));
  engine.RunFrames(120);
  EXPECT_EQ(Show::instance(), nullptr);

  apptest::Enter(engine, "Bare");
  Show::View("无");
  Show::View("无", 0.1f);
  EXPECT_EQ(Show::instance(), nullptr);
}

TEST_F(ShowTest, OnCopyCopiesAndTellsThePlayer) {
  Util::OnCopy("ABC123");
  EXPECT_EQ(Util::ClipboardText(), "ABC123");
  ASSERT_NE(Show::instance(), nullptr);
  EXPECT_EQ(Show::instance()->messagesText->text(), "复制成功！");
}
