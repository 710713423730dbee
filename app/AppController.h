// AppController: the app as a whole (template "_Prefab/App", one object kept for the whole run):
// the back key opens the quit dialog, pause and quit store the time of the action
// "main_offline_earning", the Android status bar, and the stored times of named actions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/AndroidStatusBar.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Base {

class AppController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/App";
  static constexpr const char* kOfflineEarningAction = "main_offline_earning";

  bool statusBar = false;  // the status bar shown undimmed
  AndroidStatusBar::States states = AndroidStatusBar::States::Visible;
  static int32_t newStatusBarValue;

  // The single controller, created from its template and kept across scenes on first use; null
  // when the template is missing.
  static AppController* Get();
  static void Show();  // setStatusBarValue(2048): the status bar forced visible
  static void Hide();  // setStatusBarValue(1024): full screen
  void SetStatusBar();
  // Stores the value for the window and, on Android, has the window set exactly those bits.
  static void setStatusBarValue(int32_t value);

  // Seconds since 1970-01-01 00:00 of the device's local wall clock, with fractions.
  static double GetCurrentTime();
  static void SetActionTime(std::string_view action);
  static void SetActionTime(std::string_view action, double time);
  // 0 when never stored.
  static double GetActionTime(std::string_view action);
  // Seconds since the action; 0 when it was never stored (or stored as 0 or less).
  static double GetActionDeltaTime(std::string_view action);
  static std::string ActionKey(std::string_view action) { return std::string(action) + "_time"; }

  static bool isEscape();
  static void setIsEscape(bool value);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static engine::Ref<AppController> _instance;
  static bool isEscape_;
};

}  // namespace Zenmoor::Base
