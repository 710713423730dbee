// AndroidStatusBar: the Android status bar driven through the window's flags. The flag rules are a
// plain value (StatusBarFlags) usable everywhere; the static properties reach the window only on
// Android and do nothing elsewhere.
#pragma once

#include <cstdint>
#include <functional>

namespace Zenmoor::Base {

class AndroidStatusBar {
 public:
  enum class States : int32_t { Unknown = 0, Visible = 1, VisibleOverContent = 2, TranslucentOverContent = 3, Hidden = 4 };

  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_VISIBLE = 0;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LOW_PROFILE = 1;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_HIDE_NAVIGATION = 2;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_FULLSCREEN = 4;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_STABLE = 256;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION = 512;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN = 1024;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_IMMERSIVE = 2048;
  static constexpr int32_t VIEW_SYSTEM_UI_FLAG_IMMERSIVE_STICKY = 4096;
  static constexpr int32_t WINDOW_FLAG_FULLSCREEN = 0x400;
  static constexpr int32_t WINDOW_FLAG_FORCE_NOT_FULLSCREEN = 0x800;
  static constexpr int32_t WINDOW_FLAG_LAYOUT_IN_SCREEN = 0x100;
  static constexpr int32_t WINDOW_FLAG_TRANSLUCENT_STATUS = 0x4000000;
  static constexpr int32_t WINDOW_FLAG_TRANSLUCENT_NAVIGATION = 0x8000000;
  static constexpr int32_t WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS = static_cast<int32_t>(0x80000000u);
  static constexpr uint32_t DEFAULT_BACKGROUND_COLOR = 0xFF000000u;

  // The window's wanted state and what was last sent to it. Apply() computes the flags of the
  // current state and sends only what changed.
  struct Window {
    States statusBarState = States::Unknown;
    bool dimmed = false;
    uint32_t statusBarColor = DEFAULT_BACKGROUND_COLOR;
    bool isStatusBarTranslucent = false;
    int32_t flagsValue = 0;
    int32_t systemUiVisibilityValue = 0;
    std::function<void(int32_t flags)> sendFlags;            // window.setFlags(flags, all bits)
    std::function<void(int32_t visibility)> sendVisibility;  // decorView.setSystemUiVisibility
    std::function<void(uint32_t argb)> sendColor;            // window.setStatusBarColor

    void SetState(States state);
    void SetDimmed(bool on);
    void SetColor(uint32_t argb);
    void Apply();
  };

  // Visibility flags (v) and window flags (f) for a state; `translucent` carries over from the last
  // state (Hidden keeps the translucent status of an earlier TranslucentOverContent).
  struct Flags {
    int32_t visibility = 0;
    int32_t window = 0;
  };
  static Flags Compute(States state, bool dimmed, uint32_t color, bool& translucent);

  // The platform's status bar (Android only; elsewhere the getters give the defaults and the setters
  // do nothing).
  static States statusBarState();
  static void setStatusBarState(States state);
  static bool dimmed();
  static void setDimmed(bool on);
  static uint32_t statusBarColor();
  static void setStatusBarColor(uint32_t argb);
  static constexpr bool kSupported =
#ifdef __ANDROID__
      true;
#else
      false;
#endif
};

}  // namespace Zenmoor::Base
