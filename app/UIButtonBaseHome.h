// UIButtonBaseHome and BaseButton: buttons whose click runs a virtual OnButtonClick(), bound when
// they start. The home button goes back to "BattleMain"; BaseButton is for derived buttons.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace Zenmoor::Base {

class UIButtonBaseHome : public engine::Behaviour {
 public:
  void Start() override;
  virtual void OnButtonClick();
};

class BaseButton : public engine::Behaviour {
 public:
  void Start() override;
  virtual void OnButtonClick(std::string_view /*dappid*/) {}
  virtual void OnButtonClick() {}
};

}  // namespace Zenmoor::Base
