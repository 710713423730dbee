#include <nlohmann/json.hpp>

#include "battle/BattleDriver.h"
#include "engine/driver/Driver.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

TEST_F(BattleFixture, DriverStartsABattleAndReportsIt) {
  RegisterDriverCommands();
  auto run = [](const std::string& line) { return nlohmann::json::parse(engine::Driver::Execute(line)); };

  auto bad = run(R"({"cmd":"battle.start","mode":"BLITZ"})");
  EXPECT_FALSE(bad["ok"].get<bool>());
  EXPECT_FALSE(run(R"({"cmd":"battle.start","level":0})")["ok"].get<bool>());

  auto started = run(R"({"cmd":"battle.start","mode":"CHALLENGE","level":3,"winding":true})");
  ASSERT_TRUE(started["ok"].get<bool>()) << started.dump();
  EXPECT_EQ(started["col_count"], 7);
  EXPECT_TRUE(GameUser::winding);

  Click(42);
  auto state = run(R"({"cmd":"battle.state"})");
  ASSERT_TRUE(state["ok"].get<bool>());
  EXPECT_EQ(state["col_count"], 7);
  EXPECT_EQ(state["board"].size(), 49u);
  EXPECT_EQ(state["player_cells"], (std::vector<int>{42, 48}));
  EXPECT_EQ(state["virus_cells"], (std::vector<int>{0, 6}));
  EXPECT_EQ(state["step"], 1);
  EXPECT_EQ(state["selected_cell"], 42);
  EXPECT_EQ(state["targets"], model().available_attack_cells);
  EXPECT_EQ(state["round"], 1);
  EXPECT_EQ(state["state"], "Playing");
  EXPECT_EQ(state["labels"].size(), 49u);
  EXPECT_TRUE(state["consistent"].get<bool>());
}

}  // namespace battle_test
