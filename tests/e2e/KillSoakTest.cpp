// A short run of scripts/kill-soak in the test suite: the game killed with SIGKILL at random
// moments while it saves, plays a battle or plays the shooter, restarted, and every confirmed value
// (the shooter's progress among them) and both databases checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/BuildPaths.h"

namespace {

TEST(KillSoak, ConfirmedProgressSurvivesEveryKill) {
  const std::filesystem::path script = zmtest::BuildPath("source") + "/scripts/kill-soak";
  ASSERT_TRUE(std::filesystem::exists(script)) << script;
  // A fixed seed repeats the same commands and delays before each kill.
  const std::string command = "python3 '" + script.string() + "' --kills 8 --max-delay 0.8 --battle-every 4 --battle-delay 20 "
                              "--shoot-every 3 --shoot-delay 6 --seed 20261223 --game '" +
                              zmtest::BuildPath("game") + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

}  // namespace
