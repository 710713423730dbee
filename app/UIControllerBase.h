// UIControllerBase: the base of the games' screen controllers. It loads the cached platform account
// when it starts and redraws every canvas when the app comes back from the background.
#pragma once

#include "engine/core/Behaviour.h"

namespace Zenmoor::Base {

class UIControllerBase : public engine::Behaviour {
 public:
  // Reads the player's user code (loading the cached account).
  void Start() override;
  // Screen controllers add their own pause handling here.
  virtual void __OnApplicationPause(bool pause);
  // Hides the controller's object.
  void OnClickClose();
  // Resuming lays every canvas out again at once.
  void OnApplicationPause(bool paused) final;
};

}  // namespace Zenmoor::Base
