#include "battle/GuideController.h"

#include "battle/UIController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Battle {

engine::Ref<GuideController> GuideController::_instance;

int GuideController::Play() { return engine::Prefs::GetInt(kPlayKey, 0); }

void GuideController::SetPlay(int value) {
  engine::Prefs::SetInt(kPlayKey, value);
  engine::Prefs::Save();
}

GuideController* GuideController::Instance() {
  if (auto* live = _instance.get(); live && !live->destroyPending()) return live;
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(kTemplate));
  if (!obj) return nullptr;
  obj->transform()->SetParent(canvas->transform(), false);
  obj->transform()->setLocalScale({1, 1, 1});
  auto* guide = obj->GetComponentInChildren<GuideController>(true);
  if (guide) _instance = guide;
  return guide;
}

void GuideController::Awake() { _instance = this; }

void GuideController::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void GuideController::Show() { SetPlay(Play() + 1); }

void GuideController::OnClose() {
  if (auto* ui = UIController::instance()) ui->OnGuideClose();
  engine::Destroy(gameObject());
  _instance.reset();
}

}  // namespace Zenmoor::Game::Battle
