// What the game program writes to standard error: warnings and errors only, unless --verbose asks for
// every line; the log file gets every line either way. A sound device that cannot be opened is said
// once, and the game plays on silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/E2eProcesses.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct GameRun {
  int status = -1;
  std::string err, log;
};

// Runs the game to its end (it stops by itself after its frames) with stderr to a file.
GameRun RunGame(const zmtest::TempFolder& folder, const std::vector<std::string>& args, const std::string& env) {
  std::string command = "env " + env + " '" + zmtest::BuildPath("game") + "' --frames 30 --data-dir '" + folder.File("data") +
                        "' --config '" + folder.File("none.json") + "'";
  for (const auto& a : args) command += " " + a;
  command += " </dev/null >/dev/null 2>'" + folder.File("err") + "'";
  GameRun run;
  run.status = std::system(command.c_str());
  run.err = ReadAll(folder.File("err"));
  run.log = ReadAll(folder.File("data") + "/zenmoor.log");
  return run;
}

}  // namespace

TEST(Console, StandardErrorCarriesEveryLineOnlyWithVerbose) {
  const std::string startLine = "zenmoor: headless, data folder";
  struct Case {
    bool verbose;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    zmtest::TempFolder folder;
    std::vector<std::string> args{"--headless"};
    if (c.verbose) args.push_back("--verbose");
    GameRun run = RunGame(folder, args, "");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_NE(run.log.find(startLine), std::string::npos) << "the log file has every line:\n" << run.log;
    if (c.verbose) {
      EXPECT_NE(run.err.find(startLine), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("[info]"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.find(startLine), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("[info]"), std::string::npos) << "only warnings and errors:\n" << run.err;
    }
  }
}

TEST(Console, ASoundDeviceThatCannotOpenIsSaidOnceAndPlayGoesOnSilent) {
  zmtest::TempFolder folder;
  // A window on SDL's dummy video driver, sound through a driver that does not exist.
  GameRun run = RunGame(folder, {}, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=zm-no-such-driver");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  const std::string said = "sound: the default audio output (driver \"zm-no-such-driver\") cannot start: ";
  EXPECT_EQ(Count(run.err, said), 1u) << run.err;
  EXPECT_EQ(Count(run.err, "the game plays on without sound"), 1u) << run.err;
  EXPECT_EQ(Count(run.log, said), 1u) << run.log;
  // SDL's own reason follows the device.
  EXPECT_NE(run.err.find(said + "Audio target"), std::string::npos) << run.err;
}

TEST(Console, SDLsOwnChoiceOfSoundDriverAddsNoLinesOfTheSoundLibrarysOwn) {
  zmtest::TempFolder folder;
  // Without a sound card (as on a build machine) ALSA's library would print its search to stderr.
  GameRun run = RunGame(folder, {}, "-u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  EXPECT_LE(Count(run.err, "the game plays on without sound"), 1u) << run.err;
}
