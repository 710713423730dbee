/*
 * Lets a driver start a battle and read its whole position. Start() checks the scene and the
 * request before it hands over to StartMode(), so a refused request changes nothing. State()
 * copies the board model, the record's fields and the cell labels into the reply without altering
 * them. Both are reached by name once RegisterDriverCommands() has run.
 */
#include "battle/BattleDriver.h"

#include <string>
#include <vector>

#include "account/BattleGameUser.h"
#include "battle/BattleRoom.h"
#include "battle/BattleSetup.h"
#include "battle/CellView.h"
#include "battle/GameController.h"
#include "battle/UIController.h"
#include "engine/driver/Driver.h"

namespace Zenmoor::Game::Battle {

namespace {

const char* StateName(GameState s) {
  switch (s) {
    case GameState::Prepare: return "Prepare";
    case GameState::Playing: return "Playing";
    case GameState::Paused: return "Paused";
    case GameState::PreGameOver: return "PreGameOver";
    case GameState::GameOver: return "GameOver";
  }
  // Reached by a value outside the enumeration, since the switch has no default.
  return "?";
}

void Start(const engine::Driver::Request& req, engine::Driver::Reply& reply) {
  GameController* controller = GameController::instance();
  if (!controller || !BattleRoom::instance()) {
    reply.Fail("no battle in this scene (load \"BattleMain\" first)");
    return;
  }
  GAME_MODEL model;
  const std::string mode = req.String("mode", "CHALLENGE");
  // The mode is accepted by name or by digit, and a request without one means CHALLENGE.
  if (mode == "CHALLENGE" || mode == "0") model = GAME_MODEL::CHALLENGE;
  else if (mode == "CLASSICS" || mode == "1") model = GAME_MODEL::CLASSICS;
  else {
    reply.Fail("mode must be CHALLENGE or CLASSICS, not " + mode);
    return;
  }
  const long long level = req.Int("level", 1);
  // Checked while still a long long, so the later cast to int cannot lose digits; 100000 is the
  // highest level accepted.
  if (level < 1 || level > 100000) {
    reply.Fail("level must be a whole number from 1");
    return;
  }
  StartMode({model, static_cast<int>(level), req.Bool("winding", false)});
  // Read after StartMode(), so that the size comes from the room's model as the start left it.
  reply.Set("col_count", BattleRoom::COL_COUNT());
}

void State(const engine::Driver::Request&, engine::Driver::Reply& reply) {
  BattleRoom* room = BattleRoom::instance();
  if (!room) {
    reply.Fail("no battle room in this scene");
    return;
  }
  const BattleBoard& m = room->model;
  const GameUser& user = GameUser::User();
  reply.Set("col_count", m.col_count());
  reply.Set("board", m.board);
  reply.Set("player_cells", m.player(0).cell_indexes());
  reply.Set("virus_cells", m.player(1).cell_indexes());
  reply.Set("step", m.step);
  reply.Set("current_player_index", static_cast<int>(m.current_player_index));
  reply.Set("selected_cell", m.selected_cell);
  reply.Set("targets", m.available_attack_cells);
  reply.Set("his", m.his);
  reply.Set("state", StateName(GameController::state));
  reply.Set("model", std::string(ToString(user.model)));
  reply.Set("cur_level", user.cur_level);
  reply.Set("score", user.score);
  reply.Set("round", user.round);
  reply.Set("play", user.play);
  reply.Set("winding", GameUser::winding);
  reply.Set("wind", user.wind);
  reply.Set("Wind", GameUser::Wind());
  reply.Set("Backtrack", GameUser::Backtrack());
  std::vector<std::string> labels;
  labels.reserve(BattleRoom::views.size());
  // A missing view gives an empty label rather than being skipped, so labels[i] still belongs to
  // cell i.
  for (const auto& v : BattleRoom::views) labels.push_back(v ? v->label() : std::string());
  reply.Set("labels", labels);
  std::string why;
  reply.Set("consistent", m.consistent(&why));
  // The reason is sent as a field of its own, and just when the check wrote one.
  if (!why.empty()) reply.Set("inconsistency", why);
}

}  // namespace

void RegisterDriverCommands() {
  engine::Driver::RegisterCommand("battle.start", Start,
                                  "starts a battle: {mode: CHALLENGE|CLASSICS, level, winding}");
  engine::Driver::RegisterQuery("battle.state", State,
                                "the battle: size, board, both sides' cells in order, step, side to move, "
                                "selection, targets, record fields, cell labels");
}

}  // namespace Zenmoor::Game::Battle
