/*
 * Builds the quit dialog on demand and shows or hides it by switching its object active.
 * AppController calls Get and Show on the Escape key; closing clears that controller's escape flag
 * before hiding. The static reference is emptied when the dialog is destroyed, so the next Get
 * builds a new one.
 */
#include "app/AppQuitController.h"

#include "app/AppController.h"
#include "app/Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace Zenmoor::Base {

engine::Ref<AppQuitController> AppQuitController::_instance;

AppQuitController* AppQuitController::Get() {
  if (AppQuitController* live = _instance.get(); live && !live->destroyPending()) return live;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(kTemplate));
  if (!obj) return nullptr;
  auto* dialog = obj->GetComponentInChildren<AppQuitController>(true);
  if (!dialog) return nullptr;
  _instance = dialog;
  if (engine::GameObject* canvas = engine::GameObject::Find("Canvas")) {
    // Passing false keeps the template's local placement relative to the canvas.
    obj->transform()->SetParent(canvas->transform(), false);
  }
  return dialog;
}

bool AppQuitController::Showing() {
  AppQuitController* live = _instance.get();
  // Looks at the parents too, so a dialog under an inactive canvas does not count as showing.
  return live && live->gameObject()->activeInHierarchy();
}

void AppQuitController::Show() {
  gameObject()->SetActive(true);
  transform()->SetAsLastSibling();  // over the screen it interrupts
}

void AppQuitController::Hide() { gameObject()->SetActive(false); }

void AppQuitController::onClickClose() {
  AppController::setIsEscape(false);
  Hide();
}

void AppQuitController::onClickQuit() {
  engine::Application::Quit();
  Zenmoor::Base::Show::View(kQuitNotice);
}

void AppQuitController::Awake() {
  if (!_instance) _instance = this;
}

void AppQuitController::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

}  // namespace Zenmoor::Base
