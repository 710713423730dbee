#include "app/AsyncLoadMessage.h"

#include "app/AsyncLoadScene.h"
#include "app/Sences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace Zenmoor::Game::Base {

engine::Ref<AsyncLoadMessage> AsyncLoadMessage::_instance;

AsyncLoadMessage* AsyncLoadMessage::Show() {
  if (auto* live = _instance.get(); live && !live->destroyPending()) return live;
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(kTemplate));
  if (!obj) return nullptr;
  obj->transform()->SetParent(canvas->transform(), false);
  obj->transform()->setLocalScale({1, 1, 1});
  auto* overlay = obj->GetComponentInChildren<AsyncLoadMessage>(true);
  if (overlay) _instance = overlay;
  return overlay;
}

void AsyncLoadMessage::Awake() { _instance = this; }

void AsyncLoadMessage::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void AsyncLoadMessage::Start() {
  engine::Time::setTimeScale(1);
  Zenmoor::Base::Sences::CleanResources();
  StartRoutine(LoadHome());
}

engine::Routine AsyncLoadMessage::LoadHome() {
  co_await engine::WaitForEndOfFrame();
  async = engine::SceneManager::LoadSceneAsync(Zenmoor::Base::SceneNames::MainHome);
}

void AsyncLoadMessage::Update() {
  if (!async) return;
  progress = LoadingBar::Percent(async->progress);
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), async->progress);
}

}  // namespace Zenmoor::Game::Base
