#include "main/Startup.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/UIDriver.h"

namespace zenmoor {

void DeclareConfiguration() {}

bool StartServices(engine::Engine& engine, bool) {
  const std::string& dir = engine.options().dataDir;
  if (!engine::Prefs::Open(dir + "/" + engine::Prefs::kFileName)) {
    engine::Debug::LogError("stored settings unavailable in " + dir + "; this run keeps them in memory");
  }
  if (!engine::CredentialStore::Open(dir)) engine::Debug::LogError("the credential store cannot be opened");
  engine::Driver::RegisterPrefsCommands();
  engine::ui::RegisterDriverCommands();
  engine::AudioSystem::RegisterDriverCommands();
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

void RunHeadless(engine::Engine& engine, long long frames) {
  for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
    engine.Step(engine::Time::kFixedStep);
  }
}

int RunWindowed(engine::Engine& engine, long long frames) {
  // Without a display backend the frames still run, paced in real time.
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
    int fps = engine.targetFrameRate > 0 ? engine.targetFrameRate : 60;
    auto next = last + std::chrono::microseconds(1'000'000 / fps);
    std::this_thread::sleep_until(next);
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Step(dt > engine::Time::kMaximumDeltaTime ? engine::Time::kMaximumDeltaTime : dt);
  }
  return 0;
}

bool Screenshot(const std::string& path) {
  engine::Debug::LogError("screenshots need the renderer: " + path + " not written");
  return false;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace zenmoor
