#include "app/AppController.h"

#include <gtest/gtest.h>

#include "app/AppQuitController.h"
#include "app/UIControllerBase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "tests/app/PrefsFolder.h"
#include "util/Clock.h"

using Zenmoor::Base::AppController;
using Zenmoor::Base::AppQuitController;

namespace {
constexpr std::int64_t kTicksPerSecond = 10'000'000;

void RegisterTemplates() {
  auto& resources = engine::Engine::Current().resources();
  resources.Register(AppController::kTemplate, [] {
    auto* obj = engine::GameObject::Create("App");
    obj->AddComponent<AppController>();
    return obj;
  });
  resources.Register(AppQuitController::kTemplate, [] {
    auto* obj = engine::GameObject::Create("AppQuit");
    obj->AddComponent<AppQuitController>();
    obj->SetActive(false);
    return obj;
  });
}

void PressBack(engine::Engine& engine) {
  engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, true);
  engine.Step(1 / 60.f);
  engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, false);
  engine.Step(1 / 60.f);
}
}  // namespace

class AppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefs.opened());
    // Local time: UTC+8, fixed at 2026-01-02 03:04:05.5 UTC.
    Util::Clock::SetFixedOffsetMinutes(8 * 60);
    SetUtcSeconds(1767323045.5);
    RegisterTemplates();
    engine.scenes().Register("Home", 0, [] { engine::ui::Canvas::Create(); });
    engine::SceneManager::LoadScene("Home");
    engine.Step(1 / 60.f);
    AppController::setIsEscape(false);
  }
  void TearDown() override {
    Util::Clock::ResetSource();
    Util::Clock::ResetZone();
  }
  static void SetUtcSeconds(double seconds) {
    Util::Clock::SetFixedUtc(Util::Clock::UnixEpochTicks + static_cast<std::int64_t>(seconds * kTicksPerSecond));
  }
  apptest::PrefsFolder prefs;
  engine::Engine engine;
};

TEST_F(AppControllerTest, ActionTimesAreLocalSecondsStoredRoundTrip) {
  EXPECT_DOUBLE_EQ(AppController::GetCurrentTime(), 1767323045.5 + 8 * 3600);
  EXPECT_EQ(AppController::GetActionTime("shop"), 0);
  EXPECT_EQ(AppController::GetActionDeltaTime("shop"), 0);  // never stored: not the time since 1970

  AppController::SetActionTime("shop");
  EXPECT_EQ(engine::Prefs::GetString("shop_time"), "1767351845.5");
  SetUtcSeconds(1767323045.5 + 90.25);
  EXPECT_DOUBLE_EQ(AppController::GetActionDeltaTime("shop"), 90.25);

  engine::Prefs::SetString("gift_time", "0");
  EXPECT_EQ(AppController::GetActionDeltaTime("gift"), 0);
  engine::Prefs::SetString("gift_time", "");
  EXPECT_EQ(AppController::GetActionTime("gift"), 0);
  AppController::SetActionTime("gift", 12.5);
  EXPECT_EQ(AppController::GetActionTime("gift"), 12.5);
}

TEST_F(AppControllerTest, PauseAndQuitStoreTheOfflineEarningTime) {
  AppController* app = AppController::Get();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(AppController::Get(), app);  // one controller
  uint64_t since = engine::LogRing::LastSeq();
  engine.SendApplicationPause(true);
  EXPECT_EQ(engine::Prefs::GetString("main_offline_earning_time"), "1767351845.5");
  EXPECT_TRUE(engine::LogRing::Contains("OnApplicationPause pause =True", since));
  SetUtcSeconds(1767323045.5 + 60);
  engine.SendApplicationPause(false);
  EXPECT_EQ(engine::Prefs::GetString("main_offline_earning_time"), "1767351845.5");  // resume stores nothing
  SetUtcSeconds(1767323045.5 + 100.125);
  engine.Shutdown();
  EXPECT_EQ(engine::Prefs::GetString("main_offline_earning_time"), "1767351945.625");
}

TEST_F(AppControllerTest, BackKeyOpensTheOneQuitDialog) {
  ASSERT_NE(AppController::Get(), nullptr);
  PressBack(engine);
  EXPECT_TRUE(AppController::isEscape());
  AppQuitController* dialog = AppQuitController::Get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(dialog->transform()->parent()->gameObject()->name(), "Canvas");

  PressBack(engine);
  EXPECT_EQ(AppQuitController::Get(), dialog);
  EXPECT_EQ(engine::GameObject::Find("Canvas")->transform()->childCount(), 1);

  dialog->onClickContinuePlay();
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_TRUE(AppController::isEscape());
  dialog->onClickShow();
  dialog->Hide();
  EXPECT_TRUE(AppController::isEscape());
  dialog->onClickClose();
  EXPECT_FALSE(AppController::isEscape());
  EXPECT_FALSE(dialog->gameObject()->activeSelf());

  // The dialog dies with its scene and the next back key makes a new one (its memory may be the
  // old one's, so the old one is known dead by its handle, not by its address).
  const engine::Ref<AppQuitController> first(dialog);
  engine::SceneManager::LoadScene("Home");
  engine.Step(1 / 60.f);
  EXPECT_FALSE(first) << "gone with its scene";
  PressBack(engine);
  AppQuitController* again = AppQuitController::Get();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->gameObject()->activeInHierarchy());

  again->onClickQuit();
  engine.Step(1 / 60.f);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(AppControllerTest, ScreensRedrawWhenTheAppResumes) {
  engine::GameObject::Create("Screen")->AddComponent<Zenmoor::Base::UIControllerBase>();
  engine.Step(1 / 60.f);
  uint64_t since = engine::LogRing::LastSeq();
  engine.SendApplicationPause(true);
  EXPECT_FALSE(engine::LogRing::Contains("force redraw !", since));
  EXPECT_TRUE(engine::LogRing::Contains("-------------------- On Application Pause", since));
  engine.SendApplicationPause(false);
  EXPECT_TRUE(engine::LogRing::Contains("force redraw !", since));
}
