/*
 * Keeps one app-wide controller object alive across scenes and reacts to engine events through it.
 * Get finds that object or builds it from its template, and Update turns the Escape key into the
 * quit dialog. Pausing and quitting store a wall-clock time through CPlayerPrefs under the
 * action's key, and GetActionDeltaTime later subtracts that time from the present one. The status
 * bar value and the escape flag are static, so they can be used without an instance.
 */
#include "app/AppController.h"

#include "account/BaseUser.h"
#include "app/AppQuitController.h"
#include "app/CPlayerPrefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "util/Clock.h"
#include "util/DateTime.h"

namespace Zenmoor::Base {

engine::Ref<AppController> AppController::_instance;
int32_t AppController::newStatusBarValue = 0;
bool AppController::isEscape_ = false;

AppController* AppController::Get() {
  if (AppController* live = _instance.get(); live && !live->destroyPending()) return live;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(kTemplate));
  if (!obj) return nullptr;
  auto* controller = obj->GetComponentInChildren<AppController>(true);
  if (!controller) return nullptr;
  // Awake fills the reference only when it is empty, so this assignment is what lets the new
  // controller replace one still waiting to be destroyed.
  _instance = controller;
  engine::DontDestroyOnLoad(obj);
  return controller;
}

void AppController::Show() {
  Get();
  setStatusBarValue(AndroidStatusBar::WINDOW_FLAG_FORCE_NOT_FULLSCREEN);
}

void AppController::Hide() { setStatusBarValue(AndroidStatusBar::WINDOW_FLAG_FULLSCREEN); }

void AppController::setStatusBarValue(int32_t value) {
  newStatusBarValue = value;
  // The window is reached through the Android UI thread only; other platforms have no such bar.
}

void AppController::SetStatusBar() {
  if (!AndroidStatusBar::kSupported) return;
  AndroidStatusBar::setDimmed(!statusBar);
  AndroidStatusBar::setStatusBarState(states);
}

double AppController::GetCurrentTime() {
  std::int64_t utc = Util::Clock::UtcNowTicks();
  // The offset is taken for this very instant: at UTC+8 the result is 28800 above Unix time. A
  // change of zone or clock between two calls therefore shows up in their difference.
  std::int64_t local = utc + Util::Clock::OffsetAtUtc(utc);
  return static_cast<double>(local - Util::Clock::UnixEpochTicks) / static_cast<double>(TimeSpan::TicksPerSecond);
}

void AppController::SetActionTime(std::string_view action) { SetActionTime(action, GetCurrentTime()); }

void AppController::SetActionTime(std::string_view action, double time) {
  CPlayerPrefs::SetDouble(ActionKey(action), time);
}

double AppController::GetActionTime(std::string_view action) { return CPlayerPrefs::GetDouble(ActionKey(action)); }

double AppController::GetActionDeltaTime(std::string_view action) {
  double stored = GetActionTime(action);
  // Without this check a missing time would read as 0 and the delta would be the whole span since
  // 1970.
  if (stored <= 0) return 0;
  // Not clamped: with 1000 stored and the clock set back to 940 the result is -60, so callers must
  // expect negative values.
  return GetCurrentTime() - stored;
}

bool AppController::isEscape() { return isEscape_; }
void AppController::setIsEscape(bool value) { isEscape_ = value; }

void AppController::Awake() {
  if (!_instance) _instance = this;
}

void AppController::Start() { SetStatusBar(); }

void AppController::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
    // The flag outlasts the key press and is set even when no dialog can be built; the dialog's
    // onClickClose clears it.
    isEscape_ = true;
    if (AppQuitController* dialog = AppQuitController::Get()) dialog->Show();
  }
}

void AppController::OnApplicationPause(bool paused) {
  if (paused) {
    // Resuming does not write this time, so the moment the app was left can still be read
    // afterwards.
    SetActionTime(kOfflineEarningAction);
  } else if (auto* user = Zenmoor::Data::BaseUser::User()) {
    (void)user;
    (void)Zenmoor::Data::BaseUser::GetUCode();
  }
  engine::Debug::Log(std::string("OnApplicationPause pause =") + (paused ? "True" : "False"));
}

void AppController::OnApplicationQuit() { SetActionTime(kOfflineEarningAction); }

void AppController::OnDestroy() {
  // A duplicate that goes away must not clear the reference to the registered controller.
  if (_instance.get() == this) _instance.reset();
}

}  // namespace Zenmoor::Base
