// The game started for a window where there is no display says so and stops, instead of running on
// in a window nobody sees.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/e2e/E2eProcesses.h"

TEST(NoDisplay, AWindowedStartWithoutADisplaySaysSoAndStops) {
  zmtest::TempFolder folder;
  // A name without "=" removes the variable from the child's environment.
  zme2e::Child child({zmtest::BuildPath("game"), "--frames", "600", "--data-dir", folder.File("data")},
                     {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"}, folder.File("err"));
  const int status = child.Wait();  // with the fault it runs its 600 frames in a window nobody sees and ends with 0
  std::ifstream in(folder.File("err"));
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  // SDL either falls back to its offscreen driver (refused) or finds no video driver at all.
  EXPECT_TRUE(said.find("no display to open a window on") != std::string::npos ||
              said.find("render: no video") != std::string::npos)
      << said;
}
