#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "battle/rules/cli/RulesCli.h"

using nlohmann::json;
using Zenmoor::Game::Battle::RulesCli::Answer;

namespace {
json Ask(const std::string& line) { return json::parse(Answer(line)); }
const char* kStart = R"("position":{"size":6,"sides":[[30,35],[0,5]]})";
}  // namespace

TEST(RulesCli, AnswersTheQueries) {
  EXPECT_EQ(Ask(R"({"query":"start","mode":"CHALLENGE","level":1})")["position"],
            json::parse(R"({"size":6,"sides":[[30,35],[0,5]]})"));
  auto big = Ask(R"({"query":"start","mode":"CHALLENGE","level":44,"seed":9})");
  EXPECT_EQ(big["position"]["size"], 28);
  EXPECT_EQ(big, Ask(R"({"query":"start","mode":"CHALLENGE","level":44,"seed":9})"));  // seeded: repeatable

  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"available","cell":4})")["cells"].size(), 11u);  // 5 is taken; empty 4 itself counts
  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"neighbors","cell":35,"gap":1})")["cells"],
            (std::vector<int>{28, 29, 34, 35}));
  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"can_move","side":1})")["can_move"], true);
  auto agent = Ask(std::string("{") + kStart + R"(,"query":"agent","side":1})");
  EXPECT_EQ(agent["candidates"].size(), 2u);
  EXPECT_EQ(agent["best"][0], json::parse(R"({"score":1,"from_cell":0,"to_cell":1})"));

  auto moved = Ask(
      R"({"position":{"size":10,"sides":[[22],[23,24,25,33,35,43,44,45]]},"query":"move","side":0,"from":22,"to":34,"mode":"CLASSICS","winding":true})");
  ASSERT_TRUE(moved["ok"].get<bool>()) << moved.dump();
  EXPECT_EQ(moved["captured"], (std::vector<int>{23, 24, 25, 33, 35, 43, 44, 45}));
  EXPECT_EQ(moved["score"], 325);
  EXPECT_EQ(moved["strong_wind"], true);
  EXPECT_EQ(moved["position"]["sides"][1], json::array());
}

TEST(RulesCli, BadInputIsAnsweredWithAnError) {
  const std::string p = std::string("{") + kStart + ",";
  for (const std::string& line : {
           std::string("not json"),
           std::string("[1,2]"),
           std::string(R"({"query":"dance"})"),
           std::string(R"({"query":"available","position":{"size":6,"sides":[[36],[0]]},"cell":0})"),
           std::string(R"({"query":"available","position":{"size":6,"sides":[[1],[1]]},"cell":0})"),
           std::string(R"({"query":"available","position":{"size":6,"sides":[[1,1],[]]},"cell":0})"),
           std::string(R"({"query":"available","position":{"size":60,"sides":[[],[]]},"cell":0})"),
           p + R"("query":"available","cell":36})",
           p + R"("query":"can_move","side":2})",
           p + R"("query":"move","side":0,"from":30,"to":33})",
           p + R"("query":"move","side":0,"from":0,"to":1})",
           p + R"("query":"move","side":0,"from":30,"to":24,"mode":"BLITZ"})",
       }) {
    auto r = Ask(line);
    EXPECT_FALSE(r["ok"].get<bool>()) << line;
    EXPECT_FALSE(r["error"].get<std::string>().empty()) << line;
  }
}
