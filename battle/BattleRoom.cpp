/*
 * Runs a battle on screen around `model`. A click enters at the static on_click() and goes on to
 * on_click(int) or, for the computer's side, on_click_ai(). An accepted target starts move(),
 * which shows the rules' steps until END calls phase_end(); that ends the battle or starts
 * play_agent(), which awaits move() in turn. `model.step` gates the input: 0 waits for a cell, 1
 * for a target, 2 means a move is under way. InitData() has to size the model before reset() fills
 * it. The view tables are static and outlive a room unless OnDestroy() empties them.
 */
#include "battle/BattleRoom.h"

#include <algorithm>
#include <string>

#include "account/BattleGameUser.h"
#include "app/Show.h"
#include "battle/AudioController.h"
#include "battle/CellView.h"
#include "battle/GameController.h"
#include "battle/StrongWind.h"
#include "battle/UIController.h"
#include "battle/UIControllerMath.h"
#include "battle/rules/Growth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Battle {

engine::Ref<BattleRoom> BattleRoom::instance_;

namespace {

std::string N0(int v) {
  // Widened before the sign is turned, because the lowest int has no positive counterpart in an
  // int.
  std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left form whole groups of three: for 1234 that is at i = 1
    // with 3 left, giving "1,234".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

void ShowGameover(bool success) {
  if (UIController* ui = UIController::instance()) {
    ui->OnShowGameover(success);
  } else {
    engine::Debug::Log(std::string("OnShowGameover(") + (success ? "true" : "false") + ")");
  }
}

}  // namespace

void BattleRoom::Awake() {
  instance_ = this;
  RulesLog::SetSink([](std::string_view l) { engine::Debug::Log(l); });
}

void BattleRoom::OnDestroy() {
  // The tables belong to the registered room, so a room that has already been replaced must leave
  // them alone.
  if (instance_ == this) {
    instance_.reset();
    views.clear();
    views_2x.clear();
  }
}

// Null for an index off the board and for a cell whose view could not be made or is gone, so
// callers test the result.
CellView* BattleRoom::view(int cell) const {
  if (cell < 0 || cell >= static_cast<int>(views.size())) return nullptr;
  return views[cell].get();
}

void BattleRoom::InitData() {
  GameUser& user = GameUser::User();
  const int n = Helper::col_count_for(user.model, user.cur_level);
  // Comes before everything that uses the size: reset() reads it back through model.col_count().
  model.prepare(n);
  for (auto& v : views) {
    if (v) engine::Destroy(v->gameObject());
  }
  views.assign(n * n, nullptr);
  views_2x.assign(n, std::vector<engine::Ref<CellView>>(n));
  for (int i = 0; i < 2; ++i) {
    std::string name = "player" + std::to_string(i);
    // The side objects are made once and found again by name when a later battle starts in the
    // same scene.
    if (!engine::GameObject::Find(name)) engine::GameObject::Create(name, gameObject()->transform());
  }
  reset();
}

CellView* BattleRoom::LoadResource() {
  const engine::GameObjectTemplate* tmpl = engine::Resources::Load("Prefab/_Battle/cell");
  if (!tmpl) return nullptr;
  engine::GameObject* obj = engine::Instantiate(tmpl);
  if (!obj) return nullptr;
  auto* cell = obj->GetComponent<CellView>();
  if (!cell) {
    engine::Debug::LogError("Prefab/_Battle/cell carries no CellView");
    // The copy is destroyed so that no stray object stays in the scene; the null `cell` is then
    // returned.
    engine::Destroy(obj);
  }
  return cell;
}

void BattleRoom::reset() {
  // Stops moves, the computer's thinking and the gale of the previous battle first; left running,
  // they would act on the new board.
  StopAllRoutines();
  GameUser& user = GameUser::User();
  user.score = 0;
  user.round = 0;
  const int n = model.col_count();
  std::vector<int> distances;
  // The rules get the engine's random source as a function; `distances` is filled along the way
  // and serves the log alone.
  auto start = starting_cells(n, [](int lo, int hi) { return engine::Random::Range(lo, hi); }, &distances);
  for (int d : distances) engine::Debug::Log(" dis= " + std::to_string(d));
  for (auto& v : views) {
    if (v) engine::Destroy(v->gameObject());
  }
  views.assign(n * n, nullptr);
  views_2x.assign(n, std::vector<engine::Ref<CellView>>(n));
  model.reset(start);

  engine::Transform* parent = background ? background->transform() : nullptr;
  for (int c = 0; c < n * n; ++c) {
    CellView* v = LoadResource();
    // A cell without a view leaves a null slot, and the battle goes on with the model.
    if (!v) continue;
    engine::Transform* t = v->gameObject()->transform();
    if (parent) t->SetParent(parent, false);
    // Cells are numbered row by row. With n = 5, cell 7 is row 1, column 2.
    const int row = c / n, col = c % n;
    // Centres the board on its parent, with row 0 at the top. With n = 5, column 0 lies at x = -2
    // and row 0 at y = 2, so cell 7 lands at (0, 1).
    t->setLocalPosition({col - 0.5f * n + 0.5f, -(row - 0.5f * n + 0.5f), 0});
    views[c] = v;
    // The order here is column, then row, the reverse of the index formula.
    views_2x[col][row] = v;
    v->index = c;
    v->x = col;
    v->y = row;
    v->gameObject()->setName("view-" + std::to_string(c));
  }
  for (int i = 0; i < 2; ++i) {
    for (int cell : model.player(i).cell_indexes()) {
      engine::Debug::Log("obj.player_index=" + std::to_string(i) + ",cell=" + std::to_string(cell));
    }
  }
  draw_board_ex();
}

CELL_TYPE BattleRoom::kind_of(int cell) {
  BattleRoom* room = instance();
  // Without a room, or for a cell off the board, the answer is CELL, the same as for an empty
  // cell.
  if (!room || !room->model.contains(cell)) return CELL_TYPE::CELL;
  const int owner = room->model.board[cell];
  return owner == 0 ? CELL_TYPE::BODY : owner == 1 ? CELL_TYPE::AI : CELL_TYPE::CELL;
}

void BattleRoom::on_click(int index, CELL_TYPE cell_type, engine::Vector3 position) {
  BattleRoom* room = instance();
  // Once the battle is decided the board takes no clicks, and they leave no trace for the next one.
  if (!room || GameController::state != GameState::Playing) return;
  pos = position;
  // An empty cell changes neither way, so `ai` keeps the side clicked last, and that side's
  // handler receives the click.
  if (cell_type == CELL_TYPE::BODY) ai = false;
  if (cell_type == CELL_TYPE::AI) ai = true;
  if (ai) room->on_click_ai(index);
  else room->on_click(index);
}

void BattleRoom::hide_target_lines() {
  // Reads the old target list to find the outlines, so it has to run before
  // refresh_available_cells() replaces that list.
  for (int c : model.available_attack_cells) {
    if (CellView* v = view(c)) v->Hideline();
  }
  model.available_attack_cells.clear();
}

void BattleRoom::refresh_available_cells(int cell) {
  model.available_attack_cells.clear();
  model.refresh_available_cells(cell);
}

void BattleRoom::on_click_ai(int cell) {
  AudioController::PlayClick();
  // Shows the reach of one of the computer's cells, unless a move is under way.
  if (model.step != 2 && model.contains(cell) && model.player(1).owns(cell)) {
    model.selected_cell = cell;
    // Back to step 0, which drops the player's own pick: the targets now shown belong to the
    // computer's cell, and step 0 accepts no target.
    model.step = 0;
    hide_target_lines();
    refresh_available_cells(cell);
  }
  draw_board_ex();
}

void BattleRoom::on_click(int cell) {
  AudioController::PlayClick();
  if (!model.contains(cell)) return;
  GameUser& user = GameUser::User();
  Player& mover = model.player(model.current_player_index);
  switch (model.step) {
    case 2:
      engine::Debug::Log("Playin AI now.....");
      break;
    case 0:
      if (mover.owns(cell)) {
        model.take_snapshot();
        // The round is counted at the first pick; picking another cell in step 1 does not count
        // again.
        user.round += 1;
        model.selected_cell = cell;
        engine::Debug::Log("go to step2");
        model.step = 1;
        hide_target_lines();
        refresh_available_cells(cell);
      }
      break;
    case 1: {
      // Another cell of the mover's own replaces the pick instead of being taken as a target.
      if (mover.owns(cell)) {
        model.selected_cell = cell;
        hide_target_lines();
        refresh_available_cells(cell);
        break;
      }
      const auto& targets = model.available_attack_cells;
      // A cell that is taken or out of reach is ignored, and the pick with its targets stays in
      // force.
      if (model.board[cell] != EMPTY_CELL || std::find(targets.begin(), targets.end(), cell) == targets.end()) return;
      // Taken before anything moves, so that return_history() has the position before this move to
      // go back to.
      model.take_snapshot();
      model.his = true;
      if (UIController* ui = UIController::instance()) ui->PlayMagic(pos);
      // Set before the routine starts, so that a click during its pauses finds step 2 and cannot
      // begin a second move.
      model.step = 2;
      StartRoutine(move(cell));
      break;
    }
    default:
      break;
  }
  if (model.step > 0) draw_board_ex();
}

void BattleRoom::draw_board_ex() {
  const auto& sprite = ai ? line_virus : line;
  // One flag per cell spares a search of the target list for each cell in the loop below.
  std::vector<uint8_t> target(model.cell_count(), 0);
  for (int c : model.available_attack_cells) {
    if (model.contains(c)) target[c] = 1;
  }
  for (int c = 0; c < model.cell_count(); ++c) {
    CellView* v = view(c);
    if (!v) continue;
    int value = model.board[c];
    if (value != EMPTY_CELL) {
      v->SetState(value);
      // The side to move has its cells outlined and the other side's outlines go. An empty cell is
      // outlined as a target but not cleared here; hide_target_lines() does that.
      if (value == model.current_player_index) v->Showline(sprite, ai);
      else v->Hideline();
    }
    if (target[c]) v->Showline(sprite, ai);
  }
  progress_view();
}

void BattleRoom::progress_view() {
  const int p = model.count(0), v = model.count(1);
  // The sliders show shares of the occupied cells: 12 against 4 gives 0.75 and 0.25. An empty
  // board gives 0 for both instead of dividing by zero.
  const float total = static_cast<float>(p + v);
  if (sd_body) sd_body->setValue(total > 0 ? p / total : 0);
  if (sd_virus) sd_virus->setValue(total > 0 ? v / total : 0);
  // The two texts differ in order: 12 player cells against 4 of the computer's read "4/12" here
  // and "12:4" on the scoreboard.
  if (score) score->setText(N0(v) + "/" + N0(p));
  if (scoreboard) scoreboard->setText(N0(p) + ":" + N0(v));
  if (body_count) body_count->setText(N0(p));
  if (virus_count) virus_count->setText(N0(v));
  if (turn) turn->setText(TurnText(model.current_player_index, GameController::state != GameState::Playing));
}

void BattleRoom::set_board_state(int cell, Player& current_player) {
  if (!model.contains(cell)) return;
  model.set_board_state(cell, current_player);
  show_taken(cell, current_player.player_index);
}

void BattleRoom::show_taken(int cell, int side) {
  if (CellView* v = view(cell)) v->SetState(side);
  if (side == 1) AudioController::PlaySmash();
  else AudioController::PlayPop();
}

void BattleRoom::reset_board(int cell, bool wind) {
  if (!model.contains(cell)) return;
  model.reset_board(cell);
  // Without `wind` the board and the counts change but the view keeps its look, so the caller has
  // to deal with it.
  if (wind) {
    if (CellView* v = view(cell)) v->SetState();
  }
  progress_view();
}

void BattleRoom::set_board_virus(int cell) {
  // Growth ends with the battle: the decided board is what the end panels and the record show.
  if (!model.contains(cell) || GameController::state != GameState::Playing) return;
  model.set_board_virus(cell);
  if (CellView* v = view(cell)) v->SetState(1);
  progress_view();
  engine::Debug::Log(" 感染 index = " + std::to_string(model.player(1).player_index));
}

engine::Routine BattleRoom::move(int cell) {
  const int from = model.selected_cell;
  // Checked again here because play_agent() arrives without passing through the click checks.
  if (!model.allows_move(from, cell)) {
    engine::Debug::LogError("move " + std::to_string(from) + " -> " + std::to_string(cell) + " is not allowed");
    co_return;
  }
  GameUser& user = GameUser::User();
  MoveSteps steps = model.begin_move(from, cell, user.model, GameUser::winding);
  hide_target_lines();
  while (std::optional<MoveStep> step = steps.next(model)) {
    show_step(*step, steps.mover());
    // The step is shown before its pause, and after a capture the counts follow once the pause is
    // over.
    if (step->wait > 0) co_await engine::WaitForSeconds(step->wait);
    if (step->kind == MoveStep::Kind::CAPTURE) progress_view();
  }
}

void BattleRoom::show_step(const MoveStep& step, int mover) {
  using Kind = MoveStep::Kind;
  switch (step.kind) {
    case Kind::LIFT:
      if (step.cell != EMPTY_CELL) {
        if (CellView* v = view(step.cell)) v->SetState();
        progress_view();
      }
      break;
    case Kind::PLACE:
    case Kind::CAPTURE:
      show_taken(step.cell, mover);
      break;
    case Kind::SCORE:
      GameUser::User().score += step.points;
      break;
    case Kind::GALE:
      // Runs as a routine of its own, so the move does not wait for the gale to blow out.
      StartRoutine(wind());
      break;
    case Kind::END:
      phase_end();
      break;
  }
}

void BattleRoom::phase_end() {
  // Read before model.phase_end() passes the turn: the side that has just moved is the one the
  // computer then plays against.
  const int victim = model.current_player_index;
  hide_target_lines();
  BattleBoard::Turn turn = model.phase_end();
  if (turn == BattleBoard::Turn::GAME_OVER) {
    // Returns without redrawing, so no side is outlined as being next to move.
    game_over();
    return;
  }
  if (turn == BattleBoard::Turn::AI) StartRoutine(play_agent(model.current_player_index, victim));
  draw_board_ex();
}

CellInfo BattleRoom::choose_move(int attacker, int victim) const {
  // Each call takes a new seed and the present lists, so a repeated choice is worked out afresh.
  return model.player(attacker).run_agent(model.table(), model.table_board, model.players(),
                                          model.player(victim).cell_indexes(), engine::Random::NextSeed());
}

engine::Routine BattleRoom::play_agent(int attacker, int victim) {
  CellInfo choice = choose_move(attacker, victim);
  co_await engine::WaitForSeconds(0.5f);
  // Growth or the gale may have changed the board during the pause: a choice that no longer fits
  // is made again on the board as it is now.
  if (!model.allows_move(choice.from_cell, choice.to_cell)) {
    choice = choose_move(attacker, victim);
    // EMPTY_CELL as the origin means the computer found no move on the changed board, and that
    // ends the battle.
    if (choice.from_cell == EMPTY_CELL) {
      game_over();
      co_return;
    }
  }
  model.selected_cell = choice.from_cell;
  // Awaited rather than started separately, so this routine lasts until the computer's move has
  // been played out.
  co_await move(choice.to_cell);
}

void BattleRoom::game_over() {
  // The end can be reached from phase_end() and from play_agent(); the test keeps the result from
  // being shown twice.
  if (GameController::state == GameState::GameOver) return;
  // Set before progress_view(), which passes the state on to the turn text; it also stops later
  // seeds from taking cells.
  GameController::state = GameState::GameOver;
  progress_view();
  // The player needs strictly more cells: 13 to 12 wins, while 12 to 12 counts as lost.
  if (model.count(0) > model.count(1)) StartRoutine(success_destory_virus());
  else ShowGameover(false);
}

engine::Routine BattleRoom::success_destory_virus() {
  // The computer's cells as the board holds them (the lists stay as the battle left them): the
  // first seven in index order are struck one by one, the rest vanish at once.
  int cleared = 0;
  // Shared by both loops, so the second goes on where the first stopped. With 10 cells, seven
  // strikes take 3.5 s and the other three then vanish together.
  int c = 0;
  for (; c < model.cell_count() && cleared < 7; ++c) {
    CellView* v = view(c);
    if (!v || model.board[c] != 1) continue;
    v->DestoryVirus();
    co_await engine::WaitForSeconds(0.5f);
    ++cleared;
  }
  for (; c < model.cell_count(); ++c) {
    if (CellView* v = view(c); v && model.board[c] == 1) v->SetState();
  }
  ShowGameover(true);
}

void BattleRoom::return_history() {
  if (!model.his) {
    Zenmoor::Base::Show::View("当前没有历史记录！");
    return;
  }
  // The flag goes up when the player makes a move and is lowered here, so one move can be taken
  // back once.
  model.his = false;
  model.restore_snapshot();
  // The views are set from the snapshot's board, and outlines left from the undone position are
  // removed.
  for (int i = 0; i < static_cast<int>(model.his_board.size()); ++i) {
    if (CellView* v = view(i)) {
      v->SetStateData(model.his_board[i]);
      v->Hideline();
    }
  }
  progress_view();
}

void BattleRoom::set_board_gameover(bool success) {
  // The losing side's cells disappear from view: the computer's (1) after a win, the player's (0)
  // after a loss. The board itself is not changed.
  const int side = success ? 1 : 0;
  for (int c = 0; c < model.cell_count(); ++c) {
    if (CellView* v = view(c); v && model.board[c] == side) v->SetState();
  }
}

void BattleRoom::play_wind() { StartRoutine(wind()); }

void BattleRoom::stop_play() {
  StopAllRoutines();
  hide_target_lines();
  // hide_target_lines() covers the targets alone; this loop also removes the outlines that
  // draw_board_ex() put on the cells of the side to move.
  for (auto& ref : views) {
    if (CellView* v = ref.get()) v->Hideline();
  }
  progress_view();
}

engine::Routine BattleRoom::wind() {
  if (StrongWind* overlay = StrongWind::Instance()) overlay->Display();
  co_await engine::WaitForSeconds(3);
  const int drawn = engine::Random::Range(4, 12);
  // Counted after the 3 s wait, because captures and growth may have changed the number while the
  // overlay was showing.
  const int owned = model.count(1);
  const int k = wind_removal_count(owned, drawn);
  engine::Debug::Log(" wind()cell_indexes.Count=" + std::to_string(owned) + ",count=" + std::to_string(k));
  const auto& cells = model.player(1).cell_indexes();
  // A copy of the front of the list: reset_board() changes the side's cells, and walking the live
  // list across the pauses would not hold up.
  std::vector<int> oldest(cells.begin(), cells.begin() + std::min<size_t>(k, cells.size()));
  for (int cell : oldest) {
    reset_board(cell, true);
    co_await engine::WaitForSeconds(0.1f);
  }
}

std::vector<CellView*> BattleRoom::get_neighbor_cells(int x, int y) {
  std::vector<CellView*> out;
  const int n = static_cast<int>(views_2x.size());
  // The block is cut off at the edges: around (0, 0) four cells are looked at instead of nine. The
  // centre cell itself is included.
  for (int col = std::max(x - 1, 0); col <= std::min(x + 1, n - 1); ++col) {
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, n - 1); ++row) {
      CellView* v = views_2x[col][row].get();
      // Turns column and row back into the board index: column 2, row 1 with n = 5 is cell 7.
      if (v && kind_of(row * n + col) == CELL_TYPE::BODY) {
        engine::Debug::Log("---" + v->gameObject()->name());
        out.push_back(v);
      }
    }
  }
  return out;
}

void BattleRoom::set_seed(engine::Vector3 position, engine::Vector3 /*tar*/, int play) {
  const int n = static_cast<int>(views.size());
  // With no views there is no target to draw from, so nothing is thrown.
  if (n == 0) return;
  engine::Vector3 start = position + engine::Vector3(engine::Random::Range(-1.0f, 1.0f),
                                                     engine::Random::Range(-1.0f, 1.0f),
                                                     engine::Random::Range(-1.0f, 1.0f));
  const engine::GameObjectTemplate* tmpl = engine::Resources::Load("Prefab/_Battle/seed");
  engine::GameObject* seed = engine::Instantiate(tmpl, start, engine::Quaternion::identity());
  if (!seed) return;
  const float s = engine::Random::Range(0.2f, 0.5f);
  engine::Transform* t = seed->transform();
  t->setLocalScale({s, s, s});
  // The seed wobbles between wide and tall without end: for s = 0.4, from 0.44 by 0.36 to 0.36 by
  // 0.44 and back.
  engine::Tweens::Scale(t, {0.9f * s, 1.1f * s, 1}, 0.5f)
      .From(engine::Vector3{1.1f * s, 0.9f * s, 1})
      .SetEase(engine::Ease::InOutQuad)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetTarget(seed);
  engine::Ref<CellView> target = views[engine::Random::Range(0, n)];
  if (!target) return;
  // The flight lasts several seconds, in which the room, the seed or the target may be destroyed.
  // The callback therefore holds references it can test, not raw pointers.
  engine::Ref<BattleRoom> room = this;
  engine::Ref<engine::GameObject> seedRef = seed;
  auto flight = engine::Tweens::NewSequence();
  flight.Append(engine::Tweens::Move(t, target->transform()->position(), engine::Random::Range(5.0f, 10.0f))
                    .SetEase(engine::Ease::Linear));
  flight.SetTarget(seed).OnComplete([room, seedRef, target, play] {
    if (seedRef) engine::Destroy(seedRef.get());
    const int now = GameUser::User().play;
    engine::Debug::Log("Display() PlayParticle() play=" + std::to_string(play) + "-" + std::to_string(now));
    // A seed counts for the battle it was thrown in: one thrown in battle 3 that lands when the
    // record says 4 takes no cell.
    if (play == now && room && target) room->set_board_virus(target->index);
  });
}

}  // namespace Zenmoor::Game::Battle
