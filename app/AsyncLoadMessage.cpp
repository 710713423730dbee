/*
 * Leads to the home scene behind a progress overlay. Start cleans resources first and then begins
 * a routine that waits for the end of the frame before it starts the load; Update shows the
 * progress once that operation exists.
 */
#include "app/AsyncLoadMessage.h"

#include "app/AsyncLoadScene.h"
#include "app/CanvasOverlay.h"
#include "app/Sences.h"
#include "engine/core/Time.h"

namespace Zenmoor::Game::Base {

engine::Ref<AsyncLoadMessage> AsyncLoadMessage::_instance;

AsyncLoadMessage* AsyncLoadMessage::Show() { return Zenmoor::Base::OpenOverlay(_instance, kTemplate); }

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
  // The first updates can run before LoadHome has resumed from its wait, when there is no
  // operation to read.
  if (!async) return;
  progress = LoadingBar::Percent(async->progress);
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), async->progress);
}

}  // namespace Zenmoor::Game::Base
