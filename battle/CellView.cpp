/*
 * Turns a side number into what one cell displays: 0 shows the body look, 1 the ai look, and other
 * values neither. SetState filters a change and passes it to SetStateData, which swaps the looks,
 * restarts the pulse and, for side 1, rolls for growth. A growth routine waits, counts down in the
 * cell's label and then calls back into the room to infect a neighbour or plant seeds. The look
 * follows the room's board and never decides ownership itself.
 */
#include "battle/CellView.h"

#include <string>

#include "account/BattleGameUser.h"
#include "battle/BattleEffects.h"
#include "battle/BattleRoom.h"
#include "battle/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tweens.h"

namespace Zenmoor::Game::Battle {

namespace {
void ShowIf(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}
std::string Vec(engine::Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
}  // namespace

std::string CellView::label() const { return text ? text->text : std::string(); }

// Outside Playing the look stays frozen. An equal type is dropped, so a repeated update neither
// restarts the pulse nor rolls for growth again.
void CellView::SetState(int type, bool /*his*/) {
  if (GameController::state == GameState::Playing && type != state) SetStateData(type);
}

// Resetting pre_state along with state matters: otherwise the first look on a new board would play
// a burst for a side from the old one.
void CellView::SetState() {
  StopCoro();
  ShowIf(body, false);
  ShowIf(ai, false);
  if (line) line->setEnabled(false);
  pulse_.Kill();
  cell_type = CELL_TYPE::CELL;
  state = -1;
  pre_state = -1;
}

void CellView::SetStateData(int type) {
  state = type;
  if (type == 0) {
    StopCoro();
    ShowIf(body, true);
    ShowIf(ai, false);
    cell_type = CELL_TYPE::BODY;
    Pulse(body.get(), false);
  } else if (type == 1) {
    ShowIf(body, false);
    ShowIf(ai, true);
    cell_type = CELL_TYPE::AI;
    if (text) text->text.clear();
    GAME_MODEL model = GameUser::User().model;
    if (model == GAME_MODEL::CLASSICS) CLASSICS();
    else if (model == GAME_MODEL::CHALLENGE) CHALLENGE();
    else engine::Debug::LogError(" GameUser.User.model =" + std::to_string(static_cast<int>(model)));
    Pulse(ai.get(), true);
  } else {
    StopCoro();
    ShowIf(body, false);
    ShowIf(ai, false);
    cell_type = CELL_TYPE::CELL;
    pulse_.Kill();
  }
  // pre_state still holds the side shown before this call, so the burst belongs to the side that
  // leaves. A cell going from 1 to 0 plays the green burst, then stores 0, and its next change
  // plays the red one.
  if (pre_state == 1) LoadResource::Instance().loadEffect(*this, true);
  else if (pre_state == 0) LoadResource::Instance().loadEffect(*this, false);
  pre_state = state;
}

// Skips SetState's filter, so it works in any battle state. SetStateData leaves the outline alone,
// which is why it is hidden here.
void CellView::ReSetState(int type) {
  SetStateData(type);
  Hideline();
}

// The tween loops forever and pulse_ holds one handle, so the earlier pulse is killed before a new
// one replaces it. Width goes from 0.9 to 0.85 while height goes from 0.85 to 0.9, then back, half
// a second each way.
void CellView::Pulse(engine::GameObject* look, bool virus) {
  pulse_.Kill();
  if (!look) return;
  pulse_ = engine::Tweens::Scale(look->transform(), {0.85f, 0.9f, 1}, 0.5f)
               .From(engine::Vector3{0.9f, 0.85f, 1})
               .SetEase(virus ? engine::Ease::InOutQuad : engine::Ease::Linear)
               .SetLoops(-1, engine::LoopType::Yoyo)
               .SetTarget(look);
}

void CellView::Showline(const std::shared_ptr<engine::Sprite>& sprite, bool virus) {
  if (!line) return;
  line->color = virus ? engine::Color(1, 0, 0, 0.5f) : engine::Color::white();
  line->sprite = sprite;
  line->setEnabled(true);
}

void CellView::Hideline() {
  if (line) line->setEnabled(false);
}

// The label shows the routine's progress, so both end together; a stopped countdown would
// otherwise leave its last digit on the cell.
void CellView::StopCoro() {
  if (text) text->text.clear();
  StopRoutine(coro);
}

// Clears the look as an empty type would, but plays lightning at the cell instead of a pooled
// burst.
void CellView::DestoryVirus() {
  StopCoro();
  engine::Debug::Log(">>>>>>ColumnLighting>>>>>" + gameObject()->name() + ", SetState cell_type = " +
                     std::to_string(static_cast<int>(cell_type)) +
                     ",localPosition=" + Vec(gameObject()->transform()->localPosition()));
  ShowIf(body, false);
  ShowIf(ai, false);
  if (line) line->setEnabled(false);
  pulse_.Kill();
  state = -1;
  cell_type = CELL_TYPE::CELL;
  Effect::ColumnLighting(gameObject()->transform()->position());
}

// Stops the cell's earlier routine before starting the rolled one, so coro refers to the routine
// now running. A null `what` skips the log line.
void CellView::StartGrowth(const GrowthRoll& roll, int a, const char* what) {
  if (roll.growth == GROWTH::NONE) return;
  if (what) {
    const GameUser& user = GameUser::User();
    engine::Debug::Log(std::string(what) + std::to_string(a) + ",cur_level =" + std::to_string(user.cur_level) +
                       ",infect=" + std::to_string(roll.infect_limit) + ",breed=" + std::to_string(roll.breed_limit));
  }
  if (roll.growth == GROWTH::INFECT) {
    StopCoro();
    coro = StartRoutine(INFECT());
  } else {
    if (text) text->text = "*";
    StopCoro();
    coro = StartRoutine(BREED());
  }
}

// The chance of growth depends on the moves made and the wind setting, whereas CHALLENGE uses the
// level and the record's infect value.
void CellView::CLASSICS() {
  const int a = engine::Random::Range(0, GROWTH_DRAW_END);
  StartGrowth(classics_roll(GameUser::User().round, GameUser::winding, a), a, nullptr);
}

void CellView::CHALLENGE() {
  const int a = engine::Random::Range(0, GROWTH_DRAW_END);
  const GameUser& user = GameUser::User();
  GrowthRoll roll = challenge_roll(user.cur_level, user.infect, a);
  StartGrowth(roll, a,
              roll.growth == GROWTH::INFECT ? " ########CHALLENGE infect######## "
                                            : " *********CHALLENGE breed******** ");
}

// The random wait of 2 to 14 seconds plus five one-second steps puts the infection about 7 to 19
// seconds after the start.
engine::Routine CellView::INFECT() {
  if (text) text->text = "o";
  co_await engine::WaitForSeconds(engine::Random::Range(2.0f, 14.0f));
  for (int c = 5; c > 0; --c) {
    co_await engine::WaitForSeconds(1);
    if (text) text->text = std::to_string(c);
  }
  if (text) text->text.clear();
  // Neighbours are looked up after the countdown, so the choice fits the board as it is now, not
  // as it was when the growth was rolled. A negative pick infects nothing.
  std::vector<CellView*> candidates = BattleRoom::get_neighbor_cells(x, y);
  const int k = infection_pick(static_cast<int>(candidates.size()),
                               [](int lo, int hi) { return engine::Random::Range(lo, hi); });
  if (k >= 0) {
    if (BattleRoom* room = BattleRoom::instance()) room->set_board_virus(candidates[k]->index);
  }
  engine::Debug::Log(gameObject()->name() + ", get_neighbor_cells cell = " + std::to_string(candidates.size()));
}

engine::Routine CellView::BREED() {
  const int p = GameUser::User().play;
  if (text) text->text = "*";
  co_await engine::WaitForSeconds(engine::Random::Range(2.0f, 14.0f));
  const int now = GameUser::User().play;
  // A changed play number means this growth belongs to an earlier play: started at 7 and finding
  // 8, it ends before its countdown.
  if (now != p) {
    engine::Debug::Log("play=" + std::to_string(p) + ", GameUser.User.play=" + std::to_string(now));
    co_return;
  }
  for (int c = 5; c > 0; --c) {
    co_await engine::WaitForSeconds(1);
    if (text) text->text = std::to_string(c);
  }
  if (text) text->text.clear();
  const int k = engine::Random::Range(SEEDS_MIN, SEEDS_END);
  BattleRoom* room = BattleRoom::instance();
  // Each seed carries the play number taken at the start, not the current one. Without a room
  // nothing is planted.
  for (int i = 0; i < k && room; ++i) room->set_seed(gameObject()->transform()->position(), {}, p);
}

void CellView::OnPointerClick(engine::PointerEventData& /*data*/) {
  // The kind is asked from the room by index rather than taken from cell_type, which only records
  // the look.
  BattleRoom::on_click(index, BattleRoom::kind_of(index), gameObject()->transform()->position());
}

void CellView::OnPointerUp(engine::PointerEventData& /*data*/) { engine::Debug::Log("OnPointerUp Up"); }

}  // namespace Zenmoor::Game::Battle
