#include "app/AndroidStatusBar.h"

#include <gtest/gtest.h>

#include <vector>

using Zenmoor::Base::AndroidStatusBar;
using States = AndroidStatusBar::States;
using SB = AndroidStatusBar;

TEST(AndroidStatusBarTest, FlagsPerState) {
  constexpr int32_t kNotFull = SB::WINDOW_FLAG_FORCE_NOT_FULLSCREEN, kInScreen = SB::WINDOW_FLAG_LAYOUT_IN_SCREEN;
  struct Case { States state; bool dimmed; uint32_t color; bool translucentBefore; int32_t v; int32_t f; bool translucentAfter; };
  const Case cases[] = {
      {States::Visible, false, SB::DEFAULT_BACKGROUND_COLOR, true, 0, kNotFull, false},
      {States::Visible, true, SB::DEFAULT_BACKGROUND_COLOR, false, SB::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE, kNotFull, false},
      {States::VisibleOverContent, false, SB::DEFAULT_BACKGROUND_COLOR, false, SB::VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN,
       kNotFull | kInScreen, false},
      {States::TranslucentOverContent, false, SB::DEFAULT_BACKGROUND_COLOR, false,
       SB::VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN, kNotFull | kInScreen | SB::WINDOW_FLAG_TRANSLUCENT_STATUS, true},
      {States::Hidden, false, SB::DEFAULT_BACKGROUND_COLOR, true, 0,
       SB::WINDOW_FLAG_FULLSCREEN | kInScreen | SB::WINDOW_FLAG_TRANSLUCENT_STATUS, true},
      {States::Hidden, false, SB::DEFAULT_BACKGROUND_COLOR, false, 0, SB::WINDOW_FLAG_FULLSCREEN | kInScreen, false},
      {States::Unknown, true, 0xFF336699u, false, SB::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE,
       SB::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS, false},
  };
  for (const auto& c : cases) {
    bool translucent = c.translucentBefore;
    auto flags = SB::Compute(c.state, c.dimmed, c.color, translucent);
    EXPECT_EQ(flags.visibility, c.v) << static_cast<int>(c.state);
    EXPECT_EQ(flags.window, c.f) << static_cast<int>(c.state);
    EXPECT_EQ(translucent, c.translucentAfter) << static_cast<int>(c.state);
  }
  // Any colour but opaque black draws the bar's background in every state.
  for (States s : {States::Unknown, States::Visible, States::VisibleOverContent, States::TranslucentOverContent,
                   States::Hidden}) {
    bool translucent = false;
    EXPECT_TRUE(SB::Compute(s, false, 0xFFFFFFFFu, translucent).window & SB::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS);
  }
}

TEST(AndroidStatusBarTest, WindowSendsOnlyChanges) {
  SB::Window window;
  std::vector<int32_t> flags, visibility;
  std::vector<uint32_t> colors;
  window.sendFlags = [&](int32_t f) { flags.push_back(f); };
  window.sendVisibility = [&](int32_t v) { visibility.push_back(v); };
  window.sendColor = [&](uint32_t c) { colors.push_back(c); };

  window.SetState(States::TranslucentOverContent);
  ASSERT_EQ(flags.size(), 1u);
  ASSERT_EQ(visibility.size(), 1u);
  window.SetState(States::TranslucentOverContent);  // unchanged: nothing sent
  EXPECT_EQ(flags.size(), 1u);
  EXPECT_EQ(visibility.size(), 1u);

  window.SetState(States::Hidden);  // keeps the translucent status of the state before
  EXPECT_TRUE(flags.back() & SB::WINDOW_FLAG_TRANSLUCENT_STATUS);
  EXPECT_EQ(visibility.back(), 0);
  window.SetState(States::Visible);
  window.SetState(States::Hidden);
  EXPECT_FALSE(flags.back() & SB::WINDOW_FLAG_TRANSLUCENT_STATUS);

  size_t sentFlags = flags.size();
  window.SetDimmed(true);  // only the visibility changes
  EXPECT_EQ(flags.size(), sentFlags);
  EXPECT_EQ(visibility.back(), SB::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE);

  window.SetColor(0xFF102030u);
  ASSERT_EQ(colors.size(), 1u);
  EXPECT_TRUE(flags.back() & SB::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS);
  window.SetColor(0xFF102030u);
  EXPECT_EQ(colors.size(), 1u);
}

TEST(AndroidStatusBarTest, DoesNothingOffAndroid) {
  if (SB::kSupported) GTEST_SKIP();
  SB::setStatusBarState(States::Hidden);
  SB::setDimmed(true);
  SB::setStatusBarColor(0xFFFFFFFFu);
  EXPECT_EQ(SB::statusBarState(), States::Unknown);
  EXPECT_FALSE(SB::dimmed());
  EXPECT_EQ(SB::statusBarColor(), SB::DEFAULT_BACKGROUND_COLOR);
}
