/*
 * Opens the ranking panel for a ranking id and play mode, or does nothing without a panel.
 */
#include "ranks/UIButtonRankEx.h"

#include "ranks/RanksControl.h"

namespace Zenmoor::Game::Ranks {

void UIButtonRankEx::OnShow(std::string_view dappid) { OnTest(dappid, 0); }

void UIButtonRankEx::OnTest(std::string_view dappid, int playMode) {
  if (RanksControl* panel = RanksControl::Get()) panel->Show(dappid, playMode, true);
}

}  // namespace Zenmoor::Game::Ranks
