// GuideController: the rules guide, opened on the first battle ever and from the help button. It
// counts its openings in the stored setting "GuideController".
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Game::Battle {

class GuideController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Prefab/_Battle/GuideController";
  static constexpr const char* kPlayKey = "GuideController";

  // The open guide, created from its template under the scene's "Canvas" when none is open;
  // null when the scene has no "Canvas".
  static GuideController* Instance();
  static bool IsOpen() { return _instance.get() != nullptr; }
  // How many times the guide has been opened.
  static int Play();
  static void SetPlay(int value);

  void Awake() override;
  void OnDestroy() override;

  void Show();
  void OnClose();

 private:
  static engine::Ref<GuideController> _instance;
};

}  // namespace Zenmoor::Game::Battle
