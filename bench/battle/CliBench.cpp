// zenmoor-battle's cost per move over a seeded 28 × 28 battle: each move sent with its whole
// position (parsed and rebuilt every line) against the same moves sent to a session that keeps
// the battle. Every line is a different position of the game.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "battle/rules/BattleBoard.h"
#include "battle/rules/cli/RulesCli.h"

using namespace Zenmoor::Game::Battle;
using nlohmann::json;

namespace {

struct RecordedBattle {
  std::string open;                   // the session's opening line
  std::vector<std::string> withPosition, movesOnly;
};

// A computer battle from a seeded start, every move as both kinds of line.
RecordedBattle Record(int level, uint64_t seed) {
  RecordedBattle rec;
  rec.open = R"({"query":"open","mode":"CHALLENGE","level":)" + std::to_string(level) + R"(,"seed":)" +
             std::to_string(seed) + "}";
  json start = json::parse(RulesCli::Answer(R"({"query":"start","mode":"CHALLENGE","level":)" + std::to_string(level) +
                                            R"(,"seed":)" + std::to_string(seed) + "}"));
  const int n = start["position"]["size"];
  BattleBoard b;
  b.prepare(n);
  b.load_position(start["position"]["sides"][0].get<std::vector<int>>(),
                  start["position"]["sides"][1].get<std::vector<int>>());
  std::mt19937_64 rng(seed);
  for (;;) {
    const int side = b.current_player_index;
    CellInfo c = b.player(side).run_agent(b.table(), b.table_board, b.players(), b.player(1 - side).cell_indexes(), rng());
    json position = {{"size", n}, {"sides", {b.player(0).cell_indexes(), b.player(1).cell_indexes()}}};
    json move = {{"query", "move"}, {"side", side}, {"from", c.from_cell}, {"to", c.to_cell}, {"position", position}};
    rec.withPosition.push_back(move.dump());
    rec.movesOnly.push_back(json{{"query", "play"}, {"from", c.from_cell}, {"to", c.to_cell}}.dump());
    b.play_move(c.from_cell, c.to_cell, GAME_MODEL::CHALLENGE, false);
    if (b.phase_end() == BattleBoard::Turn::GAME_OVER) break;
  }
  return rec;
}

const RecordedBattle& Battle28() {
  static const RecordedBattle rec = Record(44, 5);
  return rec;
}

void BM_CliMoveWithPosition(benchmark::State& state) {
  const auto& rec = Battle28();
  size_t i = 0;
  for (auto _ : state) {
    std::string reply = RulesCli::Answer(rec.withPosition[i++ % rec.withPosition.size()]);
    if (reply.find(R"("ok":true)") == std::string::npos) state.SkipWithError(reply.c_str());
    benchmark::DoNotOptimize(reply);
  }
  state.counters["moves"] = static_cast<double>(rec.withPosition.size());
}

void BM_CliSessionPlay(benchmark::State& state) {
  const auto& rec = Battle28();
  RulesCli::Session session;
  session.Answer(rec.open);
  size_t i = 0;
  for (auto _ : state) {
    if (i == rec.movesOnly.size()) {  // the battle is over: the next one starts afresh
      session.Answer(rec.open);
      i = 0;
    }
    std::string reply = session.Answer(rec.movesOnly[i++]);
    if (reply.find(R"("ok":true)") == std::string::npos) state.SkipWithError(reply.c_str());
    benchmark::DoNotOptimize(reply);
  }
  state.counters["moves"] = static_cast<double>(rec.movesOnly.size());
}

}  // namespace

BENCHMARK(BM_CliMoveWithPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CliSessionPlay)->Unit(benchmark::kMicrosecond);
