#include "tests/engine/driver/fuzz/DriverFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "account/BattleGameUser.h"
#include "account/ShootGameUser.h"
#include "battle/BattleDriver.h"
#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Driver.h"
#include "engine/input/DriverCommands.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UIDriver.h"
#include "shoot/GameController.h"
#include "shoot/ShootDriver.h"
#include "tests/fuzz/JsonLineReply.h"

namespace driverfuzz {

namespace {

using json = engine::json::Value;

[[noreturn]] void Broken(const char* rule, std::string_view line, std::string_view reply) {
  fuzzreply::Broken("driver", rule, line, reply);
}

// The driver commands the game program registers at start.
void RegisterGameCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // As under --drive: the log is kept for the "log" command, not written to the console.
  engine::LogSetup::Init(/*quietConsole=*/true);
  engine::Driver::RegisterPrefsCommands();
  engine::ui::RegisterDriverCommands();
  engine::AudioSystem::RegisterDriverCommands();
  engine::RegisterInputDriverCommands();
  Zenmoor::Game::Battle::RegisterDriverCommands();
  Zenmoor::Game::Shoot::RegisterDriverCommands();
}

// The one file the inputs may write (every screenshot goes there), removed after each input.
const std::string& ScratchFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zm-driver-fuzz-" + std::to_string(getpid()) + ".png")).string();
  return path;
}

// The line as the driver gets it: counts of frames held to `left` (and to one command's share),
// screenshots written to the scratch file. Lines that need no change pass byte for byte. "quit"
// ends the input unsent (empty), as it ends the driver's reading: sent, it would end the engine
// that the next inputs play on.
std::string Bounded(std::string_view line, long long left) {
  std::optional<json> parsed = json::Parse(line);
  if (!parsed || !parsed->IsObject()) return std::string(line);
  json& request = *parsed;
  const json* cmd = request.Find("cmd");
  if (cmd == nullptr || !cmd->IsString()) return std::string(line);
  const long long most = std::min(left, kMaxFramesPerCommand);
  bool changed = false;
  auto cap = [&](const char* key, double limit) {
    json* it = request.Find(key);
    if (it != nullptr && it->IsNumber() && !(it->AsDouble() <= limit)) {
      *it = limit;
      changed = true;
    }
  };
  const std::string name = cmd->AsString();
  if (name == "quit") return {};
  if (name == "frames") cap("n", static_cast<double>(most));
  if (name == "seconds") {
    cap("s", static_cast<double>(most) / 60.0);
    cap("seconds", static_cast<double>(most) / 60.0);
  }
  if (name == "drag") cap("frames", static_cast<double>(most));
  if (name == "screenshot") {
    json* it = request.Find("file");
    if (it != nullptr && it->IsString()) {
      *it = ScratchFile();
      changed = true;
    }
  }
  return changed ? engine::json::Dump(request) : std::string(line);
}

void CheckReply(std::string_view line, const std::string& reply) {
  const json r = fuzzreply::Checked("driver", line, reply);
  if (!json::Parse(line) && r["ok"].AsBool()) Broken("a line that is not JSON was answered ok", line, reply);
}

// The engine the inputs play on. A fresh engine paints every picture of the game again (seconds
// under the sanitizers), so one engine serves many inputs: before each, every object goes (kept
// ones too), the settings and both games' records start empty and the clock runs at normal speed.
// An engine that was told to quit, or that served its share, is replaced.
engine::Engine& EngineForInput() {
  static std::unique_ptr<engine::Engine> current;
  static int served = 0;
  if (current && (current->quitRequested() || ++served > kInputsPerEngine)) {
    current->Shutdown();
    current.reset();
  }
  if (!current) {
    engine::Prefs::Close();
    // No data folder: the settings live in memory.
    current = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true});
    content::RegisterAll();
    served = 1;
  } else {
    for (const auto& object : current->objects()) {
      if (!object->transform()->parent()) engine::Destroy(object.get());
    }
    current->Step(0);
  }
  engine::Prefs::Close();
  Zenmoor::Game::Battle::GameUser::ForgetUser();
  Zenmoor::Game::Battle::GameUser::replay = false;
  Zenmoor::Game::Shoot::GameUser::ForgetUser();
  Zenmoor::Game::Shoot::GameUser::replay = false;
  Zenmoor::Game::Shoot::GameController::isRestart = false;
  current->mutableTime().timeScale = 1;
  return *current;
}

}  // namespace

void CheckCommandLines(std::string_view input) {
  RegisterGameCommands();
  engine::Engine& engine = EngineForInput();
  engine::SceneManager::LoadScene(0);
  const unsigned long long firstFrame = engine.time().frameCount;
  // As RunStdio: blank lines are skipped, others answered.
  fuzzreply::ForEachLine(input, kMaxLines, [&](std::string_view line) {
    const long long left = kMaxFramesPerInput - static_cast<long long>(engine.time().frameCount - firstFrame);
    if (left <= 0) return false;
    const std::string sent = Bounded(line, left);
    if (sent.empty()) return false;
    CheckReply(line, engine::Driver::Execute(sent));
    return true;
  });
  std::error_code ec;
  std::filesystem::remove(ScratchFile(), ec);
}

}  // namespace driverfuzz
