/*
 * Checks which draws make a virus spread and how many cells are picked or blown away. growth_roll
 * is run over the whole range of draws, and the first and last draw of each growth are compared
 * with the expected limits. Infection takes the low draws and breeding the high ones, with a gap
 * between them where nothing grows. The picking helpers get fixed draws in place of random ones,
 * which pins their bounds.
 */
#include <gtest/gtest.h>

#include "battle/rules/Growth.h"

using namespace Zenmoor::Game::Battle;

namespace {
// The first and last draw that start each growth, or -1 for none, over every a in [0, 99).
struct Span {
  int infectFrom = -1, infectTo = -1, breedFrom = -1, breedTo = -1;
  bool operator==(const Span&) const = default;
};
// Only the ends of each run are kept, so a hole inside a run would not show.
Span SpanOf(GAME_MODEL model, int round, int level, float infect, bool winding) {
  Span s;
  for (int a = 0; a < GROWTH_DRAW_END; ++a) {
    GROWTH g = growth_roll(model, round, level, infect, winding, a).growth;
    // For NONE these refer to the breeding pair, so the skip below must come before any write.
    int& from = g == GROWTH::INFECT ? s.infectFrom : s.breedFrom;
    int& to = g == GROWTH::INFECT ? s.infectTo : s.breedTo;
    if (g == GROWTH::NONE) continue;
    if (from < 0) from = a;
    to = a;
  }
  return s;
}
}  // namespace

TEST(Growth, ChallengeLevelsFollowTheTable) {
  struct Row {
    int level;
    float infect;  // infection when a is below
    int breed;     // breeding when a is above
  } rows[] = {{1, 0, 100},  {2, 0, 100},  {3, 0, 100},  {4, 0, 100},  {5, 10, 100}, {12, 0, 100},
              {13, 5, 95},  {14, 1, 99},  {21, 9, 91},  {41, 19, 81}, {53, 25, 75}, {54, 21, 79},
              {62, 25, 75}, {63, 25, 75}, {200, 25, 75}};
  for (const Row& r : rows) {
    EXPECT_EQ(challenge_infect_limit(r.level, 0), r.infect) << r.level;
    EXPECT_EQ(challenge_breed_limit(r.level), r.breed) << r.level;
    Span s = SpanOf(GAME_MODEL::CHALLENGE, 0, r.level, 0, false);
    // Infection is strict: a limit of 5 covers draws 0 to 4.
    int infectEnd = static_cast<int>(r.infect) - 1;
    EXPECT_EQ(s.infectTo, r.infect > 0 ? infectEnd : -1) << r.level;
    // The largest draw is 98, so a breeding limit of 98 or more leaves none above it. Level 13,
    // with 95, breeds on 96 to 98; level 14, with 99, never does.
    EXPECT_EQ(s.breedFrom, r.breed < 98 ? r.breed + 1 : -1) << r.level;
  }
}

TEST(Growth, RecordInfectionOverridesTheLevelButNotBreeding) {
  for (int level : {1, 4, 13, 62}) {
    Span s = SpanOf(GAME_MODEL::CHALLENGE, 0, level, 30, false);
    EXPECT_EQ(s.infectFrom, 0);
    EXPECT_EQ(s.infectTo, 29);
    EXPECT_EQ(challenge_breed_limit(level), challenge_roll(level, 30, 0).breed_limit);
  }
  // Level 62 alone infects below 25. The record's 30 widens that to 0 to 29, while breeding still
  // starts above 75.
  EXPECT_EQ(SpanOf(GAME_MODEL::CHALLENGE, 0, 62, 30, false), (Span{0, 29, 76, 98}));
}

TEST(Growth, ClassicGrowsWithTheMovesAndBreedsOnlyInTheWindRun) {
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 0, 1, 0, true), Span{});
  // The limits here fit half the round, up to 50: round 40 infects below 20 and breeds above 80.
  // Rounds 100 and 500 give the same span, in which draw 50 does nothing.
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 40, 1, 0, true), (Span{0, 19, 81, 98}));
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 40, 1, 0, false), (Span{0, 19, -1, -1}));
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 100, 1, 0, true), (Span{0, 49, 51, 98}));
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 500, 1, 0, true), (Span{0, 49, 51, 98}));
  // The record's infection chance is a level-mode setting only.
  EXPECT_EQ(SpanOf(GAME_MODEL::CLASSICS, 0, 1, 30, true), Span{});
}

TEST(Growth, InfectionPickAndWindRemoval) {
  auto lowest = [](int lo, int) { return lo; };
  auto highest = [](int, int hi) { return hi - 1; };
  EXPECT_EQ(infection_pick(0, lowest), -1);
  EXPECT_EQ(infection_pick(1, highest), 0);
  EXPECT_EQ(infection_pick(2, highest), 0);  // the last candidate only when it is alone
  // The highest draw among five gives 3, not 4, so the upper bound passed to the draw leaves out
  // the last candidate.
  EXPECT_EQ(infection_pick(5, highest), 3);

  EXPECT_EQ(wind_removal_count(30, 4), 4);
  EXPECT_EQ(wind_removal_count(30, 11), 11);
  EXPECT_EQ(wind_removal_count(12, 11), 11);
  // With 12 or more as the first argument the second is returned unchanged. The rows for 11, 9 and
  // 4 give a third, rounded down, and 3 gives 0 where a third would be 1.
  EXPECT_EQ(wind_removal_count(11, 9), 3);
  EXPECT_EQ(wind_removal_count(9, 11), 3);
  EXPECT_EQ(wind_removal_count(4, 11), 1);
  EXPECT_EQ(wind_removal_count(3, 11), 0);
}
