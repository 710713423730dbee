/*
 * Table tests for the functions that work out the level selector's arrows and text and the
 * camera's placement, called with plain numbers and no scene.
 */
#include "battle/UIControllerMath.h"

#include <gtest/gtest.h>

namespace {

using Zenmoor::Game::Battle::CameraPlacementFor;
using Zenmoor::Game::Battle::LevelSelectorFor;

TEST(LevelSelector, ArrowsFollowTheLevelAndTheBest) {
  struct Case {
    int level, best;
    bool pre, next;
    const char* text;
  };
  // Level 0 reads as level 1. In the last case level 2 lies above a best of 1, and neither arrow
  // shows.
  for (Case c : {Case{1, 1, false, false, "级别 1"}, Case{0, 0, false, false, "级别 1"},
                 Case{1, 5, false, true, "级别 1"}, Case{3, 5, true, true, "级别 3"},
                 Case{5, 5, true, false, "级别 5"}, Case{2, 1, false, false, "级别 2"}}) {
    auto v = LevelSelectorFor(c.level, c.best);
    EXPECT_EQ(v.preShown, c.pre) << c.level << "/" << c.best;
    EXPECT_EQ(v.nextShown, c.next) << c.level << "/" << c.best;
    EXPECT_EQ(v.text, c.text);
  }
}

TEST(CameraPlacement, ChallengeBoardsPullTheCameraBackFromLevelSix) {
  struct Case {
    int level;
    float a, b;
  };
  // From level 6 the listed distances fit 16 + level / 2 in whole numbers: 7 gives 16 + 3 = 19 and
  // 25 gives 16 + 12 = 28.
  for (Case c : {Case{1, 18, 0}, Case{5, 18, 0}, Case{6, 19, 2}, Case{7, 19, 2}, Case{10, 21, 2}, Case{25, 28, 2}}) {
    auto p = CameraPlacementFor(true, c.level);
    ASSERT_TRUE(p.place);
    EXPECT_EQ(p.position, engine::Vector3(0, 0, -c.a)) << c.level;
    EXPECT_EQ(p.minLimit, engine::Vector3(-c.b, 0, -2 * c.a)) << c.level;
    EXPECT_EQ(p.maxLimit, engine::Vector3(c.b, 0, -10)) << c.level;
  }
  EXPECT_FALSE(CameraPlacementFor(false, 10).place) << "the classic mode keeps the scene's camera";
}

}  // namespace
