// The referee of a battle in the scene: builds the board and its cell views, turns clicks into
// moves, plays moves out with their pauses, hands the turn over, lets the computer move, ends the
// battle and animates the victory. The position and its rules live in `model` (BattleBoard), a
// move's steps and pauses included; the room shows them with the views and the sounds, waits the
// pauses and keeps the record's score and move count.
#pragma once

#include <memory>
#include <vector>

#include "battle/rules/BattleBoard.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Sprite;
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

namespace Zenmoor::Game::Battle {

class CellView;

class BattleRoom : public engine::Behaviour {
 public:
  static BattleRoom* instance() { return instance_.get(); }

  // Scene-provided (each may be absent).
  engine::Ref<engine::GameObject> background;
  engine::Ref<engine::ui::Slider> sd_virus, sd_body;
  engine::Ref<engine::ui::Text> score, scoreboard;
  // The battle display: both sides' cell counts and whose turn it is.
  engine::Ref<engine::ui::Text> body_count, virus_count, turn;
  std::shared_ptr<engine::Sprite> line, line_virus;

  // The position: board lists, both sides, side to move, step, selection, targets, undo snapshot.
  BattleBoard model;

  // Class-level: board size, the views by index and by [column][row], the last clicked side and place.
  static int COL_COUNT() { return instance_ ? instance_->model.col_count() : DEFAULT_COL_COUNT; }
  static inline std::vector<engine::Ref<CellView>> views;
  static inline std::vector<std::vector<engine::Ref<CellView>>> views_2x;
  static inline bool ai = false;
  static inline engine::Vector3 pos;

  void Awake() override;
  void OnDestroy() override;

  void InitData();
  void reset();
  // A fresh cell view from "Prefab/_Battle/cell", or null.
  CellView* LoadResource();

  // Who holds the cell on the board: BODY (the player), AI (the computer) or CELL (nobody).
  static CELL_TYPE kind_of(int cell);
  // A click on the cell at `index`, which `cell_type` holds (ignored once the battle is decided).
  static void on_click(int index, CELL_TYPE cell_type, engine::Vector3 pos);
  void on_click_ai(int cell);
  void on_click(int cell);

  void draw_board_ex();
  void progress_view();
  void set_board_state(int cell, Player& current_player);
  void reset_board(int cell, bool wind);
  void set_board_virus(int cell);
  void phase_end();
  void return_history();
  void refresh_available_cells(int cell);
  void set_board_gameover(bool success);
  void play_wind();
  // The battle was decided away from the board (the challenge wind): the moves under way and the
  // computer's thinking stop, the outlines go.
  void stop_play();
  // Throws one seed from `pos` towards a random cell for battle number `play` (`tar` is not used).
  void set_seed(engine::Vector3 pos, engine::Vector3 tar, int play);

  // The views of the player's cells (as the board holds them) in the 3 × 3 block around column x,
  // row y, column by column.
  static std::vector<CellView*> get_neighbor_cells(int x, int y);

  // Routines. `move` plays out the move of the selected cell to `cell` as the rules give its steps.
  engine::Routine move(int cell);
  engine::Routine play_agent(int attacker, int victim);
  engine::Routine success_destory_virus();
  engine::Routine wind();

  int step() const { return model.step; }
  CellView* view(int cell) const;

 private:
  void game_over();
  void hide_target_lines();
  // The computer's choice for `attacker` against `victim` on the board as it is now.
  CellInfo choose_move(int attacker, int victim) const;
  // One step of a move by side `mover` on screen: looks, sounds, score, gale, turn change.
  void show_step(const MoveStep& step, int mover);
  // The cell's look and sound once `side` has taken it.
  void show_taken(int cell, int side);
  static engine::Ref<BattleRoom> instance_;
};

}  // namespace Zenmoor::Game::Battle
