// The board queries and the opponent's choice on half-full boards, each against the literal list
// scans (float positions, a scan of every cell, ownership by list search) in the same run, every
// case cycling through 128 different positions. The "ratio" counter of each fast case is literal
// time / fast time over the same positions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "battle/rules/BattleBoard.h"

using namespace Zenmoor::Game::Battle;

namespace {

namespace literal {
float dist(int a, int b, int n) {
  float ra = static_cast<float>(a / n), ca = static_cast<float>(a % n);
  float rb = static_cast<float>(b / n), cb = static_cast<float>(b % n);
  return std::max(std::fabs(ra - rb), std::fabs(ca - cb));
}
std::vector<int> neighbours(int basis, const std::vector<int>& list, int gap, int n) {
  std::vector<int> out;
  for (int c : list) {
    if (static_cast<int>(dist(basis, c, n)) <= gap) out.push_back(c);
  }
  return out;
}
bool has(const std::vector<int>& list, int c) { return std::find(list.begin(), list.end(), c) != list.end(); }
std::vector<int> available(int basis, const std::vector<int>& table, const std::vector<int>* sides[2], int n) {
  std::vector<int> out = neighbours(basis, table, 2, n);
  for (int s = 0; s < 2; ++s) std::erase_if(out, [&](int c) { return has(*sides[s], c); });
  return out;
}
bool can_play_more(const std::vector<int>& table, const std::vector<int>* sides[2], int side, int n) {
  for (int c : *sides[side]) {
    if (!available(c, table, sides, n).empty()) return true;
  }
  return false;
}
CellInfo agent(const std::vector<int>& table, const std::vector<int>* sides[2], int attacker, int n, uint64_t seed) {
  const std::vector<int>& victims = *sides[1 - attacker];
  std::vector<CellInfo> scores;
  int total = 0;
  for (int source : *sides[attacker]) {
    auto targets = available(source, table, sides, n);
    if (targets.empty()) continue;
    int best = -1, bestTarget = 0;
    for (int t : targets) {
      int v = static_cast<int>(neighbours(t, victims, 1, n).size()) + (dist(source, t, n) < 2 ? 1 : 0);
      if (v > best) {
        best = v;
        bestTarget = t;
      }
    }
    scores.push_back({best, source, bestTarget});
    total = std::max(total, best);
  }
  std::vector<CellInfo> kept;
  for (auto& c : scores) {
    if (c.score == total) kept.push_back(c);
  }
  return kept[draw_index(seed, kept.size())];
}
}  // namespace literal

// A half-full board: a quarter of the cells each side's, the rest empty, each side's list in a
// random order (the order the draw between sources follows).
BattleBoard HalfFull(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int> cells(n * n);
  for (int i = 0; i < n * n; ++i) cells[i] = i;
  std::shuffle(cells.begin(), cells.end(), rng);
  size_t q = cells.size() / 4;
  BattleBoard b;
  b.prepare(n);
  b.load_position({cells.begin(), cells.begin() + q}, {cells.begin() + q, cells.begin() + 2 * q});
  return b;
}

// A crowded board, late in a battle: 96 % of the cells taken, half each side's.
BattleBoard Crowded(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int> cells(n * n);
  for (int i = 0; i < n * n; ++i) cells[i] = i;
  std::shuffle(cells.begin(), cells.end(), rng);
  size_t used = cells.size() * 96 / 100, half = used / 2;
  BattleBoard b;
  b.prepare(n);
  b.load_position({cells.begin(), cells.begin() + half}, {cells.begin() + half, cells.begin() + used});
  return b;
}

// Every case cycles through this many different positions, so that no branch pattern repeats.
constexpr int POSITIONS = 128;

std::vector<BattleBoard> Boards(int n, uint32_t seed, BattleBoard (*make)(int, uint32_t)) {
  std::vector<BattleBoard> boards;
  for (int i = 0; i < POSITIONS; ++i) boards.push_back(make(n, seed + static_cast<uint32_t>(i) * 7919));
  return boards;
}
std::vector<BattleBoard> HalfFullBoards(int n, uint32_t seed) { return Boards(n, seed, HalfFull); }

// Literal time per call of the same work, measured once per size and reported beside the fast one.
template <class Fn>
double NanosPerCall(Fn fn, int minCalls) {
  auto start = std::chrono::steady_clock::now();
  int calls = 0;
  do {
    fn();
    ++calls;
  } while (calls < minCalls || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

double NanosPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

// The literal opponent over the same positions (each at least once), as literal_us and ratio.
void ReportAgainstLiteral(benchmark::State& state, const std::vector<BattleBoard>& boards, double fastNs) {
  const int n = boards.front().col_count();
  size_t i = 0;
  uint64_t seed = 1;
  double literalNs = NanosPerCall(
      [&] {
        const BattleBoard& b = boards[i++ % boards.size()];
        const std::vector<int>* sides[2] = {&b.player(0).cell_indexes(), &b.player(1).cell_indexes()};
        benchmark::DoNotOptimize(literal::agent(b.table_board, sides, 1, n, seed++));
      },
      POSITIONS);
  state.counters["literal_us"] = literalNs / 1000.0;
  state.counters["ratio"] = literalNs / fastNs;
  state.counters["positions"] = static_cast<double>(boards.size());
}

// The opponent as the game calls it: the sides' own lists, so the row method over their bit sets.
void BM_AgentRows(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto boards = HalfFullBoards(n, 7);
  size_t i = 0;
  uint64_t seed = 1;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const BattleBoard& b = boards[i++ % POSITIONS];
    CellInfo c = b.player(1).run_agent(b.table(), b.table_board, b.players(), b.player(0).cell_indexes(), seed++);
    benchmark::DoNotOptimize(c);
  }
  ReportAgainstLiteral(state, boards, NanosPerIteration(start, state));
}

// The per-cell table route (taken for lists that are not the sides' own), on the same positions.
void BM_AgentTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto boards = HalfFullBoards(n, 7);
  std::vector<std::vector<int>> own, other;
  for (const auto& b : boards) {
    own.push_back(b.player(1).cell_indexes());
    other.push_back(b.player(0).cell_indexes());
  }
  size_t i = 0;
  uint64_t seed = 1;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const size_t k = i++ % POSITIONS;
    const BattleBoard& b = boards[k];
    CellInfo c = b.player(1).agent().run(b.table(), b.table_board, b.players(), own[k], other[k], seed++);
    benchmark::DoNotOptimize(c);
  }
  ReportAgainstLiteral(state, boards, NanosPerIteration(start, state));
}

void BM_AgentLiteral(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto boards = HalfFullBoards(n, 7);
  size_t i = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    const BattleBoard& b = boards[i++ % POSITIONS];
    const std::vector<int>* sides[2] = {&b.player(0).cell_indexes(), &b.player(1).cell_indexes()};
    benchmark::DoNotOptimize(literal::agent(b.table_board, sides, 1, n, seed++));
  }
}

void BM_AvailableFast(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto boards = HalfFullBoards(n, 11);
  size_t i = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const BattleBoard& b = boards[i % POSITIONS];
    const auto& cells = b.player(0).cell_indexes();
    auto r = Helper::find_available_cells(b.table(), cells[i++ % cells.size()], b.table_board, b.players());
    benchmark::DoNotOptimize(r);
  }
  const double fastNs = NanosPerIteration(start, state);
  double literalNs = NanosPerCall(
      [&] {
        const BattleBoard& b = boards[i % POSITIONS];
        const auto& cells = b.player(0).cell_indexes();
        const std::vector<int>* sides[2] = {&cells, &b.player(1).cell_indexes()};
        benchmark::DoNotOptimize(literal::available(cells[i++ % cells.size()], b.table_board, sides, n));
      },
      POSITIONS);
  state.counters["literal_us"] = literalNs / 1000.0;
  state.counters["ratio"] = literalNs / fastNs;
}

// range(1): 0 half-full boards, 1 crowded ones (most cells must be looked at before a move is found).
void BM_CanPlayMoreFast(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto boards = Boards(n, 13, state.range(1) == 0 ? HalfFull : Crowded);
  size_t i = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const BattleBoard& b = boards[i++ % POSITIONS];
    benchmark::DoNotOptimize(Helper::can_play_more(b.table(), b.table_board, b.players(), 0));
  }
  const double fastNs = NanosPerIteration(start, state);
  double literalNs = NanosPerCall(
      [&] {
        const BattleBoard& b = boards[i++ % POSITIONS];
        const std::vector<int>* sides[2] = {&b.player(0).cell_indexes(), &b.player(1).cell_indexes()};
        benchmark::DoNotOptimize(literal::can_play_more(b.table_board, sides, 0, n));
      },
      POSITIONS);
  state.counters["literal_us"] = literalNs / 1000.0;
  state.counters["ratio"] = literalNs / fastNs;
}

}  // namespace

BENCHMARK(BM_AgentRows)->Arg(7)->Arg(16)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentTable)->Arg(7)->Arg(16)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentLiteral)->Arg(7)->Arg(16)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvailableFast)->Arg(7)->Arg(16)->Arg(28)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CanPlayMoreFast)->ArgsProduct({{7, 16, 28}, {0, 1}})->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
