// zenmoor: the game. Windowed by default; --headless runs the same frames without window or sound on
// a fixed step; --drive reads JSON-line commands from stdin (see README).
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "content/Content.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/driver/Driver.h"
#include "engine/store/DataFolderLock.h"
#include "engine/store/PrivateFiles.h"
#include "main/Startup.h"

namespace fs = std::filesystem;

namespace {

// The exit code of a copy that found its data folder in use by another.
constexpr int kExitDataFolderInUse = 3;

// A variable that is set but empty counts as unset, so the fallback applies to both.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// With HOME=/home/user and no XDG_DATA_HOME this gives /home/user/.local/share/zenmoor;
// XDG_DATA_HOME=/srv gives /srv/zenmoor. Without HOME the path starts at the working directory.
std::string DefaultDataDir() {
  std::string home = EnvOr("HOME", ".");
  return (fs::path(EnvOr("XDG_DATA_HOME", home + "/.local/share")) / "zenmoor").string();
}

std::string DefaultConfigFile() {
  std::string home = EnvOr("HOME", ".");
  return (fs::path(EnvOr("XDG_CONFIG_HOME", home + "/.config")) / "zenmoor" / "config.json").string();
}

}  // namespace

// The order of steps matters: options, then the data folder and its lock, then the log inside that
// folder, then configuration, seed and engine. The exit code is 1 for a failed start, 3 for a
// folder in use and 2 for a failed screenshot; otherwise it comes from the driver or the window
// loop.
int main(int argc, char** argv) {
  CLI::App cli{"Zenmoor: an infection board game and an arcade shooter"};
  bool headless = false, drive = false, printConfig = false, writeConfig = false, verbose = false;
  long long frames = -1;
  long long seed = -1;
  // Both paths are filled in before parsing, so an option replaces the default only when it is
  // given.
  std::string dataDir = DefaultDataDir();
  std::string configFile = DefaultConfigFile();
  std::string screenshot;
  cli.add_flag("--headless", headless, "run without window or sound, on a fixed 1/60 s frame step");
  cli.add_flag("--drive", drive, "headless, driven by JSON-line commands on stdin");
  cli.add_flag("--verbose", verbose, "every log line on stderr too (else warnings and errors only)");
  cli.add_option("--frames", frames, "stop after this many frames");
  cli.add_option("--seed", seed, "fix the seed of every random draw");
  cli.add_option("--data-dir", dataDir, "folder of the stored settings and caches");
  cli.add_option("--config", configFile, "configuration file (JSON)");
  cli.add_option("--screenshot", screenshot, "write a PNG of the last frame");
  cli.add_flag("--print-config", printConfig, "print the configuration in effect and exit");
  cli.add_flag("--write-default-config", writeConfig, "write a config.json with every default to --config and exit");
  // The macro returns from main by itself on a bad option or on --help, so nothing below runs
  // then.
  CLI11_PARSE(cli, argc, argv);

  // Must come before the headless test below, since --drive alone has to select the dummy devices
  // too.
  if (drive) headless = true;
  if (headless) {
    // The final 1 overwrites a value already in the environment, so a driver chosen in the user's
    // shell cannot open a real window. SDL reads these when it starts, hence before the engine
    // exists.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  std::error_code ec;
  if (writeConfig || printConfig) {
    // Neither touches the data folder: they run beside a game that is playing.
    engine::LogSetup::Init(/*quietConsole=*/true);
    // The keys have to be declared before the defaults can be written out or a file is loaded over
    // them.
    zenmoor::DeclareConfiguration();
    if (writeConfig) {
      // A failure goes into ec instead of throwing; the write below then fails and gives exit code
      // 1.
      fs::create_directories(fs::path(configFile).parent_path(), ec);
      // A user's edited file is kept. When both flags are given this branch returns first, so
      // nothing is printed.
      if (fs::exists(configFile)) {
        std::cerr << "zenmoor: " << configFile << " exists; not overwritten\n";
        return 1;
      }
      return zenmoor::WriteText(configFile, engine::Config::DefaultFileText()) ? 0 : 1;
    }
    if (!engine::Config::Load(configFile)) std::cerr << "zenmoor: ignoring a malformed " << configFile << "\n";
    std::cout << engine::Config::Describe();
    return 0;
  }

  std::string error;
  // The folder must exist before the lock can be taken in it.
  if (!engine::store::MakePrivateFolder(dataDir, error)) {
    std::cerr << "zenmoor: cannot create the data folder " << dataDir << ": " << error << "\n";
    return 1;
  }
  // Two copies on one folder would each save their own stale records over the other's.
  engine::store::DataFolderLock folderLock;
  // Taken before the log is opened, because the log file lies in the same folder and a second copy
  // must not write there. The lock object is declared outside the engine's block, so it outlives
  // the engine and the closing of the stores.
  if (!folderLock.Acquire(dataDir, error)) {
    std::cerr << "zenmoor: " << error << ". Only one copy of the game may use a data folder at a time, so this one "
              << "stops without touching it: close the other copy, or give this one another --data-dir.\n";
    return kExitDataFolderInUse;
  }
  // The log file gets every line; stderr only what needs the player's eye unless asked for more.
  engine::LogSetup::Init(/*quietConsole=*/!verbose, (fs::path(dataDir) / "zenmoor.log").string());
  zenmoor::DeclareConfiguration();
  if (!engine::Config::Load(configFile)) std::cerr << "zenmoor: ignoring a malformed " << configFile << "\n";
  engine::Debug::Log(std::string("zenmoor: ") + (drive ? "driven" : headless ? "headless" : "windowed") +
                     ", data folder " + dataDir + ", configuration " + configFile);

  // Zero is a valid fixed seed; a negative value, such as the default -1, seeds from the clock.
  // Seeding precedes the engine and the first scene, so draws made while they are built repeat as
  // well.
  if (seed >= 0) {
    engine::Random::InitSeed(static_cast<uint64_t>(seed));
  } else {
    engine::Random::InitSeedFromClock();
  }

  engine::EngineOptions options;
  options.headless = headless;
  options.dataDir = dataDir;
  int code = 0;
  {
    engine::Engine engine(options);
    if (!zenmoor::StartServices(engine, headless)) return 1;
    content::RegisterAll();
    zenmoor::LoadFirstScene();
    zenmoor::ShowStartNotices(engine);
    if (drive) {
      code = engine::Driver::RunStdio(engine);
    } else if (headless) {
      zenmoor::RunHeadless(engine, frames);
    } else {
      code = zenmoor::RunWindowed(engine, frames);
    }
    // Taken while the engine still runs, since the picture comes from its last frame. A failed
    // write gives 2 only when code is 0: a loop that ended with 5 still exits with 5.
    if (!screenshot.empty() && !zenmoor::Screenshot(screenshot)) code = code ? code : 2;
    // The engine shuts down before the stores close, so objects ending their life can still reach
    // the settings and credentials.
    engine.Shutdown();
    zenmoor::StopServices(engine);
  }
  return code;
}
