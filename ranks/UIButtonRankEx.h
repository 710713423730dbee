// UIButtonRankEx: a button component that opens the ranking panel for any ranking id, at the
// default ranking query.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace Zenmoor::Game::Ranks {

class UIButtonRankEx : public engine::Behaviour {
 public:
  // The ranking `dappid` with play mode 0.
  void OnShow(std::string_view dappid);
  void OnTest(std::string_view dappid, int playMode);
};

}  // namespace Zenmoor::Game::Ranks
