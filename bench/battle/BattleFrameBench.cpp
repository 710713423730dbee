// What a frame of a 28 × 28 battle (the largest board) costs headless: the updates, the tweens, the
// physics step and the rest of the engine's frame, without drawing. The player's side is played
// with random legal moves (the computer answers as in the game), so the frames see many different
// positions; a battle that ends is started again. Two kinds of frame:
//   Idle: frames between moves, once a move and the answer have played out (the moves themselves
//         and their animations are run untimed);
//   Play: every frame, moves and their animations included (only the choice of a move and the
//         clicks' own frames are untimed).
// Each is run with resting physics (the game as it runs) and with the plain path (every body awake,
// every pair made and tested, every transform read each frame) as the baseline, with the same seed
// and the same number of frames, so both see the same positions. `frame_cpu_us` is the thread's CPU
// time per timed frame; the resting case's `ratio` is plain / resting. Run a Release build, pinned:
//   taskset -c 2 build/<tree>/bench/battle/bench_battle_frame
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleDriver.h"
#include "battle/GuideController.h"
#include "bench/support/ScratchPrefs.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Driver.h"
#include "engine/input/DriverCommands.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/store/Prefs.h"

namespace {

using nlohmann::json;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

json Ask(const std::string& line) { return json::parse(engine::Driver::Execute(line), nullptr, false); }

class Battle {
 public:
  explicit Battle(bool resting) {
    engine::PhysicsWorld2D::Get().setResting(resting);
    content::RegisterAll();
    Zenmoor::Game::Battle::RegisterDriverCommands();
    engine::Random::InitSeed(2027);
    // A player who has seen the rules: the battle opens without them over the board.
    engine::Prefs::SetInt(Zenmoor::Game::Battle::GuideController::kPlayKey, 1);
    engine::SceneManager::LoadScene("BattleMain");
    engine_.RunFrames(3);
  }

  bool Start() {
    const json reply = Ask(R"({"cmd":"battle.start","mode":"CHALLENGE","level":60})");
    if (reply.is_discarded() || reply.value("col_count", 0) != 28) return false;
    engine_.RunFrames(60);
    ++battles_;
    return true;
  }

  // Plays one random legal move for the player when it is the player's turn (starting a new battle
  // when this one is over); false when nothing could be played.
  bool Move() {
    const json st = Ask(R"({"cmd":"battle.state"})");
    if (st.is_discarded() || !st.contains("board")) return false;
    if (st.value("state", "") != "Playing") return Start();
    if (st.value("current_player_index", 0) != 0) return false;
    const int n = st.value("col_count", 0);
    constexpr int kEmpty = 32767;
    const auto& board = st["board"];
    std::vector<std::pair<int, int>> moves;
    for (int source : st["player_cells"]) {
      for (int target = 0; target < n * n; ++target) {
        if (board[target] != kEmpty) continue;
        const int d = std::max(std::abs(target / n - source / n), std::abs(target % n - source % n));
        if (d >= 1 && d <= 2) moves.emplace_back(source, target);
      }
    }
    if (moves.empty()) return false;
    const auto [from, to] = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng_)];
    for (int cell : {from, to}) {
      engine::GameObject* view = engine::Driver::FindByPath("GameMain/background/view-" + std::to_string(cell));
      if (!view || !engine::ClickSceneObject(*view).clicked) return false;
    }
    ++moves_;
    return true;
  }

  engine::Engine& engine() { return engine_; }
  long long moves() const { return moves_; }
  long long battles() const { return battles_; }

 private:
  bench::ScratchPrefs prefs_;
  engine::Engine engine_;
  std::mt19937 rng_{11};
  long long moves_ = 0, battles_ = 0;
};

enum class Kind { Idle, Play };
constexpr int kFramesBetweenMoves = 120;   // timed idle frames at each position
constexpr int kSettleFrames = 150;         // a move and the computer's answer playing out
constexpr int kPlayMoveEvery = 30;         // frames between the player's moves in Play

double g_plainCpuPerFrame[2] = {0, 0};

void RunBattle(benchmark::State& state, Kind kind, bool resting) {
  Battle battle(resting);
  if (!battle.Start()) {
    state.SkipWithError("no 28 x 28 battle");
    return;
  }
  // Some moves first, so that the timed frames start on a board with cells of both sides about.
  for (int i = 0; i < 12; ++i) {
    battle.Move();
    battle.engine().RunFrames(kSettleFrames);
  }
  long long frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    const bool moveNow = kind == Kind::Idle ? frames % kFramesBetweenMoves == 0 : frames % kPlayMoveEvery == 0;
    if (frames > 0 && moveNow) {
      state.PauseTiming();
      battle.Move();
      if (kind == Kind::Idle) battle.engine().RunFrames(kSettleFrames);
      state.ResumeTiming();
    }
    const double before = ThreadCpuSeconds();
    battle.engine().Step(1 / 60.f);
    cpu += ThreadCpuSeconds() - before;
    ++frames;
  }
  const double perFrame = cpu / static_cast<double>(frames);
  state.counters["frame_cpu_us"] = perFrame * 1e6;
  state.counters["moves"] = static_cast<double>(battle.moves());
  state.counters["battles"] = static_cast<double>(battle.battles());
  auto& physics = engine::PhysicsWorld2D::Get();
  state.counters["colliders"] = static_cast<double>(physics.colliders().size());
  state.counters["pairs"] = physics.contactCount();
  const int k = kind == Kind::Idle ? 0 : 1;
  if (!resting) {
    g_plainCpuPerFrame[k] = perFrame;
  } else if (g_plainCpuPerFrame[k] > 0) {
    state.counters["ratio"] = g_plainCpuPerFrame[k] / perFrame;
  }
}

void BM_Battle28_Idle_Plain(benchmark::State& s) { RunBattle(s, Kind::Idle, false); }
void BM_Battle28_Idle_Resting(benchmark::State& s) { RunBattle(s, Kind::Idle, true); }
void BM_Battle28_Play_Plain(benchmark::State& s) { RunBattle(s, Kind::Play, false); }
void BM_Battle28_Play_Resting(benchmark::State& s) { RunBattle(s, Kind::Play, true); }

// A fixed number of frames, so that the plain and the resting run go through the same positions.
BENCHMARK(BM_Battle28_Idle_Plain)->Iterations(40 * kFramesBetweenMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Battle28_Idle_Resting)->Iterations(40 * kFramesBetweenMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Battle28_Play_Plain)->Iterations(4800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Battle28_Play_Resting)->Iterations(4800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
