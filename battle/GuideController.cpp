/*
 * Counts guide openings in the stored settings and keeps one shared reference to the open guide,
 * which Awake sets and closing clears.
 */
#include "battle/GuideController.h"

#include "app/CanvasOverlay.h"
#include "battle/UIController.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Battle {

engine::Ref<GuideController> GuideController::_instance;

int GuideController::Play() { return engine::Prefs::GetInt(kPlayKey, 0); }

void GuideController::SetPlay(int value) {
  engine::Prefs::SetInt(kPlayKey, value);
  engine::Prefs::Save();
}

GuideController* GuideController::Instance() { return Zenmoor::Base::OpenOverlay(_instance, kTemplate); }

void GuideController::Awake() { _instance = this; }

void GuideController::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

// Opening through Instance alone is not counted; the caller must also call Show.
void GuideController::Show() { SetPlay(Play() + 1); }

void GuideController::OnClose() {
  if (auto* ui = UIController::instance()) ui->OnGuideClose();
  engine::Destroy(gameObject());
  // Cleared at once so that IsOpen reports false without waiting for OnDestroy.
  _instance.reset();
}

}  // namespace Zenmoor::Game::Battle
