// zenmoor in a browser tab. The page (web/index.html, web/zenmoor-page.js) has, before this runs,
// loaded the persistent data folder into /data, written the served configuration to
// /config/config.json and asked for the tab's write lock; it passes "--seed N" when it wants fixed
// draws. main starts the game and returns; the frames then come from the browser.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "content/Content.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/driver/Driver.h"
#include "engine/input/BrowserLoop.h"
#include "engine/store/DataFolderLock.h"
#include "main/Startup.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kConfigFile = "/config/config.json";
// The log stays in memory: the persistent folder is written back whole on every save.
constexpr const char* kLogFile = "/tmp/zenmoor.log";

EM_JS(void, zm_page_game_ended, (), {
  if (Module["zmGameEnded"]) Module["zmGameEnded"]();
});

}  // namespace

// The JSON-lines driver, one command at a time, for the page's scripts and the browser test. The
// reply stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zm_drive(const char* line) {
  static std::string reply;
  reply = engine::Driver::Execute(line ? line : "");
  return reply.c_str();
}

int main(int argc, char** argv) {
  long long seed = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::atoll(argv[i + 1]);
  }
  // The lock object lives as long as the page: the tab holds the folder until it closes.
  static engine::store::DataFolderLock folderLock;
  std::string error;
  if (!folderLock.Acquire(kDataDir, error)) std::cerr << "zenmoor: " << error << "; progress here is not saved\n";
  engine::LogSetup::Init(/*quietConsole=*/true, kLogFile);
  zenmoor::DeclareConfiguration();
  if (!engine::Config::Load(kConfigFile)) std::cerr << "zenmoor: ignoring a malformed " << kConfigFile << "\n";
  engine::Debug::Log(std::string("zenmoor: in a browser, data folder ") + kDataDir +
                     (folderLock.held() ? "" : " (read only: another tab holds it)"));
  if (seed >= 0) {
    engine::Random::InitSeed(static_cast<uint64_t>(seed));
  } else {
    engine::Random::InitSeedFromClock();
  }

  engine::EngineOptions options;
  options.headless = false;
  options.dataDir = kDataDir;
  auto engine = std::make_unique<engine::Engine>(options);
  if (!zenmoor::StartServices(*engine, false)) return 1;
  content::RegisterAll();
  zenmoor::LoadFirstScene();
  zenmoor::ShowStartNotices(*engine);
  bool started = engine::RunInBrowser(std::move(engine), [](engine::Engine& e) {
    e.Shutdown();
    zenmoor::StopServices(e);
    zm_page_game_ended();
  });
  return started ? 0 : 1;
}
