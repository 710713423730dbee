/*
 * Wires the game to the engine and offers the two frame loops that drive it. The caller declares
 * the configuration first, then starts the services, loads the first scene and queues the start
 * notice; StopServices comes last, after the engine has shut down. What passes between these steps
 * lives in the engine's own stores, so here only the order of calls holds them together.
 */
#include "main/Startup.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/UIDriver.h"
#include "engine/input/DriverCommands.h"
#include "engine/input/WindowLoop.h"
#include "engine/render/Renderer.h"
#include "account/BaseUser.h"
#include "account/Constant.h"
#include "app/NewAsyncLoadScene.h"
#include "app/Show.h"
#include "battle/BattleDriver.h"
#include "shoot/ShootDriver.h"
#include "util/Util.h"

namespace zenmoor {

namespace {
constexpr const char* kStoreDamagedNotice = "已保存的进度无法读取，游戏已重新开始（原文件已另存）";
}  // namespace

void DeclareConfiguration() {
  Constant::DeclareConfig();
  Zenmoor::Game::Base::NewAsyncLoadScene::DeclareConfiguration();
  Util::DeclareConfiguration();
}

// A store that fails to open is logged and start-up goes on, so the result is true even then.
bool StartServices(engine::Engine& engine, bool headless) {
  const std::string& dir = engine.options().dataDir;
  if (!engine::Prefs::Open(dir + "/" + engine::Prefs::kFileName)) {
    engine::Debug::LogError("stored settings unavailable in " + dir + "; this run keeps them in memory");
  }
  if (!engine::CredentialStore::Open(dir)) engine::Debug::LogError("the credential store cannot be opened");
  engine::Driver::RegisterPrefsCommands();
  engine::ui::RegisterDriverCommands();
  engine::AudioSystem::RegisterDriverCommands();
  // The sound device opens now, so that a missing one is said at start rather than at the first sound.
  if (!headless) engine.GetService<engine::AudioSystem>();
  engine::RegisterInputDriverCommands();
  Zenmoor::Game::Battle::RegisterDriverCommands();
  Zenmoor::Game::Shoot::RegisterDriverCommands();
  // The account code gets a function to call with its notices, so it can raise a toast without
  // knowing the UI.
  Zenmoor::Data::BaseUser::SetNoticeSink([](std::string_view notice) { Zenmoor::Base::Show::View(notice); });
  return true;
}

void StopServices(engine::Engine&) {
  engine::Prefs::Close();
  engine::CredentialStore::Close();
}

void LoadFirstScene() {
  auto& scenes = engine::Engine::Current().scenes();
  if (scenes.Find(0)) {
    engine::SceneManager::LoadScene(0);
  } else {
    engine::Debug::LogError("no start-up scene is registered");
  }
}

void ShowStartNotices(engine::Engine& engine) {
  std::string damage = engine::Prefs::TakeDamageNotice();
  if (damage.empty()) return;
  // The toast needs the first scene's canvas, which is built in the first frame.
  engine.AddHook(engine::Phase::Late, [damage, pending = true]() mutable {
    // The hook stays registered and runs again in later frames; pending turns it into a no-op once
    // the toast is up. It holds its own copy of the text because this function has long returned
    // by then.
    if (!pending || !engine::GameObject::Find("Canvas")) return;
    pending = false;
    engine::Debug::LogWarning("told the player: " + damage);
    Zenmoor::Base::Show::View(kStoreDamagedNotice);
  });
}

void RunHeadless(engine::Engine& engine, long long frames) {
  // The quit request is tested before a step, so with frames = 3 the steps run for i = 0, 1 and 2
  // unless the game quits sooner, and frames = 0 runs none.
  for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
    engine.Step(engine::Time::kFixedStep);
  }
}

int RunWindowed(engine::Engine& engine, long long frames) { return engine::RunWindowed(engine, frames); }

bool Screenshot(const std::string& path) { return engine::WriteScreenshot(path); }

bool WriteText(const std::string& path, const std::string& text) {
  // A file that cannot be opened leaves the stream failed, the insertion then does nothing, and
  // the result is false.
  std::ofstream out(path, std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace zenmoor
