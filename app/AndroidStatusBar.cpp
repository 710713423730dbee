/*
 * Translates a wanted status bar state, dimming and colour into Android window and visibility
 * flags. The Window setters ignore unchanged values, store new ones and call Apply, which runs
 * Compute and sends only the flag words that differ from the last ones. The static properties all
 * work on one shared Window.
 */
#include "app/AndroidStatusBar.h"

namespace Zenmoor::Base {

// Both words are built from nothing on each call; only translucent carries over.
// TranslucentOverContent, dimmed, with the default colour gives window 0x4000900 and visibility 1
// + 1024 = 1025.
AndroidStatusBar::Flags AndroidStatusBar::Compute(States state, bool dimmed, uint32_t color, bool& translucent) {
  Flags out;
  out.visibility = dimmed ? VIEW_SYSTEM_UI_FLAG_LOW_PROFILE : 0;
  out.window = color != DEFAULT_BACKGROUND_COLOR ? WINDOW_FLAG_DRAWS_SYSTEM_BAR_BACKGROUNDS : 0;
  switch (state) {
    case States::Visible:
      translucent = false;
      out.window |= WINDOW_FLAG_FORCE_NOT_FULLSCREEN;
      break;
    case States::VisibleOverContent:
      translucent = false;
      out.window |= WINDOW_FLAG_FORCE_NOT_FULLSCREEN | WINDOW_FLAG_LAYOUT_IN_SCREEN;
      out.visibility |= VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN;
      break;
    case States::TranslucentOverContent:
      translucent = true;
      out.window |= WINDOW_FLAG_FORCE_NOT_FULLSCREEN | WINDOW_FLAG_LAYOUT_IN_SCREEN | WINDOW_FLAG_TRANSLUCENT_STATUS;
      out.visibility |= VIEW_SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN;
      break;
    case States::Hidden:
      // Leaves translucent as it was: after TranslucentOverContent the window word is 0x4000500,
      // after Visible it is 0x500.
      out.window |= WINDOW_FLAG_FULLSCREEN | WINDOW_FLAG_LAYOUT_IN_SCREEN;
      if (translucent) out.window |= WINDOW_FLAG_TRANSLUCENT_STATUS;
      break;
    case States::Unknown:
      // Adds no state flags, so only the dimming and colour flags remain, and translucent is kept.
      break;
  }
  return out;
}

void AndroidStatusBar::Window::SetState(States state) {
  if (state == statusBarState) return;
  statusBarState = state;
  Apply();
}

void AndroidStatusBar::Window::SetDimmed(bool on) {
  if (on == dimmed) return;
  dimmed = on;
  Apply();
}

void AndroidStatusBar::Window::SetColor(uint32_t argb) {
  if (argb == statusBarColor) return;
  statusBarColor = argb;
  // The colour is sent here because Apply handles only flags. Going from one non-default colour to
  // another leaves the flags equal, so this is then the only call made.
  if (sendColor) sendColor(statusBarColor);
  Apply();
}

void AndroidStatusBar::Window::Apply() {
  Flags f = Compute(statusBarState, dimmed, statusBarColor, isStatusBarTranslucent);
  // The remembered value starts at 0 and is updated even with no callback connected, so a callback
  // connected later hears nothing until the flags next change.
  if (f.window != flagsValue) {
    flagsValue = f.window;
    if (sendFlags) sendFlags(flagsValue);
  }
  if (f.visibility != systemUiVisibilityValue) {
    systemUiVisibilityValue = f.visibility;
    if (sendVisibility) sendVisibility(systemUiVisibilityValue);
  }
}

namespace {
// The platform window; this build has no Android bridge, so nothing is connected to it and the
// properties only answer with their defaults.
AndroidStatusBar::Window& PlatformWindow() {
  // Created on first use and kept for the whole run, so what a setter stores is what the getters
  // return.
  static AndroidStatusBar::Window window;
  return window;
}
}  // namespace

AndroidStatusBar::States AndroidStatusBar::statusBarState() { return PlatformWindow().statusBarState; }
bool AndroidStatusBar::dimmed() { return PlatformWindow().dimmed; }
uint32_t AndroidStatusBar::statusBarColor() { return PlatformWindow().statusBarColor; }

void AndroidStatusBar::setStatusBarState(States state) {
  if (kSupported) PlatformWindow().SetState(state);
}
void AndroidStatusBar::setDimmed(bool on) {
  if (kSupported) PlatformWindow().SetDimmed(on);
}
void AndroidStatusBar::setStatusBarColor(uint32_t argb) {
  if (kSupported) PlatformWindow().SetColor(argb);
}

}  // namespace Zenmoor::Base
