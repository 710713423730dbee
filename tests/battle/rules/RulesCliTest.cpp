#include <gtest/gtest.h>

#include <algorithm>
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

TEST(RulesCliSession, MovesOnlyPlayTheSameBattleAsWholePositions) {
  using Zenmoor::Game::Battle::RulesCli::Session;
  Session session;
  auto ask = [&](const std::string& line) { return json::parse(session.Answer(line)); };
  json opened = ask(R"({"query":"open","mode":"CLASSICS","seed":4})");
  ASSERT_TRUE(opened["ok"].get<bool>()) << opened.dump();
  EXPECT_EQ(opened["position"]["size"], 10);
  EXPECT_EQ(opened["to_move"], 0);
  json position = opened["position"];  // kept up here by the stateless queries, for comparison

  int moves = 0;
  for (; moves < 300; ++moves) {
    const int side = moves % 2;
    const std::string seed = std::to_string(moves * 31 + 7);
    // The stateless agent and move queries on the whole position give the move and its effect.
    json agent = json::parse(Answer(R"({"query":"agent","side":)" + std::to_string(side) +
                                    R"(,"position":)" + position.dump() + "}"));
    json reply = ask(R"({"query":"reply","seed":)" + seed + "}");
    ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
    EXPECT_EQ(reply["side"], side);
    EXPECT_TRUE(std::find(agent["best"].begin(), agent["best"].end(),
                          json{{"score", reply["value"]}, {"from_cell", reply["from"]}, {"to_cell", reply["to"]}}) !=
                agent["best"].end())
        << reply.dump();
    json moved = json::parse(Answer(R"({"query":"move","mode":"CLASSICS","side":)" + std::to_string(side) +
                                    R"(,"from":)" + reply["from"].dump() + R"(,"to":)" + reply["to"].dump() +
                                    R"(,"position":)" + position.dump() + "}"));
    ASSERT_TRUE(moved["ok"].get<bool>()) << moved.dump();
    EXPECT_EQ(reply["captured"], moved["captured"]);
    EXPECT_EQ(reply["score"], moved["score"]);
    position = moved["position"];
    EXPECT_EQ(reply["counts"], json({position["sides"][0].size(), position["sides"][1].size()}));
    if (reply["game_over"].get<bool>()) break;
    EXPECT_EQ(reply["to_move"], 1 - side);  // neither side passes while the battle goes on
  }
  EXPECT_GT(moves, 4);
  json now = ask(R"({"query":"position"})");
  EXPECT_EQ(now["position"], position);
  EXPECT_TRUE(now["game_over"].get<bool>());
  EXPECT_FALSE(ask(R"({"query":"reply"})")["ok"].get<bool>());  // over: no more moves
}

TEST(RulesCliSession, QueriesAskAboutTheOpenBattleAndRefusalsChangeNothing) {
  using Zenmoor::Game::Battle::RulesCli::Session;
  Session session;
  auto ask = [&](const std::string& line) { return json::parse(session.Answer(line)); };
  EXPECT_FALSE(ask(R"({"query":"play","from":30,"to":24})")["ok"].get<bool>());  // nothing open
  EXPECT_FALSE(json::parse(Answer(R"({"query":"open"})"))["ok"].get<bool>());     // no session
  ASSERT_TRUE(ask(std::string("{") + kStart + R"(,"query":"open","to_move":1})")["ok"].get<bool>());
  EXPECT_FALSE(ask(std::string("{") + kStart + R"(,"query":"open","to_move":2})")["ok"].get<bool>());

  // A stateless query on another board between the session's lines leaves the session's geometry.
  EXPECT_EQ(ask(R"({"query":"neighbors","cell":11,"gap":1,"position":{"size":10,"sides":[[],[]]}})")["cells"].size(),
            9u);
  EXPECT_EQ(ask(R"({"query":"neighbors","cell":35,"gap":1})")["cells"], (std::vector<int>{28, 29, 34, 35}));
  EXPECT_EQ(ask(R"({"query":"available","cell":0})")["cells"].size(), 8u);
  EXPECT_EQ(ask(R"({"query":"can_move","side":1})")["can_move"], true);

  const json before = ask(R"({"query":"position"})");
  for (const char* bad : {R"({"query":"play","from":30,"to":24})",  // side 1 is to move
                          R"({"query":"play","from":0,"to":3})", R"({"query":"play","from":0,"to":36})",
                          R"({"query":"play","from":0})", R"({"query":"play","from":0,"to":1,"winding":1})"}) {
    EXPECT_FALSE(ask(bad)["ok"].get<bool>()) << bad;
  }
  EXPECT_EQ(ask(R"({"query":"position"})"), before);

  json played = ask(R"({"query":"play","from":0,"to":2})");
  ASSERT_TRUE(played["ok"].get<bool>()) << played.dump();
  EXPECT_TRUE(played["jump"].get<bool>());
  EXPECT_EQ(played["to_move"], 0);
  EXPECT_EQ(ask(R"({"query":"position"})")["position"]["sides"][1], (std::vector<int>{5, 2}));
  EXPECT_TRUE(ask(R"({"query":"close"})")["ok"].get<bool>());
  EXPECT_FALSE(ask(R"({"query":"position"})")["ok"].get<bool>());
}
