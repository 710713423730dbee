/*
 * Loads a scene by name behind a progress overlay. Show puts the name in a static field and opens
 * the overlay, whose Start takes the name and begins two routines: one checks the scene and starts
 * its load at the end of the frame, the other cleans resources on the next frame. Update then
 * copies the load's progress to the bar.
 */
#include "app/AsyncLoadGame.h"

#include "app/AsyncLoadScene.h"
#include "app/CanvasOverlay.h"
#include "app/Sences.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Zenmoor::Game::Base {

std::string AsyncLoadGame::dappid;
engine::Ref<AsyncLoadGame> AsyncLoadGame::_instance;

AsyncLoadGame* AsyncLoadGame::Show(std::string_view _dappid) {
  dappid = std::string(_dappid);
  engine::Debug::Log(" _dappid = " + dappid);
  if (dappid.empty()) return nullptr;
  AsyncLoadGame* overlay = Zenmoor::Base::OpenOverlay(_instance, kTemplate);
  if (overlay) overlay->SetBar(0);
  return overlay;
}

void AsyncLoadGame::Awake() { _instance = this; }

void AsyncLoadGame::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void AsyncLoadGame::SetBar(float value) { ShowLoadingBar(loadingSlider.get(), loadingText.get(), value); }

void AsyncLoadGame::Start() {
  engine::Time::setTimeScale(1);
  StartRoutine(LoadNamedScene(dappid));
  // The routine took the name by value and holds its own copy, so emptying the static field cannot
  // disturb the load.
  dappid.clear();
  StartRoutine(CleanNextFrame());
}

engine::Routine AsyncLoadGame::LoadNamedScene(std::string name) {
  co_await engine::WaitForEndOfFrame();
  if (!engine::Engine::Current().scenes().Find(name)) {
    engine::Debug::LogError("AsyncLoadGame: no scene named \"" + name + "\"; staying in the current scene");
    engine::Destroy(gameObject());  // an overlay with nothing to load would cover the scene for good
    co_return;
  }
  asyncOpera = engine::SceneManager::LoadSceneAsync(name);
}

engine::Routine AsyncLoadGame::CleanNextFrame() {
  co_await engine::NextFrame();
  Zenmoor::Base::Sences::CleanResources();
}

void AsyncLoadGame::Update() {
  // Null until LoadNamedScene has passed its wait, and it stays null when the scene is not found.
  if (!asyncOpera) return;
  progress = LoadingBar::Percent(asyncOpera->progress);
  SetBar(asyncOpera->progress);
}

}  // namespace Zenmoor::Game::Base
