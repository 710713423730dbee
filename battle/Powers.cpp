// The two powers' buttons on the battle screen: the undo (backtrack) and the wind.
#include "account/BattleGameUser.h"
#include "app/Show.h"
#include "battle/BattleRoom.h"
#include "battle/GameController.h"
#include "battle/GameoverController.h"
#include "battle/StrongWind.h"
#include "battle/UIController.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Battle {

namespace {

// Once the battle is decided (its victory animation may still run) a power would count one win
// twice or spend a use for nothing.
bool BattleInPlay() { return GameController::state == GameState::Playing; }

}  // namespace

void UIController::OnReturn() {
  if (!BattleInPlay()) return;
  BattleRoom* room = BattleRoom::instance();
  // While a move is played out or the computer moves, restoring the snapshot would let the pending
  // move land on a restored board: the press is refused and costs nothing.
  if (room && room->model.step == 2) {
    engine::Debug::Log("OnReturn refused: a move is being played");
    return;
  }
  if (GameUser::User().round <= 0) {
    Zenmoor::Base::Show::View("当前没有操作历史记录！");
  } else if (GameUser::Backtrack() <= 0) {
    Zenmoor::Base::Show::View("返回次数已经使用完！");
  } else {
    GameUser::Backtrack(GameUser::Backtrack() - 1);
    if (room) room->return_history();
  }
  RefreshPowers();
}

void UIController::OnWind() {
  if (!BattleInPlay()) return;
  GameUser& user = GameUser::User();
  const bool classics = user.model == GAME_MODEL::CLASSICS;
  const int left = classics ? GameUser::Wind() : user.wind;
  if (left <= 0) {
    Zenmoor::Base::Show::View("疾风能量为零！");
    return;
  }
  if (classics) {
    GameUser::Wind(left - 1);
    GameUser::UpdateData();
    if (StrongWind* overlay = StrongWind::Instance()) overlay->Display();
  } else {
    // The wind wins the level: the battle ends here, and the spent wind and the won level are
    // stored together, so that no kill can keep one without the other.
    GameController::state = GameState::GameOver;
    if (BattleRoom* room = BattleRoom::instance()) room->stop_play();
    user.wind -= 1;
    GameoverController::RecordVictory();
    StartRoutine(WindVictory());
  }
  RefreshPowers();
}

engine::Routine UIController::WindVictory() {
  if (StrongWind* overlay = StrongWind::Instance()) {
    engine::Ref<StrongWind> gale(overlay);
    overlay->Display();
    co_await engine::WaitForSeconds(StrongWind::BANNER_SECONDS);
    // The storm blows the viruses off the board, then the victory panel follows it.
    if (BattleRoom* room = BattleRoom::instance()) room->set_board_gameover(true);
    while (gale) co_await engine::NextFrame();
  }
  if (auto* success = gameover_success.get()) success->ShowVictory();
}

}  // namespace Zenmoor::Game::Battle
