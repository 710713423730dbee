// AppQuitController: the quit dialog (template "_Prefab/AppQuit") that the back key opens, under
// the scene's "Canvas"; it belongs to its scene and is made again after a switch.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Base {

class AppQuitController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/AppQuit";
  static constexpr const char* kQuitNotice = "退出了";

  // The dialog, created (under "Canvas" when there is one) when there is none; null when the
  // template is missing.
  static AppQuitController* Get();
  // Whether the dialog is there and showing; never creates it. Cheap enough for every frame.
  static bool Showing();

  void Show();
  void Hide();
  void onClickShow() { Show(); }
  void onClickContinuePlay() { Hide(); }
  // Clears AppController::isEscape and hides.
  void onClickClose();
  // Asks the platform to end the app, then shows "退出了".
  void onClickQuit();
  void onClickExit() {}

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<AppQuitController> _instance;
};

}  // namespace Zenmoor::Base
