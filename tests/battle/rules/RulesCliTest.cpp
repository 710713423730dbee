/*
 * Sends JSON request lines to the battle rules tool and compares the parsed replies with positions
 * small enough to work out by hand. The free Answer handles stateless queries, where the line
 * carries the whole position; a Session holds an open battle between lines, so later queries can
 * leave the position out. One long test plays a battle through both routes and requires them to
 * agree at every move. Cells are numbered row by row, so cell 35 on a board of size 6 is row 5,
 * column 5.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/rules/cli/RulesCli.h"
#include "engine/json/Json.h"

using json = engine::json::Value;
using Zenmoor::Game::Battle::RulesCli::Answer;

namespace {
json Ask(const std::string& line) { return json::Parse(Answer(line)).value(); }
// A fragment without its outer braces, so that a test can add the query's own fields after it.
// Each side holds two corners: side 0 has 30 and 35 in the last row, side 1 has 0 and 5 in the
// first.
const char* kStart = R"("position":{"size":6,"sides":[[30,35],[0,5]]})";
}  // namespace

TEST(RulesCli, AnswersTheQueries) {
  EXPECT_EQ(Ask(R"({"query":"start","mode":"CHALLENGE","level":1})")["position"],
            json::Parse(R"({"size":6,"sides":[[30,35],[0,5]]})").value());
  auto big = Ask(R"({"query":"start","mode":"CHALLENGE","level":44,"seed":9})");
  EXPECT_EQ(big["position"]["size"], 28);
  EXPECT_EQ(big, Ask(R"({"query":"start","mode":"CHALLENGE","level":44,"seed":9})"));  // seeded: repeatable

  // The reach is two cells each way, cut at the edges: rows 0 to 2 by columns 2 to 5 make 12
  // cells, less the taken one.
  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"available","cell":4})")["cells"].Size(), 11u);  // 5 is taken; empty 4 itself counts
  // A gap of 1 around the last corner leaves rows 4 and 5 by columns 4 and 5, the asked cell
  // included.
  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"neighbors","cell":35,"gap":1})")["cells"],
            (std::vector<int>{28, 29, 34, 35}));
  EXPECT_EQ(Ask(std::string("{") + kStart + R"(,"query":"can_move","side":1})")["can_move"], true);
  auto agent = Ask(std::string("{") + kStart + R"(,"query":"agent","side":1})");
  EXPECT_EQ(agent["candidates"].Size(), 2u);
  // Side 0 sits on the far row, so nothing can be captured this turn and a plain step to an
  // adjacent cell is the best on offer.
  EXPECT_EQ(agent["best"][0], json::Parse(R"({"score":1,"from_cell":0,"to_cell":1})").value());

  // From row 2, column 2 to row 3, column 4 is a jump, two columns away. Side 1 holds the full
  // ring of eight around 34, so the move captures its whole list and leaves an empty array.
  auto moved = Ask(
      R"({"position":{"size":10,"sides":[[22],[23,24,25,33,35,43,44,45]]},"query":"move","side":0,"from":22,"to":34,"mode":"CLASSICS","winding":true})");
  ASSERT_TRUE(moved["ok"].AsBool()) << engine::json::Dump(moved);
  EXPECT_EQ(moved["captured"], (std::vector<int>{23, 24, 25, 33, 35, 43, 44, 45}));
  EXPECT_EQ(moved["score"], 325);
  EXPECT_EQ(moved["strong_wind"], true);
  EXPECT_EQ(moved["position"]["sides"][1], json::Array());
}

TEST(RulesCli, BadInputIsAnsweredWithAnError) {
  const std::string p = std::string("{") + kStart + ",";
  // Each line breaks one rule: cell 36 is past a 6 by 6 board's last cell, 35; a cell is held by
  // both sides, or twice by one; 30 to 33 is three columns away; cell 0 belongs to side 1. The
  // last move, 30 to 24, would be a legal step, so its unknown mode alone must get it refused.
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
    EXPECT_FALSE(r["ok"].AsBool()) << line;
    EXPECT_FALSE(r["error"].AsString().empty()) << line;
  }
}

TEST(RulesCliSession, MovesOnlyPlayTheSameBattleAsWholePositions) {
  using Zenmoor::Game::Battle::RulesCli::Session;
  Session session;
  auto ask = [&](const std::string& line) { return json::Parse(session.Answer(line)).value(); };
  json opened = ask(R"({"query":"open","mode":"CLASSICS","seed":4})");
  ASSERT_TRUE(opened["ok"].AsBool()) << engine::json::Dump(opened);
  EXPECT_EQ(opened["position"]["size"], 10);
  EXPECT_EQ(opened["to_move"], 0);
  json position = opened["position"];  // kept up here by the stateless queries, for comparison

  int moves = 0;
  for (; moves < 300; ++moves) {
    // Side 0 opens and the turns alternate, so the parity of the move count names the mover. This
    // holds only while neither side passes, which the to_move check at the end of the loop
    // confirms.
    const int side = moves % 2;
    const std::string seed = std::to_string(moves * 31 + 7);
    // The stateless agent and move queries on the whole position give the move and its effect.
    json agent = json::Parse(Answer(R"({"query":"agent","side":)" + std::to_string(side) + R"(,"position":)" +
                                    engine::json::Dump(position) + "}"))
                     .value();
    json reply = ask(R"({"query":"reply","seed":)" + seed + "}");
    ASSERT_TRUE(reply["ok"].AsBool()) << engine::json::Dump(reply);
    EXPECT_EQ(reply["side"], side);
    // The seed decides between equally good moves, so the reply is looked up among all the best
    // ones instead of being compared with the first.
    const auto& best = agent["best"].Elements();
    EXPECT_TRUE(std::find(best.begin(), best.end(),
                          json::Object({{"score", reply["value"]}, {"from_cell", reply["from"]}, {"to_cell", reply["to"]}})) !=
                best.end())
        << engine::json::Dump(reply);
    json moved = json::Parse(Answer(R"({"query":"move","mode":"CLASSICS","side":)" + std::to_string(side) +
                                    R"(,"from":)" + engine::json::Dump(reply["from"]) + R"(,"to":)" +
                                    engine::json::Dump(reply["to"]) + R"(,"position":)" + engine::json::Dump(position) +
                                    "}"))
                     .value();
    ASSERT_TRUE(moved["ok"].AsBool()) << engine::json::Dump(moved);
    EXPECT_EQ(reply["captured"], moved["captured"]);
    EXPECT_EQ(reply["score"], moved["score"]);
    // The comparison position advances by the stateless result alone, never by the session's, so a
    // difference in any move carries forward and shows at the final comparison.
    position = moved["position"];
    EXPECT_EQ(reply["counts"], json::Array({position["sides"][0].Size(), position["sides"][1].Size()}));
    if (reply["game_over"].AsBool()) break;
    EXPECT_EQ(reply["to_move"], 1 - side);  // neither side passes while the battle goes on
  }
  // A battle that ended almost at once would compare next to nothing.
  EXPECT_GT(moves, 4);
  json now = ask(R"({"query":"position"})");
  EXPECT_EQ(now["position"], position);
  // Also fails if the loop ran through its 300 moves without an end.
  EXPECT_TRUE(now["game_over"].AsBool());
  EXPECT_FALSE(ask(R"({"query":"reply"})")["ok"].AsBool());  // over: no more moves
}

TEST(RulesCliSession, QueriesAskAboutTheOpenBattleAndRefusalsChangeNothing) {
  using Zenmoor::Game::Battle::RulesCli::Session;
  Session session;
  auto ask = [&](const std::string& line) { return json::Parse(session.Answer(line)).value(); };
  EXPECT_FALSE(ask(R"({"query":"play","from":30,"to":24})")["ok"].AsBool());  // nothing open
  EXPECT_FALSE(json::Parse(Answer(R"({"query":"open"})")).value()["ok"].AsBool());     // no session
  ASSERT_TRUE(ask(std::string("{") + kStart + R"(,"query":"open","to_move":1})")["ok"].AsBool());
  // The refused open must leave the battle opened just before in place; the queries below rely on
  // it.
  EXPECT_FALSE(ask(std::string("{") + kStart + R"(,"query":"open","to_move":2})")["ok"].AsBool());

  // A stateless query on another board between the session's lines leaves the session's geometry.
  EXPECT_EQ(ask(R"({"query":"neighbors","cell":11,"gap":1,"position":{"size":10,"sides":[[],[]]}})")["cells"].Size(),
            9u);
  // On the session's own size 6 this is a corner with four cells; on the size 10 board of the line
  // before, 35 would lie inside and have nine.
  EXPECT_EQ(ask(R"({"query":"neighbors","cell":35,"gap":1})")["cells"], (std::vector<int>{28, 29, 34, 35}));
  // Cell 0 is side 1's own, so the three by three corner gives 9 less 1, unlike an empty cell,
  // which counts itself.
  EXPECT_EQ(ask(R"({"query":"available","cell":0})")["cells"].Size(), 8u);
  EXPECT_EQ(ask(R"({"query":"can_move","side":1})")["can_move"], true);

  const json before = ask(R"({"query":"position"})");
  // After the wrong side's move come a distance of three, a target off the board, a missing target
  // and a number where winding takes a boolean.
  for (const char* bad : {R"({"query":"play","from":30,"to":24})",  // side 1 is to move
                          R"({"query":"play","from":0,"to":3})", R"({"query":"play","from":0,"to":36})",
                          R"({"query":"play","from":0})", R"({"query":"play","from":0,"to":1,"winding":1})"}) {
    EXPECT_FALSE(ask(bad)["ok"].AsBool()) << bad;
  }
  EXPECT_EQ(ask(R"({"query":"position"})"), before);

  json played = ask(R"({"query":"play","from":0,"to":2})");
  ASSERT_TRUE(played["ok"].AsBool()) << engine::json::Dump(played);
  EXPECT_TRUE(played["jump"].AsBool());
  EXPECT_EQ(played["to_move"], 0);
  // A jump empties the cell it left: 0 goes from the list and 2 is added at the end, so the order
  // is checked too.
  EXPECT_EQ(ask(R"({"query":"position"})")["position"]["sides"][1], (std::vector<int>{5, 2}));
  EXPECT_TRUE(ask(R"({"query":"close"})")["ok"].AsBool());
  EXPECT_FALSE(ask(R"({"query":"position"})")["ok"].AsBool());
}
