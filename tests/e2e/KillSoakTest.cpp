// A short run of scripts/kill-soak in the test suite: the game killed with SIGKILL at random
// moments while it saves, plays a battle or plays the shooter, restarted, and every confirmed value
// (the shooter's progress among them) and both databases checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The source tree holding the build folder the test runs from.
std::filesystem::path ScriptPath() {
  std::error_code ec;
  auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "scripts" / "kill-soak")) return dir / "scripts" / "kill-soak";
  }
  return {};
}

TEST(KillSoak, ConfirmedProgressSurvivesEveryKill) {
  const auto script = ScriptPath();
  ASSERT_FALSE(script.empty()) << "scripts/kill-soak is not above the test program";
  // A fixed seed repeats the same commands and delays before each kill.
  const std::string command = "python3 '" + script.string() + "' --kills 8 --max-delay 0.8 --battle-every 4 --battle-delay 20 "
                              "--shoot-every 3 --shoot-delay 6 --seed 20261223 --game '" +
                              ZM_GAME_EXE + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

}  // namespace
