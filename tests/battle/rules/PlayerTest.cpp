/*
 * Checks a Player's cell list and its switch between human and computer control. The list keeps
 * the order in which cells were gained, and the log lines are caught through the RulesLog sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/Player.h"

using namespace Zenmoor::Game::Battle;

namespace {
struct CapturedLog {
  std::vector<std::string> lines;
  CapturedLog() {
    RulesLog::SetSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  // The sink holds a pointer to this object, so it must be taken out before the object is gone.
  ~CapturedLog() { RulesLog::SetSink(nullptr); }
};
}  // namespace

TEST(Player, ListKeepsAcquisitionOrderAndRefusesDuplicates) {
  CapturedLog log;
  Player p(1);
  EXPECT_TRUE(p.add(300));
  EXPECT_TRUE(p.add(4));
  EXPECT_TRUE(p.add(77));
  EXPECT_FALSE(p.add(4));
  EXPECT_FALSE(p.add(-1));
  EXPECT_EQ(p.cell_indexes(), (std::vector<int>{300, 4, 77}));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0], "Already have a cell. 4");

  EXPECT_TRUE(p.remove(4));
  EXPECT_FALSE(p.remove(4));
  EXPECT_FALSE(p.remove(9999));
  EXPECT_EQ(p.cell_indexes(), (std::vector<int>{300, 77}));
  EXPECT_FALSE(p.owns(4));
  EXPECT_TRUE(p.owns(300));
  p.clear();
  EXPECT_TRUE(p.cell_indexes().empty());
  EXPECT_FALSE(p.owns(300));
  // Clearing must also forget ownership, or this add would be refused as a duplicate.
  EXPECT_TRUE(p.add(300));
}

TEST(Player, StateSwitchesAreLogged) {
  CapturedLog log;
  Player p;
  EXPECT_EQ(p.state, PLAYER_STATE::HUMAN);
  p.change_to_agent();
  EXPECT_EQ(p.state, PLAYER_STATE::AI);
  p.change_to_human();
  EXPECT_EQ(p.state, PLAYER_STATE::HUMAN);
  // The state logged is the new one, so it is set before the line is written.
  EXPECT_EQ(log.lines, (std::vector<std::string>{" change_to_agent() state=AI", " change_to_human() state=HUMAN"}));
}
