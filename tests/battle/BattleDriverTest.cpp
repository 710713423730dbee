/*
 * Tests the battle commands of the text driver: JSON lines go in through Driver::Execute, and the
 * parsed replies are compared with the board. The commands must be registered before the first
 * line is run.
 */
#include "battle/BattleDriver.h"
#include "engine/driver/Driver.h"
#include "engine/json/Json.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

TEST_F(BattleFixture, DriverStartsABattleAndReportsIt) {
  RegisterDriverCommands();
  auto run = [](const std::string& line) { return engine::json::Value::Parse(engine::Driver::Execute(line)).value(); };

  // An unknown mode and a level of 0 are both refused with ok set to false.
  auto bad = run(R"({"cmd":"battle.start","mode":"BLITZ"})");
  EXPECT_FALSE(bad["ok"].AsBool());
  EXPECT_FALSE(run(R"({"cmd":"battle.start","level":0})")["ok"].AsBool());

  // Level 3 has 7 columns, so 49 cells: the player starts on the bottom corners 42 and 48, the
  // computer on 0 and 6.
  auto started = run(R"({"cmd":"battle.start","mode":"CHALLENGE","level":3,"winding":true})");
  ASSERT_TRUE(started["ok"].AsBool()) << engine::json::Dump(started);
  EXPECT_EQ(started["col_count"], 7);
  EXPECT_TRUE(GameUser::winding);

  Click(42);
  auto state = run(R"({"cmd":"battle.state"})");
  ASSERT_TRUE(state["ok"].AsBool());
  EXPECT_EQ(state["col_count"], 7);
  EXPECT_EQ(state["board"].Size(), 49u);
  EXPECT_EQ(state["player_cells"], (std::vector<int>{42, 48}));
  EXPECT_EQ(state["virus_cells"], (std::vector<int>{0, 6}));
  EXPECT_EQ(state["step"], 1);
  EXPECT_EQ(state["selected_cell"], 42);
  EXPECT_EQ(state["targets"], model().available_attack_cells);
  EXPECT_EQ(state["round"], 1);
  EXPECT_EQ(state["state"], "Playing");
  EXPECT_EQ(state["labels"].Size(), 49u);
  EXPECT_TRUE(state["consistent"].AsBool());
}

}  // namespace battle_test
