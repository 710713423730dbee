#include "app/AndroidStatusBar.h"

#include <gtest/gtest.h>

#include <functional>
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

// Every change of the wanted state sends exactly the values that changed, in this order.
TEST(AndroidStatusBarTest, WindowSendsOnlyChanges) {
  constexpr int32_t kNotFull = SB::WINDOW_FLAG_FORCE_NOT_FULLSCREEN, kInScreen = SB::WINDOW_FLAG_LAYOUT_IN_SCREEN,
                    kTranslucent = SB::WINDOW_FLAG_TRANSLUCENT_STATUS, kDraws = SB::WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS;
  struct Sent {
    char what;  // 'f' flags, 'v' visibility, 'c' colour
    int64_t value;
    bool operator==(const Sent&) const = default;
  };
  SB::Window window;
  std::vector<Sent> sent;
  window.sendFlags = [&](int32_t f) { sent.push_back({'f', f}); };
  window.sendVisibility = [&](int32_t v) { sent.push_back({'v', v}); };
  window.sendColor = [&](uint32_t c) { sent.push_back({'c', c}); };

  struct Step {
    std::function<void()> change;
    std::vector<Sent> expected;
  } steps[] = {
      {[&] { window.SetState(States::TranslucentOverContent); },
       {{'f', kNotFull | kInScreen | kTranslucent}, {'v', SB::VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN}}},
      {[&] { window.SetState(States::TranslucentOverContent); }, {}},  // unchanged: nothing sent
      // Hidden keeps the translucent status of the state before.
      {[&] { window.SetState(States::Hidden); }, {{'f', SB::WINDOW_FLAG_FULLSCREEN | kInScreen | kTranslucent}, {'v', 0}}},
      {[&] { window.SetState(States::Visible); }, {{'f', kNotFull}}},  // the visibility stays 0
      {[&] { window.SetState(States::Hidden); }, {{'f', SB::WINDOW_FLAG_FULLSCREEN | kInScreen}}},
      {[&] { window.SetDimmed(true); }, {{'v', SB::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE}}},
      {[&] { window.SetDimmed(true); }, {}},
      {[&] { window.SetColor(0xFF102030u); },
       {{'c', 0xFF102030u}, {'f', SB::WINDOW_FLAG_FULLSCREEN | kInScreen | kDraws}}},
      {[&] { window.SetColor(0xFF102030u); }, {}},
      {[&] { window.SetColor(SB::DEFAULT_BACKGROUND_COLOR); },
       {{'c', SB::DEFAULT_BACKGROUND_COLOR}, {'f', SB::WINDOW_FLAG_FULLSCREEN | kInScreen}}},
  };
  int i = 0;
  for (const Step& step : steps) {
    sent.clear();
    step.change();
    EXPECT_EQ(sent, step.expected) << "step " << i;
    ++i;
  }
  EXPECT_EQ(window.flagsValue, SB::WINDOW_FLAG_FULLSCREEN | kInScreen);
  EXPECT_EQ(window.systemUiVisibilityValue, SB::VIEW_SYSTEM_UI_FLAG_LOW_PROFILE);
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
