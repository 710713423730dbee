// The two powers' buttons on the battle screen: the undo (backtrack) and the wind.
#include "account/BattleGameUser.h"
#include "app/Show.h"
#include "battle/BattleRoom.h"
#include "battle/StrongWind.h"
#include "battle/UIController.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Battle {

void UIController::OnReturn() {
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
}

void UIController::OnWind() {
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
    user.wind -= 1;
    GameUser::UpdateData();
    OnShowGameover(true);
  }
}

}  // namespace Zenmoor::Game::Battle
